#pragma once
// The four static channels that decouple the game's components. A channel holds one static event
// per kind of news and one raise operation per event; producers raise, and never know who listens.
// The lists live for the whole run, so every subscriber unsubscribes when it is destroyed.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace game {

using namespace engine;

class Waypoint;
class Enemy;

// The game-wide channels are listened to by a scene's objects, some of which subscribe from
// routines in play: room for them all is made with the program, not when one more subscribes.
inline constexpr size_t kChannelHandlers = 32;

class LevelHandlers {
public:
    using LevelStateHandler = void();

    static inline Event<> StartLevelEvent{kChannelHandlers};
    static inline Event<> WinLevelEvent{kChannelHandlers};
    static inline Event<> DefeatLevelEvent{kChannelHandlers};
    /// Declared for listeners; nothing raises it.
    static inline Event<> RestartLevelEvent{kChannelHandlers};

    static void StartLevel();
    /// Raises WinLevelEvent, records the run's result, then tweens the time scale back to the
    /// default with a step of 1.0 per frame, replacing any tween a handler started.
    static void Win();
    /// As Win, with DefeatLevelEvent.
    static void Defeat();
    /// Loads the scene of that name at the start of the next frame; a scene that cannot be found
    /// logs "Scene with name ... doen't exists" and the current scene stays.
    static void LoadLevel(const std::string& name);
    /// Loads again, by name, the scene that is active now. Raises no event.
    static void Restart();
};

class WayHandlers {
public:
    using WayStateHandler = void(Waypoint* waypoint);

    static inline Event<Waypoint*> StartWaypoinEvent{kChannelHandlers};
    static inline Event<Waypoint*> EndWaypointEvent{kChannelHandlers};

    static void StartWaypoint(Waypoint* waypoint) { StartWaypoinEvent.Raise(waypoint); }
    static void EndWaypoint(Waypoint* waypoint) { EndWaypointEvent.Raise(waypoint); }
};

class FIghtHandlers {
public:
    using FightStateHandler = void(Waypoint* waypoint);
    using EnemyStateHandler = void(Enemy* enemy);
    /// Declared; no event uses it.
    using FightHandler = void();

    static inline Event<Waypoint*> StartFightEvent{kChannelHandlers};
    static inline Event<Waypoint*> EndFightEvent{kChannelHandlers};
    static inline Event<Enemy*> EnemyConnectEvent{kChannelHandlers};
    static inline Event<Enemy*> EnemyDieEvent{kChannelHandlers};

    static void StartFight(Waypoint* waypoint) { StartFightEvent.Raise(waypoint); }
    static void EndFight(Waypoint* waypoint) { EndFightEvent.Raise(waypoint); }
    static void EnemyConnect(Enemy* enemy) { EnemyConnectEvent.Raise(enemy); }
    static void EnemyDie(Enemy* enemy) { EnemyDieEvent.Raise(enemy); }
};

class InputHandlers {
public:
    /// `mousePosition`: screen pixels, origin bottom-left, z = 0.
    using ClickHandler = void(Vector3 mousePosition);

    static inline Event<Vector3> ClickEvent{kChannelHandlers};

    static void Click(Vector3 mousePosition) { ClickEvent.Raise(mousePosition); }
};

}  // namespace game
