#pragma once
// The face of an enemy figure: a random face of its style, swapped for the same face's hit
// variant when the hook catches the enemy and for its dead variant when the enemy dies. The enemy
// subscribes the two handlers itself; an enemy killed without a catch goes straight to dead.
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

namespace engine {
class MeshRenderer;
}

namespace game {

using namespace engine;

class Enemy;

class Face : public Component {
public:
    enum class FaceType : int32_t { Stylized = 0, Stickman = 1 };

    /// The dead face, unless `_IsChangeToKill` is off.
    void OnUnitKill(Enemy* enemy);
    /// The hit face, unless `_IsChangeToHit` is off; it stays until the dead face replaces it.
    void OnUnitHit();

    void Start() override;

    FaceType _faceType = FaceType::Stylized;
    bool _IsChangeToHit = true;
    bool _IsChangeToKill = true;
    Ref<MeshRenderer> _meshRender;  // on the same object
    int _faceNum = 0;               // the chosen face, the same number in all three variants
    Ref<Material> _aliveFace;
    Ref<Material> _dieFace;
    Ref<Material> _hitFace;

private:
    Routine CorStart();
    void Show(Material* face);
};

}  // namespace game
