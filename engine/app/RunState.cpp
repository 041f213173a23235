/*
 * Keeps one result for the whole process in a state that the static methods share: Finish and
 * FailLoad record it, and the getters read it until Reset.
 */
#include "engine/app/RunState.h"

#include "engine/core/Time.h"

namespace engine {
namespace {
struct State {
    std::string result = "none";
    std::string levelId;
    std::string resultLevelId;  // the level being played when the result came
    std::string error;
    double at = 0;
};
// Built on the first call, so it is ready even for code that runs during static initialisation.
State& S() {
    static State s;
    return s;
}
}  // namespace

void RunState::Finish(const std::string& result) {
    if (S().result != "none") return;
    S().result = result;
    S().resultLevelId = S().levelId;
    S().at = Time::realtimeSinceStartup();
}
void RunState::FailLoad(const std::string& error) {
    // Tests for "error", not "none": a failed load replaces a win or a loss, but the first load
    // error stays.
    if (S().result == "error") return;
    S().result = "error";
    S().error = error;
    S().resultLevelId = S().levelId;
    S().at = Time::realtimeSinceStartup();
}
const std::string& RunState::result() { return S().result; }
const std::string& RunState::error() { return S().error; }
double RunState::finishedAt() { return S().at; }
void RunState::LevelId(const std::string& id) { S().levelId = id; }
const std::string& RunState::levelId() { return finished() ? S().resultLevelId : S().levelId; }
void RunState::Reset() { S() = State{}; }

}  // namespace engine
