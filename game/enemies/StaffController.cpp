/*
 * Dresses an enemy figure at its start, changes it when the enemy is caught or dies, and registers
 * the figure's component types with the data loader. StaffController hides the surplus weapons and
 * caps, then writes outfit materials into the body's slots. Staff waits for the end of its first
 * frame before checking whether its item is still shown, and only then subscribes to the enemy's
 * events. Both components drop their subscriptions in OnDestroy.
 */
#include "game/enemies/StaffController.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/enemies/ChracterPusher.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyTypeControll.h"
#include "game/enemies/Face.h"
#include "game/frame/MaterialChanger.h"

namespace game {

namespace {

constexpr int kDroppedItemLayer = 11;
constexpr float kFlingDelay = 0.1f;  // game s between the drop and the fling
constexpr float kFlingImpulse = 5;

}  // namespace

// --- StaffController -----------------------------------------------------------------------

void StaffController::Start() { StartCoroutine(CorStart()); }

Routine StaffController::CorStart() {
    // The list is a data field too; whatever was loaded into it is replaced by the renderers found
    // now.
    _skennedMeshRenders.clear();
    for (SkinnedFigureRenderer* renderer : GetComponentsInChildren<SkinnedFigureRenderer>())
        _skennedMeshRenders.push_back(renderer);
    _enemy = GetComponent<Enemy>();
    // Without an Enemy the component removes itself before the selection, so all weapons and caps
    // stay as placed and the body keeps its own materials.
    if (!_enemy) {
        Log::Error("Enemy sctips doesn't exists");
        Destroy(this);
        co_return;
    }
    // Subscribed before the wait, so a death during the first frame is not missed.
    _enemy->EnemyDieEvent.Subscribe(this, &StaffController::OnEnemyDie);

    // One frame on, so that what the figure's own components set up at their start is in place.
    co_await EndOfFrame{};

    SelectRandomItem(_weapons);
    SelectRandomItem(_cap);
    if (_randomizeWear) DressRandomly();
}

void StaffController::SelectRandomItem(const std::vector<Ref<GameObject>>& staff) {
    if (staff.empty()) return;
    // Null entries take part in the draw: with three entries of which the second is null, drawing
    // 1 hides the other two and leaves no item of this list shown.
    const int keep = Random::Range(0, static_cast<int>(staff.size()));
    for (int i = 0; i < static_cast<int>(staff.size()); ++i)
        if (i != keep && staff[i]) staff[i]->SetActive(false);
}

void StaffController::DressRandomly() {
    if (_skennedMeshRenders.empty() || !_skennedMeshRenders[0]) {
        Log::Error("StaffController on '" + gameObject()->name() + "' has no skinned body to dress");
        return;
    }
    // A scene played without the start scene has no outfits yet (and one played after the asset
    // store was emptied has only dead ones): fill the library here.
    const auto& types = EnemyTypeControll::EnemyTypes();
    if (types.empty() || !types.front()) EnemyTypeControll::Initialize();
    EnemyType* type = EnemyTypeControll::GetRandomType();
    // GetRandomType has already logged the empty library; the figure keeps its own materials.
    if (!type) return;

    SkinnedFigureRenderer* body = _skennedMeshRenders[0].get();
    // This is a local copy of the slot list. The changes below reach the renderer only when the
    // whole list is set at the end, and they swap material pointers without editing the outfit's
    // shared materials.
    std::vector<Material*> materials = body->sharedMaterials();
    const auto put = [&](int slot, EnemyType::WearType wear) {
        // A slot number outside the body's list skips that one piece; the others are still put on.
        if (slot < 0 || slot >= static_cast<int>(materials.size())) {
            Log::Error("StaffController on '" + gameObject()->name() + "': the body has no material slot " +
                       std::to_string(slot));
            return;
        }
        // A set that leaves a piece empty keeps the figure's own material there.
        if (Material* m = type->GetWearMaterial(wear)) materials[slot] = m;
    };
    // In this order: when two slot numbers are equal, the later piece wins.
    put(_botWearNum, EnemyType::WearType::BotWer);
    put(_botWear2Num, EnemyType::WearType::TopWear2);
    // With all three slot numbers at their default of 0, slot 0 ends up with the TopWear material,
    // or with TopWear2 when the set has no TopWear.
    put(_topWearNum, EnemyType::WearType::TopWear);
    body->sharedMaterials(materials);
}

void StaffController::OnEnemyDie(Enemy* /*enemy*/) {
    for (const Ref<SkinnedFigureRenderer>& ref : _skennedMeshRenders) {
        SkinnedFigureRenderer* renderer = ref.get();
        // A renderer destroyed since the start is passed over, and the rest of the figure still
        // changes.
        if (!renderer) continue;
        if (_customMaterial) {
            // Every slot, not only the first: each part of a figure draws with its own slot.
            renderer->sharedMaterials(std::vector<Material*>(renderer->materialCount(), _customMaterial.get()));
            continue;
        }
        // Reached only without a custom material. Just the _Color property is rewritten here; the
        // material stays in its slot.
        for (Material* m : renderer->materials()) m->SetColor("_Color", MaterialChanger::ToGrayScale(m->GetColor("_Color"), 1));
    }
}

void StaffController::OnDestroy() {
    // The reference is null when CorStart found no Enemy and destroyed this component, so there is
    // nothing to unsubscribe from.
    if (_enemy) _enemy->EnemyDieEvent.Unsubscribe(this, &StaffController::OnEnemyDie);
}

// --- Staff ---------------------------------------------------------------------------------

void Staff::Start() { StartCoroutine(CorStart()); }

Routine Staff::CorStart() {
    _rigidBody = GetComponent<Rigidbody>();
    _boxCollider = GetComponent<BoxCollider>();
    // While held, the item's collider is off; CorActivate turns it on again when the item drops.
    if (_boxCollider) _boxCollider->enabled(false);
    gameObject()->layer(kDroppedItemLayer);
    // The figure's StaffController hides the items it does not keep at the end of this frame.
    co_await EndOfFrame{};

    // An item hidden by the selection ends here with _wired still false, so it does not react to
    // its enemy's events.
    if (!gameObject()->activeSelf()) co_return;
    if (!_enemy) {
        Log::Error("Staff '" + gameObject()->name() + "' has no enemy to fall from");
        co_return;
    }
    // The casts choose between the two OnActivate overloads: the die event passes the enemy, the
    // connect event passes nothing. OnDestroy has to name the same overloads to remove them.
    _enemy->EnemyDieEvent.Subscribe(this, static_cast<void (Staff::*)(Enemy*)>(&Staff::OnActivate));
    _enemy->EnemyConnectedEvent.Subscribe(this, static_cast<void (Staff::*)()>(&Staff::OnActivate));
    _wired = true;
}

void Staff::OnActivate(Enemy* /*enemy*/) { OnActivate(); }

// An enemy that is caught and later dies raises both events; _activated lets only the first
// through. A call while the item is hidden does not use up that one chance, but a call with
// _disconnecting off does.
void Staff::OnActivate() {
    if (_activated || !gameObject()->activeSelf()) return;
    _activated = true;
    if (_disconnecting) StartCoroutine(CorActivate(0));
}

Routine Staff::CorActivate(float delay) {
    co_await WaitForSeconds{delay};
    gameObject()->layer(kDroppedItemLayer);
    if (_boxCollider) {
        _boxCollider->isTrigger(false);
        _boxCollider->enabled(true);
    }
    if (_rigidBody) {
        _rigidBody->isKinematic(false);
        _rigidBody->useGravity(true);
    }
    // Detached from the figure, so the hand's movement no longer carries the item along.
    transform()->SetParent(nullptr, true);

    co_await WaitForSeconds{kFlingDelay};
    // An item facing along +z gets (0, 5, -5). The strength depends on the facing: one pointing
    // straight up gets no impulse, one pointing straight down gets 10 upwards.
    if (_rigidBody) _rigidBody->AddForce((kUp - transform()->forward()) * kFlingImpulse, ForceMode::Impulse);
}

void Staff::OnDestroy() {
    // An item that left CorStart early was not subscribed, so there is nothing to undo.
    if (!_wired || !_enemy) return;
    _enemy->EnemyDieEvent.Unsubscribe(this, static_cast<void (Staff::*)(Enemy*)>(&Staff::OnActivate));
    _enemy->EnemyConnectedEvent.Unsubscribe(this, static_cast<void (Staff::*)()>(&Staff::OnActivate));
}

// --- data ----------------------------------------------------------------------------------

void RegisterEnemyPropTypes() {
    // Registered ahead of Face, whose _faceType field uses this enum.
    Types::AddEnum<Face::FaceType>("FaceType", {{"Stylized", Face::FaceType::Stylized},
                                                {"Stickman", Face::FaceType::Stickman}});
    Types::Add<Face>("Face")
        .Field("_faceType", &Face::_faceType)
        .Field("_IsChangeToHit", &Face::_IsChangeToHit)
        .Field("_IsChangeToKill", &Face::_IsChangeToKill)
        .Field("_meshRender", &Face::_meshRender)
        .Field("_faceNum", &Face::_faceNum, Range::Between(0, 255))
        .Field("_aliveFace", &Face::_aliveFace)
        .Field("_dieFace", &Face::_dieFace)
        .Field("_hitFace", &Face::_hitFace);
    // The slot ranges only bound the loaded numbers; DressRandomly still checks them against the
    // body's real slot count.
    Types::Add<StaffController>("StaffController")
        .Field("_skennedMeshRenders", &StaffController::_skennedMeshRenders)
        .Field("_customMaterial", &StaffController::_customMaterial)
        .Field("_weapons", &StaffController::_weapons)
        .Field("_cap", &StaffController::_cap)
        .Field("_topWearNum", &StaffController::_topWearNum, Range::Between(0, 255))
        .Field("_botWear2Num", &StaffController::_botWear2Num, Range::Between(0, 255))
        .Field("_botWearNum", &StaffController::_botWearNum, Range::Between(0, 255))
        .Field("_randomizeWear", &StaffController::_randomizeWear)
        .Field("_enemy", &StaffController::_enemy);
    // An item loaded with _activated true does not fall, because OnActivate returns at once.
    Types::Add<Staff>("Staff")
        .Field("_enemy", &Staff::_enemy)
        .Field("_disconnecting", &Staff::_disconnecting)
        .Field("_rigidBody", &Staff::_rigidBody)
        .Field("_boxCollider", &Staff::_boxCollider)
        .Field("_activated", &Staff::_activated);
    Types::Add<ChracterPusher>("ChracterPusher")
        .Field("_pushForce", &ChracterPusher::_pushForce, Range::Between(0, 1000));
}

}  // namespace game
