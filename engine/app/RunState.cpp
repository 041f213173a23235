#include "engine/app/RunState.h"

#include "engine/core/Time.h"

namespace engine {
namespace {
struct State {
    std::string result = "none";
    std::string levelId;
    double at = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void RunState::Finish(const std::string& result) {
    if (S().result != "none") return;
    S().result = result;
    S().at = Time::realtimeSinceStartup();
}
const std::string& RunState::result() { return S().result; }
double RunState::finishedAt() { return S().at; }
void RunState::LevelId(const std::string& id) { S().levelId = id; }
const std::string& RunState::levelId() { return S().levelId; }
void RunState::Reset() { S() = State{}; }

}  // namespace engine
