// Particle emission is bounded per frame whatever the data asks for.
#include <gtest/gtest.h>

#include <climits>

#include "engine/render/ParticleSystem.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

TEST(ParticleBounds, AHugeBurstOrRateEmitsAtMostTheRoomThereIsAndTheFrameEnds) {
    testing_support::TestWorld tw;
    auto* ps = GameObject::Create("Flood")->AddComponent<ParticleSystem>();
    ps->Stop();
    ps->Clear();
    ps->maxParticles = 300;
    ps->startLifetime = {0.5f, 0.5f};
    ps->looping = true;
    ps->duration = 1;
    ps->bursts = {{0, INT_MAX}};
    ps->rateOverTime = 1e12f;  // a float this large no longer changes when 1 is taken from it
    ps->Play();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 300);
    ps->Simulate(0.6f);  // the first ones die; the rate fills the room again, no more
    EXPECT_EQ(ps->particleCount(), 300);

    ps->bursts.clear();
    ps->rateOverTime = 10;
    ps->Clear();
    ps->Simulate(0.25f);
    ps->Simulate(0.25f);
    EXPECT_EQ(ps->particleCount(), 5) << "ordinary rates still pay their debt particle by particle";
}

}  // namespace
