#pragma once
// A headless world for tests: every engine and game type registered, scenes written inline as
// JSON, frames advanced with a chosen real step, pointer presses, and the log.
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace testing_support {

class TestWorld {
public:
    /// Uses the real assets folder unless told otherwise; the log is cleared.
    explicit TestWorld(const std::string& assetsDir = TETHERLINE_ASSETS);
    ~TestWorld();

    engine::World& world() { return *world_; }

    /// Loads a scene written as JSON text (the scene file format); false on a load error.
    bool LoadJson(const std::string& json, const std::string& label = "inline.json");
    /// Loads a scene by name or path, as the game does (not deferred).
    bool Load(const std::string& nameOrPath);

    /// Advances `frames` frames of `realStep` real seconds each (the default step is 1/60 s).
    void Step(int frames = 1, double realStep = 1.0 / 60.0);
    /// Advances whole frames until `seconds` of real time have passed.
    void StepSeconds(double seconds, double realStep = 1.0 / 60.0);
    /// Advances frames until `done()` holds, at most `maxFrames` of them; whether it holds. `done`
    /// is asked once before each frame and once after the last, so it may record what it sees.
    template <class F>
    bool StepUntil(F done, int maxFrames, double realStep = 1.0 / 60.0) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step(1, realStep);
        }
        return done();
    }

    /// A press and release at screen pixel (x, y), delivered in the next frame's input phase.
    void Tap(float x, float y);
    void Press(float x, float y);
    void Release(float x, float y);

    /// The first active object of this name in the loaded scenes; null when none.
    engine::GameObject* Find(const std::string& name);

private:
    // A destroyed object used through a Ref is logged and skipped by the engine, which keeps a
    // player's game going; in a test it is a programming error, so each such line logged while
    // this world loads, steps or tears down fails the running test.
    void FailOnDeadReferences(size_t firstLine);

    std::unique_ptr<engine::World> world_;
};

/// The node at `path` ("A/B/C") below `root`, making the missing nodes on the way (a bare
/// hierarchy for an animator's clip paths).
engine::Transform* MakePath(engine::Transform* root, const std::string& path);

/// Registers every engine and game type once per test program.
void RegisterAllTypes();

}  // namespace testing_support
