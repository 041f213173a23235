#pragma once
// What the level frame needs of the assets beyond loading: checked by the run before it starts
// and by --check-scenes, with the same words.
#include <string>
#include <vector>

namespace game {

/// One line per problem. Scenes are read as data, never built: building them would use up object
/// ids and change how the run then plays. `everyScene` looks into every level scene too (the
/// check); without it only the build list and the start scene are looked at (the run's start).
std::vector<std::string> CheckLevelFrame(const std::string& assetsDir, bool everyScene);

}  // namespace game
