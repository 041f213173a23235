#pragma once
// What an enemy wears and carries. StaffController, beside the Enemy on the figure's root, keeps
// one of the held items and one of the caps placed on the figure, dresses the body in a random
// outfit colour set, and greys the figure when the enemy dies. Staff is one held item: it falls
// out of the hand, at most once, when the hook catches its enemy or the enemy dies.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

namespace engine {
class BoxCollider;
class Rigidbody;
class SkinnedFigureRenderer;
}  // namespace engine

namespace game {

using namespace engine;

class Enemy;

class StaffController : public Component {
public:
    /// Every skinned renderer gets `_customMaterial` when set, else each of its materials the
    /// grey of its own colour.
    void OnEnemyDie(Enemy* enemy);
    /// Hides every object of `staff` but one drawn at random, which keeps its own active state.
    /// An empty list changes nothing.
    void SelectRandomItem(const std::vector<Ref<GameObject>>& staff);

    void Start() override;
    void OnDestroy() override;

    std::vector<Ref<SkinnedFigureRenderer>> _skennedMeshRenders;  // found at start; the first is the body
    Ref<Material> _customMaterial;         // the whole figure's material once dead; none: grey
    std::vector<Ref<GameObject>> _weapons;  // held items placed on the figure
    std::vector<Ref<GameObject>> _cap;      // caps placed on the figure
    int _topWearNum = 0;   // body slot of the TopWear material
    int _botWear2Num = 0;  // body slot of the TopWear2 material
    int _botWearNum = 0;   // body slot of the BotWer material
    bool _randomizeWear = true;
    Ref<Enemy> _enemy;  // on the same object

private:
    Routine CorStart();
    void DressRandomly();
};

class Staff : public Component {
public:
    /// Both forms: the first call while the item is shown triggers it; with `_disconnecting` it
    /// falls out (CorActivate(0)).
    void OnActivate(Enemy* enemy);
    void OnActivate();
    /// After `delay` game s (0: the next frame) the item drops as a free body on the dropped
    /// items' layer; 0.1 game s later it is flung back and up, (up - forward) x 5.
    Routine CorActivate(float delay);

    void Start() override;
    void OnDestroy() override;

    Ref<Enemy> _enemy;          // the enemy holding it, set in the prefab
    bool _disconnecting = true;  // falls out when triggered
    Ref<Rigidbody> _rigidBody;   // on the same object
    Ref<BoxCollider> _boxCollider;
    bool _activated = false;

private:
    Routine CorStart();
    bool _wired = false;
};

/// Registers Face, StaffController, Staff and ChracterPusher (and Face's FaceType) with the data loader.
void RegisterEnemyPropTypes();

}  // namespace game
