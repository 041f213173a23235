/*
 * Drives an engine world from a test and fails the test when the engine logs the use of a
 * destroyed object. Loading, stepping and teardown share one pattern: note the log's length, let
 * the engine work, then scan the lines added since. Pointer calls only queue events, so they do
 * nothing until a later Step. The log, asset root, random state and pointer queue are reached
 * through static calls, not through the world, which is why the constructor sets up the first
 * three before it makes one.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string_view>

#include "engine/app/EngineTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Input.h"
#include "engine/core/Loader.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/GameTypes.h"

namespace testing_support {

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterEngineTypes();
    game::RegisterGameTypes();
}

TestWorld::TestWorld(const std::string& assetsDir) {
    RegisterAllTypes();
    engine::Log::Clear();
    engine::Assets::Root(assetsDir);
    // A fixed seed lets each test world begin from the same random state, whichever tests ran
    // before it.
    engine::Random::InitState(0);
    world_ = std::make_unique<engine::World>();
}

TestWorld::~TestWorld() {
    const size_t first = engine::Log::Lines().size();
    // Destroyed by hand, not left to the member's own destruction, so that the lines logged during
    // teardown can still be scanned.
    world_.reset();
    FailOnDeadReferences(first);
}

// ADD_FAILURE does not stop the test, so each matching line is reported and the caller carries on.
// A line must be an error and also hold the phrase; a change to the engine's wording has to be
// repeated here.
void TestWorld::FailOnDeadReferences(size_t firstLine) {
    // What Object.cpp's ThrowDeadReference says, as the engine's catch logs it.
    static constexpr std::string_view kDeadReference = "a destroyed object was used through a Ref<";
    const auto& lines = engine::Log::Lines();
    if (firstLine > lines.size()) firstLine = 0;  // the log dropped its oldest lines meanwhile
    for (size_t i = firstLine; i < lines.size(); ++i)
        if (lines[i].level == engine::LogLevel::Error && lines[i].text.find(kDeadReference) != std::string::npos)
            ADD_FAILURE() << "dead handle used: " << lines[i].text;
}

bool TestWorld::LoadJson(const std::string& json, const std::string& label) {
    engine::Json doc = engine::Json::parse(json, nullptr, false);
    if (doc.is_discarded()) {
        engine::Log::Error(label + ": malformed JSON");
        return false;
    }
    std::vector<engine::GameObject*> roots;
    engine::LoadError error;
    // On an error ReplaceScene is not reached, and the reason is left in the log.
    if (!engine::SceneLoader::LoadSceneJson(doc, label, roots, error)) {
        engine::Log::Error(error.Text());
        return false;
    }
    const size_t first = engine::Log::Lines().size();
    world_->ReplaceScene(roots, label, label, -1);
    FailOnDeadReferences(first);
    return true;
}

bool TestWorld::Load(const std::string& nameOrPath) {
    const size_t first = engine::Log::Lines().size();
    const bool loaded = world_->LoadSceneNow(nameOrPath);
    FailOnDeadReferences(first);
    return loaded;
}

void TestWorld::Step(int frames, double realStep) {
    for (int i = 0; i < frames; ++i) {
        // Measured anew for each frame, so a failure is reported right after the frame that caused
        // it and not again after the next.
        const size_t first = engine::Log::Lines().size();
        world_->Frame(realStep);
        FailOnDeadReferences(first);
    }
}

void TestWorld::StepSeconds(double seconds, double realStep) {
    // Unscaled time, so slow motion does not stretch the wait. The 1e-9 absorbs rounding: sixty
    // steps of 1/60 may add up to slightly under 1 and would otherwise cost a 61st frame. A part
    // of a frame rounds up: 0.06 s takes 4 frames.
    double start = world_->clock().unscaledTime;
    while (world_->clock().unscaledTime - start < seconds - 1e-9) Step(1, realStep);
}

void TestWorld::Tap(float x, float y) {
    Press(x, y);
    Release(x, y);
}
// To hold or drag, call Step between Press and Release.
void TestWorld::Press(float x, float y) { engine::Input::QueuePointer(engine::PointerPhase::Down, {x, y}); }
void TestWorld::Release(float x, float y) { engine::Input::QueuePointer(engine::PointerPhase::Up, {x, y}); }

engine::GameObject* TestWorld::Find(const std::string& name) { return engine::FindGameObject(name); }

// Existing nodes are reused: for "A/B" with A already there, only B is made. An empty path returns
// root, and a trailing slash adds nothing.
engine::Transform* MakePath(engine::Transform* root, const std::string& path) {
    engine::Transform* node = root;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::Transform* next = node->Find(part);
        if (!next) {
            next = engine::GameObject::Create(part)->transform();
            next->SetParent(node, false);
        }
        node = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

}  // namespace testing_support
