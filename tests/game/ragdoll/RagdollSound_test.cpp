// A ragdoll heard landing: a thud when a limp body meets the ground, none while it stands
// animated or lies at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/Audio.h"
#include "tests/game/ragdoll/RagdollFixture.h"

namespace ragdoll_test {
namespace {

class RagdollSound : public RagdollFigure {
protected:
    int Thuds() {
        const auto starts = tw.world().System<AudioSystem>().mixer().Starts();
        return int(std::count_if(starts.begin(), starts.end(), [](const auto& s) { return s.name == "sounds/BodyLand"; }));
    }
};

TEST_F(RagdollSound, ALimpBodyDroppedOntoTheGroundThudsAndLyingStillIsSilent) {
    tw.world().System<AudioSystem>();
    Step(30);
    EXPECT_EQ(Thuds(), 0) << "standing animated on the ground";

    figure->transform()->position({0, 3, 0});
    Step();
    controller->ActivateRagdoll();
    Step(100);
    const int landing = Thuds();
    EXPECT_GE(landing, 1);
    // The bones strike over a few steps; the moment's minimum interval keeps that to a few thuds.
    EXPECT_LE(landing, 6);

    Step(100);
    EXPECT_EQ(Thuds(), landing) << "a body at rest makes no sound";
}

}  // namespace
}  // namespace ragdoll_test
