#pragma once
// What the interface tests share: a component that records the calls its action lists make, and
// the static channels cleared when a test ends.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/frame/FlySettings.h"
#include "tests/support/TestWorld.h"

namespace ui_test {

/// Counts the calls of its registered method "Hit".
class CallRecorder : public engine::Component {
public:
    void Hit() { ++calls; }
    int calls = 0;
};

inline void RegisterRecorder() {
    testing_support::RegisterAllTypes();
    engine::Types::Add<CallRecorder>("CallRecorder").Method("Hit", &CallRecorder::Hit);
}

/// A headless world with the time scale and tuning values put back at the end.
class UiWorld : public testing_support::TestWorld {
public:
    UiWorld() {
        RegisterRecorder();
        game::FlySettings::ResetToDefaults();
        engine::Time::timeScale(1);
    }
    ~UiWorld() { engine::Time::timeScale(1); }
};

}  // namespace ui_test
