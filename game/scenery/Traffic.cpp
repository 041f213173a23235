/*
 * Fills two opposite lanes with cars at start and keeps them circulating. CarSpawner works out the
 * lane ends from two nodes, walks each lane slot by slot and lets chance decide whether a slot
 * gets a car. After Set has given a car its lane, the car needs no spawner: Update drives it to
 * the lane's end, and a coroutine puts it back at the start.
 */
#include "game/scenery/Traffic.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

namespace {
constexpr float kSlotSpacing = 10;  // world units between the slots of a lane
constexpr float kReachDistance = 5;  // a car this close to its lane's end goes back
constexpr float kReachCheckPeriod = 0.5f;  // seconds of real time
}  // namespace

// --- Car -----------------------------------------------------------------------------------

void Car::Set(Vector3 startPosition, Vector3 endPositon, float distance, bool side) {
    _startPosition = startPosition;
    _endPosition = endPositon;
    const Vector3 along(0, 0, distance);
    // The offset runs along world z, so lanes must too, with the end node at the greater z. For
    // nodes at z 0 and 100 and a distance of 20, a right-lane car starts at 20 and heads for 100,
    // a left-lane car at 80 and heads for 0.
    transform()->position(side ? startPosition + along : startPosition - along);
    transform()->LookAt(_endPosition);
    // Started here and not in Start, so a car that was never given a lane gets no return check and
    // stops at its _endPosition.
    StartCoroutine(CorCheckReach());
}

void Car::Start() {
    if (_materials.empty()) return;
    // Indexing relies on the int Range leaving out its upper bound; the empty list has already
    // been turned away.
    Material* pick = _materials[size_t(Random::Range(0, int(_materials.size())))].get();
    if (_meshRenderer && pick) _meshRenderer->sharedMaterial(pick);
}

void Car::Update() {
    transform()->position(MoveTowards(transform()->position(), _endPosition, _speed * Time::deltaTime()));
}

Routine Car::CorCheckReach() {
    for (;;) {
        // The car goes back to the lane's start, not to the slot it was placed in. MoveTowards
        // does not overshoot, so a car that arrives between two checks waits at the end for the
        // next one.
        if (Distance(transform()->position(), _endPosition) < kReachDistance) transform()->position(_startPosition);
        co_await WaitForSecondsRealtime{kReachCheckPeriod};
    }
}

// --- CarSpawner ----------------------------------------------------------------------------

void CarSpawner::Repath() {
    if (!_startTransorm || !_endTransform) return;
    const Vector3 start = _startTransorm->position(), end = _endTransform->position();
    _startLeft = start + Vector3(float(_leftX), 0, 0);
    _startRight = start + Vector3(float(_rightX), 0, 0);
    _endLeft = end + Vector3(float(_leftX), 0, 0);
    _endRight = end + Vector3(float(_rightX), 0, 0);
    // Both ends of a lane get the same x shift, so the distance between the nodes is also the
    // length of each lane.
    _distance = Distance(start, end);
}

void CarSpawner::Start() {
    if (!_startTransorm || !_endTransform) {
        Log::Error(transform()->Path() + ": CarSpawner needs _startTransorm and _endTransform; no cars");
        return;
    }
    if (_carPrefabs.empty()) {
        Log::Error(transform()->Path() + ": CarSpawner has no _carPrefabs; no cars");
        return;
    }
    Repath();
    FillLane(_startRight, _endRight, true);
    FillLane(_endLeft, _startLeft, false);
}

void CarSpawner::FillLane(const Vector3& from, const Vector3& to, bool side) {
    // The far end gets no slot: a lane of 100 units has ten, at 0 to 90.
    for (float d = 0; d < _distance; d += kSlotSpacing) {
        const float r = Random::Range(0.0f, 100.0f);
        // _rarity is the percentage of slots that are filled, so a higher value means more cars:
        // 30 fills about three slots in ten.
        if (r > _rarity) continue;
        const Car* prefab = _carPrefabs[size_t(Random::Range(0, int(_carPrefabs.size())))].get();
        // An unset prefab leaves its slot empty; no other is drawn.
        if (!prefab) continue;
        if (Car* car = Instantiate(prefab)) car->Set(from, to, d, side);
    }
}

void RegisterTrafficTypes() {
    Types::Add<Car>("Car")
        .Field("_meshRenderer", &Car::_meshRenderer)
        .Field("_materials", &Car::_materials)
        .Field("_startPosition", &Car::_startPosition, Range::Between(-1e6, 1e6))
        .Field("_endPosition", &Car::_endPosition, Range::Between(-1e6, 1e6));
    // The lane ends and _distance are registered as well, but Repath recomputes them at start
    // whenever both nodes are set.
    Types::Add<CarSpawner>("CarSpawner")
        .Field("_startTransorm", &CarSpawner::_startTransorm)
        .Field("_endTransform", &CarSpawner::_endTransform)
        .Field("_carPrefabs", &CarSpawner::_carPrefabs)
        .Field("_leftX", &CarSpawner::_leftX, Range::Between(-1000, 1000))
        .Field("_rightX", &CarSpawner::_rightX, Range::Between(-1000, 1000))
        .Field("_rarity", &CarSpawner::_rarity, Range::Between(0, 100))
        .Field("_startLeft", &CarSpawner::_startLeft, Range::Between(-1e6, 1e6))
        .Field("_startRight", &CarSpawner::_startRight, Range::Between(-1e6, 1e6))
        .Field("_endLeft", &CarSpawner::_endLeft, Range::Between(-1e6, 1e6))
        .Field("_endRight", &CarSpawner::_endRight, Range::Between(-1e6, 1e6))
        .Field("_distance", &CarSpawner::_distance, Range::Between(0, 1e6));
}

}  // namespace game
