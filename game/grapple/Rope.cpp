/*
 * Draws the rope between its start node and the hook. A shot event starts a routine that lays
 * pooled points along the line to the flying hook, each pushed aside by a sine wave, and each
 * point then slides by itself onto the straight line. When the hook reaches its target the laid
 * points go back to the pool and only the end nodes remain. The line is redrawn through the
 * current points every frame.
 */
#include "game/grapple/Rope.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "game/frame/LineDrawer.h"
#include "game/frame/Sound.h"
#include "game/grapple/Hook.h"

namespace game {

namespace {
// Caps the work of one frame: at a spacing of 1 unit, 20 units of rope at most. The rest follows
// in later frames, because the distance reached is kept between them.
constexpr int kAttemptsPerFrame = 20;
// ClearPoints knows the start node by this name, so the node in the scene must carry it.
constexpr const char* kRopeStartName = "RopeStart";
// Scales the slide so a point a few units off snaps back within a few frames.
constexpr float kSlideFactor = 120.0f;
// A candidate exactly at the hook is not beyond it, whatever the rounding of its placing says.
constexpr float kBeyondTolerance = 1e-4f;

RopePoint* PointOn(const Ref<Transform>& node) { return node ? node->GetComponent<RopePoint>() : nullptr; }
}  // namespace

// --- Rope ----------------------------------------------------------------------------------

void Rope::Start() {
    // A shot lays a point every few units: room for the longest rope is made now, not mid-flight.
    constexpr size_t kReservedPoints = 256;
    _ropePoints.reserve(kReservedPoints);
    // One more than the points, since LateUpdate adds the hook's own node after them.
    _lineNodes.reserve(kReservedPoints + 1);
    _elementsPool = GetComponent<ElementsPool>();
    if (!_hook) return;
    _hook->HookAssigned.Subscribe(this, &Rope::OnHookAssigned);
    _hook->HookShootEvent.Subscribe(this, &Rope::OnShoot);
}

void Rope::OnDestroy() {
    if (!_hook) return;
    _hook->HookAssigned.Unsubscribe(this, &Rope::OnHookAssigned);
    _hook->HookShootEvent.Unsubscribe(this, &Rope::OnShoot);
}

void Rope::OnShoot() {
    // One paying-out at a time: a shot while the last one still pays out starts the rope over.
    StopCoroutine(_payingOut);
    _payingOut = StartCoroutine(CorShoot());
    PlaySound(Sound::RopeOut);
}

// Runs until OnHookAssigned clears `_move`. Without a RopePoint on the start node the list stays
// empty and TryLayPoint lays nothing.
Routine Rope::CorShoot() {
    ClearPoints();
    _move = true;
    if (RopePoint* start = PointOn(_startTransfrom)) _ropePoints.push_back(start);
    float distanceAlong = _smoothDivider;
    while (_move) {
        for (int attempt = 0; attempt < kAttemptsPerFrame; ++attempt)
            if (!TryLayPoint(distanceAlong)) break;
        co_await EndOfFrame{};
    }
}

// Lays one point and moves `distanceAlong` on; false ends this frame's attempts and leaves the
// distance for a retry. With a spacing of 2, no wave and the hook 5 units out, points land at 2
// and 4; the last is then 1 unit from the hook, so laying stops until the hook has flown on.
bool Rope::TryLayPoint(float& distanceAlong) {
    if (!_hook || !_startTransfrom || !_elementsPool || _ropePoints.empty() || !_ropePoints.back()) return false;
    const Vector3 hook = _hook->transform()->position();
    const Vector3 start = _startTransfrom->position();
    const Vector3 last = _ropePoints.back()->transform()->position();
    // Nothing to lay on this attempt, and the attempts left in this frame would read the same
    // three positions and find the same: they are skipped.
    if (Distance(last, hook) < _smoothDivider) return false;

    const Vector3 direction = Normalize(hook - start);
    auto* point = dynamic_cast<RopePoint*>(_elementsPool->GetElement());
    if (!point) {
        Log::Error("Rope: the element pool does not hand out rope points");
        return false;
    }
    // The sine takes radians, so one full wave spans 2 pi times `_segmentDivider` units of rope,
    // swinging up to twice `_segmentMultiplier` to either side.
    const Vector3 wave = 2.0f * _segmentMultiplier * std::sin(distanceAlong / _segmentDivider);
    point->transform()->position(start + direction * distanceAlong + wave);
    // The target handed over leaves the wave out, which is why the point later slides straight.
    point->SetPoint(_startTransfrom.get(), direction * distanceAlong, _correctionSpeed, transform());
    // Measured with the wave included, as that can carry a point past the hook even when its
    // distance along the line does not. The point was already taken from the pool, so a rejected
    // one must go back.
    if (Distance(point->transform()->position(), start) > Distance(hook, start) + kBeyondTolerance) {
        point->ReturnToPool();
        return false;
    }
    point->Begin();
    _ropePoints.push_back(point);
    distanceAlong += _smoothDivider;
    return true;
}

// Points still in flight are dropped at once, so the rope snaps straight here instead of waiting
// for them to slide.
void Rope::OnHookAssigned() {
    _move = false;
    ClearPoints();
    if (RopePoint* start = PointOn(_startTransfrom)) _ropePoints.push_back(start);
    if (RopePoint* end = PointOn(_endTransfrom)) _ropePoints.push_back(end);
}

void Rope::ClearPoints() {
    for (const Ref<RopePoint>& point : _ropePoints) {
        if (!point) continue;
        // The start node and the hook are scene nodes that merely sit in the same list; they must
        // not be handed to the pool.
        if (point->GetComponent<class Hook>() || point->gameObject()->name() == kRopeStartName) continue;
        point->ReturnToPool();
    }
    _ropePoints.clear();
}

void Rope::LateUpdate() {
    if (_ropePoints.empty()) return;  // never shot: nothing drawn
    _lineNodes.clear();
    for (const Ref<RopePoint>& point : _ropePoints)
        if (point) _lineNodes.push_back(point->transform());
    // Ending at the hook itself closes the gap to the last laid point and keeps the rope attached
    // while the hook flies home.
    if (_hook) _lineNodes.push_back(_hook->transform());
    _lineRenderer = LineDrawer::DrawLine(_lineRenderer.get(), _lineNodes);
}

// --- RopePoint -----------------------------------------------------------------------------

void RopePoint::Set(Pool* pool) {
    // Null when the pool is of another kind; ReturnToPool then only stops the point's routines.
    _ropePool = dynamic_cast<ElementsPool*>(pool);
    if (pool) transform()->SetParent(pool->transform());
    StopAllCoroutines();
}

void RopePoint::ReturnToPool() {
    if (_ropePool) {
        _ropePool->AddElement(static_cast<IPoolElement*>(this));
        transform()->SetParent(_ropePool->transform());
    }
    StopAllCoroutines();
}

void RopePoint::Reset() {
    transform()->SetParent(nullptr);
    transform()->SetPositionAndRotation(kZero, kIdentity);
    StopAllCoroutines();
    _startTransform = nullptr;
    _startTime = 0;
    _lifeTime = 0;
    _correctionSpeed = 0;
    _targetPosition = kZero;
}

// `targetPosition` is an offset from the start node, not a world position. The point's age, which
// speeds up its slide, counts from this call.
void RopePoint::SetPoint(Transform* startTransform, Vector3 targetPosition, float correctionSpeed, Transform* parent) {
    _startTransform = startTransform;
    _targetPosition = targetPosition;
    _correctionSpeed = correctionSpeed;
    _startTime = Time::time();
    transform()->SetParent(parent);
}

// Kept apart from SetPoint so that a point rejected for lying beyond the hook never starts moving.
void RopePoint::Begin() {
    if (!_end) StartCoroutine(CorMove());
}

Routine RopePoint::CorMove() {
    while (true) {
        Move();
        co_await EndOfFrame{};
    }
}

void RopePoint::Move() {
    _lifeTime = Time::time() - _startTime;
    if (!_startTransform) return;
    Transform* node = transform();
    const Vector3 at = node->position();
    // Worked out anew each frame, so the rope follows the start node when the arm moves.
    const Vector3 target = _startTransform->position() + _targetPosition;
    const float distance = Distance(at, target);
    // The step grows with both gap and age: at age 0 it is 0, so the wave shows in full at first.
    // With a frame of 0.02 s, speed 1, a gap of 0.5 and age 0.1 it is 0.12; at age 0.5 it would be
    // 0.6, and MoveTowards stops at the target.
    const float step = Time::deltaTime() * _correctionSpeed * distance * _lifeTime * kSlideFactor;
    node->position(MoveTowards(at, target, step));
}

}  // namespace game
