#pragma once
// The hostage at a fight point: held ("Locked") until that fight point ends, then freed with a
// new face. She stands turned towards her parent node (the point the player fights from).
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine

namespace game {

using namespace engine;

class FightPoint;
class Waypoint;

class Girl : public Component {
public:
    /// Frees her when `waypoint` is her own fight point; any other end leaves her held.
    void OnEndWaypoint(Waypoint* waypoint);
    /// The freed face, "Locked" false, no longer held.
    void Unlock();

    void Start() override;
    void OnDestroy() override;

    Ref<Material> _winFace;        // set in the scene
    Ref<MeshRenderer> _face;       // set in the scene
    Ref<FightPoint> _fightPoint;   // set in the scene: the point whose end frees her
    bool _loced = true;
    Ref<Animator> _animator;       // her own, taken at start
};

}  // namespace game
