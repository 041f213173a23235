#pragma once
// What --trace adds of the game's own state to each line: the route's current waypoint and
// every enemy's state, as text the program hashes.
#include <string>

namespace game {

/// "wp <its path in the scene>; enemies <four letters per enemy>"; the same state
/// always gives the same text.
std::string TraceState();

}  // namespace game
