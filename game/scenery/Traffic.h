#pragma once
// Background traffic on a straight two-lane road: the spawner fills both lanes once at start, and
// every car drives its lane for ever, jumping back to the lane's start when it nears the end.
// Nothing else in the game touches the cars.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace game {

using namespace engine;

void RegisterTrafficTypes();

/// One car on one lane.
class Car : public Component {
public:
    /// World units per second of game time, for every car.
    static inline float _speed = 25;

    /// Puts the car `distance` along the world z axis from `startPosition` (forwards when `side`,
    /// backwards otherwise), turns it towards `endPositon` and starts watching for the lane's end.
    void Set(Vector3 startPosition, Vector3 endPositon, float distance, bool side);

    /// Dresses the body in one of `_materials` (an empty list keeps the template's).
    void Start() override;
    /// Drives towards the lane's end by at most `_speed` x game frame time.
    void Update() override;

    Ref<MeshRenderer> _meshRenderer;
    std::vector<Ref<Material>> _materials;
    Vector3 _startPosition{0, 0, 0};
    Vector3 _endPosition{0, 0, 0};

private:
    // Checks twice a second of real time, so a car at the end goes back even while the game's
    // clock is slowed or stopped.
    Routine CorCheckReach();
};

/// Fills a road's two lanes with copies of `_carPrefabs`, one chance in `_rarity` percent per
/// slot of 10 units; the left lane drives from the road's end to its start.
class CarSpawner : public Component {
public:
    /// The lanes' end points and the road's length, from the two road nodes as they stand now.
    void Repath();

    void Start() override;

    Ref<Transform> _startTransorm;
    Ref<Transform> _endTransform;
    std::vector<Ref<Car>> _carPrefabs;
    int _leftX = 0;   // x offset of the left lane from the road's ends
    int _rightX = 0;  // x offset of the right lane
    float _rarity = 40;  // percent chance that a slot holds a car
    Vector3 _startLeft{0, 0, 0}, _startRight{0, 0, 0}, _endLeft{0, 0, 0}, _endRight{0, 0, 0};
    float _distance = 0;  // world units between the road nodes

private:
    void FillLane(const Vector3& from, const Vector3& to, bool side);
};

}  // namespace game
