#pragma once
// What the run has to tell at its end: the level's result for the headless report and for
// --until-finished. The game sets it; the program reads it.
#include <string>

namespace engine {

class RunState {
public:
    /// The first result of the run counts ("win" or "lose"); later ones are ignored.
    static void Finish(const std::string& result);
    /// A level that cannot load ends the run: the result becomes "error" whatever came before,
    /// with the load's error line.
    static void FailLoad(const std::string& error);
    /// "win", "lose", "error" or "none".
    static const std::string& result();
    /// The error line of a failed load; "" otherwise.
    static const std::string& error();
    static bool finished() { return result() != "none"; }
    /// Real seconds since start at which the result came.
    static double finishedAt();
    /// "level_N" of the level being played, "" when none. Once there is a result, levelId()
    /// stays the level it belongs to, whatever level starts after it.
    static void LevelId(const std::string& id);
    static const std::string& levelId();
    /// Back to "none" and "" (tests).
    static void Reset();
};

}  // namespace engine
