#include "game/enemies/Face.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "game/enemies/FaceLibrary.h"

namespace game {

namespace {

bool Filled(const std::vector<Ref<Material>>& faces) { return !faces.empty() && faces.front(); }

}  // namespace

void Face::Start() { StartCoroutine(CorStart()); }

Routine Face::CorStart() {
    _meshRender = GetComponent<MeshRenderer>();
    co_await EndOfFrame{};

    // A scene played without the start scene has no faces yet (and one played after the asset
    // store was emptied has only dead ones): fill the library here.
    if (!Filled(FaceLibrary::AliveFaces()) && !Filled(FaceLibrary::AliveFacesStickman())) FaceLibrary::Initialize();
    const bool stylized = _faceType == FaceType::Stylized;
    const auto& alive = stylized ? FaceLibrary::AliveFaces() : FaceLibrary::AliveFacesStickman();
    const auto& die = stylized ? FaceLibrary::DieFaces() : FaceLibrary::DieFacesStickman();
    const auto& hit = stylized ? FaceLibrary::HitFaces() : FaceLibrary::HitFacesStickman();
    // Every alive face needs its dead and hit variant under the same number.
    if (alive.empty() || die.size() < alive.size() || hit.size() < alive.size()) {
        Log::Error("Face on '" + gameObject()->name() + "': the " + (stylized ? "stylized" : "stickman") +
                   " face sets do not match (" + std::to_string(alive.size()) + " alive, " +
                   std::to_string(hit.size()) + " hit, " + std::to_string(die.size()) + " dead)");
        co_return;
    }
    _faceNum = Random::Range(0, static_cast<int>(alive.size()));
    _aliveFace = alive[_faceNum];
    _dieFace = die[_faceNum];
    _hitFace = hit[_faceNum];
    Show(_aliveFace.get());
}

void Face::OnUnitKill(Enemy* /*enemy*/) {
    if (_IsChangeToKill) Show(_dieFace.get());
}

void Face::OnUnitHit() {
    if (_IsChangeToHit) Show(_hitFace.get());
}

void Face::Show(Material* face) {
    // Before the face is chosen (a death in the first frame) the figure keeps the face it was made with.
    if (!face || !_meshRender) return;
    _meshRender->sharedMaterial(face);
}

}  // namespace game
