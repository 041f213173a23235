/*
 * Ties the names used in scene data to the route's enumerators, members and methods, so the data
 * loader can fill the components. The fields common to all waypoints are registered once on
 * Waypoint, and each path kind names it as its base and adds only its own path data. The strings
 * are separate from the C++ identifiers, so renaming a member does not rename it in the data.
 */
#include "game/route/RouteTypes.h"

#include "engine/core/Registry.h"
#include "game/route/PathWaypoints.h"
#include "game/route/RouteRunner.h"
#include "game/route/ShootBacklight.h"

namespace game {

void RegisterRouteTypes() {
    using Type = Waypoint::WaypointType;
    using View = Waypoint::ViewMode;
    using Function = Waypoint::MoveFunction;
    // The strings copy the enumerators letter for letter, WalkPoiint included; respelling one here
    // changes the name the data has to use.
    Types::AddEnum<Type>("WaypointType", {{"ShootPoint", Type::ShootPoint},
                                          {"AttractPoint", Type::AttractPoint},
                                          {"WalkPoiint", Type::WalkPoiint},
                                          {"FightPoint", Type::FightPoint},
                                          {"AttractEnemyPoint", Type::AttractEnemyPoint}});
    Types::AddEnum<View>("ViewMode", {{"ToNextPoint", View::ToNextPoint},
                                      {"ToCurrentPoint", View::ToCurrentPoint},
                                      {"ToCustomPoint", View::ToCustomPoint},
                                      {"ToWayAlign", View::ToWayAlign},
                                      {"Forward", View::Forward},
                                      {"DontRotate", View::DontRotate}});
    Types::AddEnum<Function>("MoveFunction", {{"MoveTowards", Function::MoveTowards}, {"Lerp", Function::Lerp}});

    // The limit of 1 on _minScale matches CorGrow, which clamps the scale between -1 and
    // -_minScale; a larger value would put those two bounds in the wrong order.
    Types::Add<ShootBacklight>("ShootBacklight")
        .Field("_blinkImage", &ShootBacklight::_blinkImage)
        .Field("_minScale", &ShootBacklight::_minScale, Range::Between(0, 1))
        .Method("Activate", &ShootBacklight::Activate)
        .Method("Deactivate", &ShootBacklight::Deactivate);

    // Progress, end flag and waypoint type are left out because they are run-time state or belong
    // to the kind. StartWay and HookAssigned are virtual, so a call through these base pointers
    // still reaches the kind's override.
    Types::Add<Waypoint>("Waypoint")
        .Field("_viewMode", &Waypoint::_viewMode)
        .Field("_moveFunction", &Waypoint::_moveFunction)
        .Field("_customViewPoint", &Waypoint::_customViewPoint)
        .Field("_fixedY", &Waypoint::_fixedY)
        .Field("_viewSpeed", &Waypoint::_viewSpeed, Range::Between(0, 1000))
        .Field("_nextWaypoint", &Waypoint::_nextWaypoint)
        .Field("_backlight", &Waypoint::_backlight)
        .Method("StartWay", &Waypoint::StartWay)
        .Method("HookAssigned", &Waypoint::HookAssigned);
    Types::Add<ShootPoint>("ShootPoint").Base<Waypoint>().Field("_flyPoints", &ShootPoint::_flyPoints);
    Types::Add<WalkPoint>("WalkPoint").Base<Waypoint>().Field("_walkPoints", &WalkPoint::_walkPoints);
    Types::Add<AttractPoint>("AttractPoint").Base<Waypoint>().Field("_stopDistance", &AttractPoint::_stopDistance, Range::Between(0, 1000));
    // The list _waypoints is not offered to the data, since Awake clears and rebuilds it.
    Types::Add<Way>("Way").Field("_fillPoints", &Way::_fillPoints);

    // _currentWayPoint names just the route's first waypoint; the later ones come from the
    // waypoints' own links. _move is left out, as the level's start sets it.
    Types::Add<RouteRunner>("RouteRunner")
        .Field("_currentWayPoint", &RouteRunner::_currentWayPoint)
        .Field("_walkSpeed", &RouteRunner::_walkSpeed, Range::Between(0, 1000))
        .Field("_flySpeed", &RouteRunner::_flySpeed, Range::Between(0, 1000))
        .Field("_attractSpeed", &RouteRunner::_attractSpeed, Range::Between(0, 1000))
        .Field("_lerpSpeed", &RouteRunner::_lerpSpeed, Range::Between(0, 1000))
        .Field("_loseAtEnd", &RouteRunner::_loseAtEnd)
        .Field("_routeEnded", &RouteRunner::_routeEnded);
}

}  // namespace game
