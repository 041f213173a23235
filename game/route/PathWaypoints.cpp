/*
 * Moves the player along the route's waypoints by answering where the body should be and where it
 * should look. ShootPoint and WalkPoint keep their progress in `_currentT`: each GetWayTransform
 * call returns a point on a cubic Bezier curve and then advances that value by frame time, so it
 * is meant to be called once per frame. GetLookTransform only reads the progress. AttractPoint has
 * no curve: it returns its own position and reports arrival by distance. Start must have measured
 * the curve before the first step, since the speed is divided by that length.
 */
#include "game/route/PathWaypoints.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Bezier.h"
#include "game/frame/Handlers.h"
#include "game/player/Player.h"
#include "game/route/ShootBacklight.h"

namespace game {

namespace {
constexpr size_t kCurvePoints = 4;

// The curve needs four living control points; a scene with fewer gets one error at start.
bool IsCurve(const std::vector<Ref<Transform>>& points) {
    // More than four points are accepted, but only the first four shape the curve.
    if (points.size() < kCurvePoints) return false;
    for (size_t i = 0; i < kCurvePoints; ++i)
        if (!points[i]) return false;
    return true;
}

// The logging form of the test, for Start. The per-frame methods use IsCurve, which stays silent,
// so a bad curve does not flood the log.
bool CheckCurve(const Component& owner, const std::vector<Ref<Transform>>& points, const char* field) {
    if (IsCurve(points)) return true;
    Log::Error(owner.gameObject()->transform()->Path() + ": " + owner.typeName() + " needs four points in " + field);
    return false;
}

// Sums the straight lines between control points, which is never shorter than a Bezier curve
// through the same four. Points (0,0), (0,3), (4,3) and (4,0) give 3 + 4 + 3 = 10. A pair with a
// missing point adds nothing.
float ControlPolygonLength(const std::vector<Ref<Transform>>& points) {
    float length = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i] && points[i + 1]) length += Distance(points[i]->position(), points[i + 1]->position());
    return length;
}

// Dereferences four points unchecked, as CurveDirection does, so callers must have passed IsCurve
// first.
Vector3 CurvePoint(const std::vector<Ref<Transform>>& p, float t) {
    return Bezier::GetPoint(p[0]->position(), p[1]->position(), p[2]->position(), p[3]->position(), t);
}

Vector3 CurveDirection(const std::vector<Ref<Transform>>& p, float t) {
    return Bezier::GetFirstDerivative(p[0]->position(), p[1]->position(), p[2]->position(), p[3]->position(), t);
}

// Where the player's body is; the route has one player, found among the loaded scenes.
Player* FindPlayer() { return FindObjectOfType<Player>(); }
}  // namespace

// --- ShootPoint ----------------------------------------------------------------------------

void ShootPoint::Start() {
    _type = WaypointType::ShootPoint;
    if (!CheckCurve(*this, _flyPoints, "_flyPoints")) return;
    _firstPoint = _flyPoints[0];
    _lastPoint = _flyPoints[3];
    _wayDistance += ControlPolygonLength(_flyPoints);
}

void ShootPoint::StartWay() {
    Waypoint::StartWay();
    if (_backlight) _backlight->Activate();
}

void ShootPoint::HookAssigned() {
    Waypoint::HookAssigned();
    Player* player = FindPlayer();
    // `_firstPoint` is the curve's own first control point, so moving it makes the path begin
    // where the player is now.
    if (player && _firstPoint) _firstPoint->position(player->transform()->position());
}

Vector3 ShootPoint::GetWayTransform(float speed) {
    if (!IsCurve(_flyPoints)) return transform()->position();
    // Taken before the progress moves on, so the step made below shows only in the next call.
    Vector3 point = CurvePoint(_flyPoints, _currentT);
    // Dividing by the length turns speed into a share of the way. At speed 10 over a length of 50
    // with 0.02 s frames, each call adds 0.004, so 0.95 is reached after about 238 calls, or 4.75
    // s.
    _currentT = MoveTowards(_currentT, 1.0f, speed / _wayDistance * Time::deltaTime());
    // The last stretch of the flight is never asked for: the route moves on at 0.95.
    if (!_assigned && _currentT >= 0.95f) EndWay();
    return point;
}

// Raises the channel itself instead of calling Waypoint::EndWay. `_assigned` then keeps
// GetWayTransform from ending the way again.
void ShootPoint::EndWay() {
    WayHandlers::EndWaypoint(this);
    _assigned = true;
    if (_backlight) _backlight->Deactivate();
}

Vector3 ShootPoint::GetLookTransform() {
    if (_viewMode == ViewMode::ToWayAlign && IsCurve(_flyPoints))
        return LookTarget(CurveDirection(_flyPoints, _currentT));
    return LookTarget(kLookDontRotate);
}

// --- WalkPoint -----------------------------------------------------------------------------

void WalkPoint::Start() {
    _type = WaypointType::WalkPoiint;
    if (!CheckCurve(*this, _walkPoints, "_walkPoints")) return;
    _wayDistance += ControlPolygonLength(_walkPoints);
    _firstPoint = _walkPoints[0];
    _lastPoint = _walkPoints[3];
}

void WalkPoint::StartWay() { Waypoint::StartWay(); }

void WalkPoint::HookAssigned() {
    Waypoint::HookAssigned();
    Player* player = FindPlayer();
    if (player && _firstPoint) _firstPoint->position(player->transform()->position());
}

Vector3 WalkPoint::GetWayTransform(float speed) {
    if (!IsCurve(_walkPoints)) return transform()->position();
    Vector3 point = CurvePoint(_walkPoints, _currentT);
    // Only an eighth of the length counts, so progress runs eight times as fast as in ShootPoint.
    // Speed 2 over a length of 40 gives 2 / 5 = 0.4 per second, and the curve is done in 2.5 s.
    _currentT = MoveTowards(_currentT, 1.0f, Time::deltaTime() * speed / (_wayDistance * 0.125f));
    // The exact comparison works because MoveTowards lands on its target rather than near it. The
    // walk uses the whole curve, with no early cut.
    if (!_assigned && _currentT == 1.0f) EndWay();
    return point;
}

Vector3 WalkPoint::GetLookTransform() {
    if (_viewMode == ViewMode::ToWayAlign && IsCurve(_walkPoints))
        return LookTarget(CurveDirection(_walkPoints, _currentT));
    return LookTarget(kLookDontRotate);
}

// --- AttractPoint --------------------------------------------------------------------------

void AttractPoint::Awake() {
    // Done on wake, so that a derived class can put its own type in place from Start, as
    // AttractEnemyPoint does.
    _type = WaypointType::AttractPoint;
    _lastPoint = _firstPoint = transform();
    Init();
}

void AttractPoint::StartWay() {
    Waypoint::StartWay();
    if (_backlight) _backlight->Activate();
}

void AttractPoint::EndWay() {
    Waypoint::EndWay();
    if (_backlight) _backlight->Deactivate();
}

Vector3 AttractPoint::GetWayTransform(float) {
    // A player made after this point (a later Instantiate) is looked up when first needed.
    if (!_player) Init();
    Vector3 own = transform()->position();
    // A distance equal to `_stopDistance` counts as arrived. No flag guards the signal, so it is
    // raised on each call made within that distance.
    if (_player && Distance(own, _player->transform()->position()) <= _stopDistance) {
        // Straight to the channel: `_assigned` and the highlight stay as they are.
        WayHandlers::EndWaypoint(this);
    }
    return own;
}

Vector3 AttractPoint::GetLookTransform() {
    // ToWayAlign has no curve here: it looks at the point itself.
    return LookTarget(transform()->position());
}

}  // namespace game
