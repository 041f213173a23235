/*
 * Supplies the start, end and look behaviour that waypoint kinds build on, and chains the
 * waypoints of a route. StartWay and EndWay announce the change first and touch the progress state
 * afterwards, so the kinds' overrides have to keep that order. Way writes the links when it wakes,
 * and whoever follows the route reads them as each waypoint ends.
 */
#include "game/route/Waypoint.h"

#include "engine/core/World.h"
#include "game/frame/Handlers.h"
#include "game/player/Player.h"
#include "game/route/ShootBacklight.h"

namespace game {

// --- Waypoint ------------------------------------------------------------------------------

void Waypoint::StartWay() {
    WayHandlers::StartWaypoint(this);
    _currentT = 0.0f;
    _assigned = false;
    _started = true;
}

void Waypoint::EndWay() {
    WayHandlers::EndWaypoint(this);
    _assigned = true;
}

void Waypoint::HookAssigned() {
    if (_backlight) _backlight->Deactivate();
}

void Waypoint::Init() { _player = FindObjectOfType<Player>(); }

Vector3 Waypoint::LookTarget(Vector3 wayAlign) const {
    switch (_viewMode) {
        case ViewMode::ToNextPoint:
            // The last waypoint has nothing to look at; holding the look is the safe answer.
            return _nextWaypoint ? _nextWaypoint->transform()->position() : kLookDontRotate;
        case ViewMode::ToCurrentPoint:
            return transform()->position();
        case ViewMode::ToCustomPoint:
            return _customViewPoint ? _customViewPoint->position() : kLookDontRotate;
        case ViewMode::ToWayAlign:
            return wayAlign;
        case ViewMode::Forward:
            return kLookForward;
        case ViewMode::DontRotate:
            return kLookDontRotate;
    }
    // Reached only when _viewMode holds a number that matches no enumerator.
    return kLookDontRotate;
}

// --- Way -----------------------------------------------------------------------------------

void Way::Awake() { UpdatePoints(); }

void Way::UpdatePoints() {
    _waypoints.clear();
    std::vector<Waypoint*> found = GetComponentsInChildren<Waypoint>(false);
    // Without _fillPoints the list stays empty and the links set in the scene are left as they
    // are.
    if (!_fillPoints || found.empty()) return;
    // With three waypoints the loop links 0 to 1 and 1 to 2, and the third is added after it. A
    // single waypoint skips the loop.
    for (size_t i = 0; i + 1 < found.size(); ++i) {
        _waypoints.push_back(found[i]);
        found[i]->_nextWaypoint = found[i + 1];
    }
    // The last one keeps its link from the scene, if any.
    _waypoints.push_back(found.back());
}

}  // namespace game
