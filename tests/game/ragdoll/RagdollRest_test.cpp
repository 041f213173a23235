// A dropped figure comes to rest: a table of drops from several heights, with shoves in every
// direction and without, facing two ways, as a fresh figure and after one and two stand-ups.
// Every drop must be still within 3 s of first touching the ground (torso under 2 cm/s, limbs
// under 10 cm/s, no bone turning faster than 0.1 rad/s, and staying so), lying down, every bone
// asleep in Bullet's sense within 5 s, and every joint within 3 degrees of its limits as it lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/CharacterJoint.h"
#include "tests/game/ragdoll/RagdollFixture.h"

namespace ragdoll_test {
namespace {

constexpr int kRestSteps = 150;   // 3 s after landing
constexpr int kSleepSteps = 250;  // 5 s after landing
constexpr int kLandingSteps = 200;
constexpr float kTorsoSpeed = 0.02f;
constexpr float kLimbSpeed = 0.10f;
constexpr float kTurnSpeed = 0.10f;
constexpr float kLimitSlack = 3.0f;  // degrees
constexpr float kLyingHipsHeight = 0.45f;
constexpr int kFallsPerFigure = 3;  // fresh, after one stand-up, after two

/// The physics step of the first touch of any solid body since it was armed.
class Landing : public Component {
public:
    void Arm() { step = -1; }
    void OnCollisionEnter(const Collision&) override { Touch(); }
    void OnCollisionStay(const Collision&) override { Touch(); }
    int step = -1;

private:
    void Touch() {
        if (step < 0) step = World::Current().System<PhysicsWorld>().stepCount();
    }
};

struct Shove {
    Vector3 impulse;  // on the chest and on the hips, in the figure's own frame
    const char* name;
};

// A figure's three falls take their shoves in turn from this list, so each shove comes after
// zero, one and two stand-ups somewhere in the table.
const Shove kShoves[] = {
    {{0, 0, 0}, "let go"},        {{0, 0, 20}, "forwards"},     {{0, 0, -20}, "backwards"},
    {{20, 0, 0}, "to the right"}, {{-20, 0, 0}, "to the left"}, {{12, 25, -15}, "up and over"},
};
const float kHeights[] = {0.0f, 0.5f, 1.5f, 3.0f};  // of the feet above the ground when let go
const float kYaws[] = {0.0f, 125.0f};

struct Figure {
    int height, shove, yaw;
};

const Shove& ShoveOf(const Figure& f, int fall) { return kShoves[(f.shove + fall) % std::size(kShoves)]; }

std::string Describe(const Figure& f, int fall) {
    std::ostringstream s;
    s << "drop from " << kHeights[f.height] << " m, shoved " << ShoveOf(f, fall).name << ", facing " << kYaws[f.yaw]
      << " degrees, after " << fall << " stand-ups";
    return s.str();
}

/// The angles a six-axis joint of Bullet limits, in degrees, worked out as Bullet does from the
/// bone's turn seen from its parent. The figure's joint frames are the bones' rest frames, so the
/// bones' turn is the joint's.
Vector3 JointAngles(const CharacterJoint& joint) {
    Quaternion rel = glm::inverse(joint.connectedBody()->rotation()) * joint.GetComponent<Rigidbody>()->rotation();
    glm::mat3 m = glm::mat3_cast(glm::normalize(rel));  // m[column][row]
    float x = std::atan2(-m[1][2], m[2][2]);
    float y = std::asin(std::clamp(m[0][2], -1.0f, 1.0f));
    float z = std::atan2(-m[0][1], m[0][0]);
    return Vector3(x, y, z) * Rad2Deg;
}

/// Degrees by which the joint is outside its limits (0 inside).
float PastLimits(const CharacterJoint& joint) {
    Vector3 a = JointAngles(joint);
    float twist = -a.x;  // Bullet counts the twist the other way round from the joint's limits
    float past = std::max({0.0f, joint.lowTwistLimit() - twist, twist - joint.highTwistLimit()});
    past = std::max(past, std::fabs(a.y) - joint.swing2Limit());
    past = std::max(past, std::fabs(a.z) - joint.swing1Limit());
    return past;
}

bool IsTorso(const Rigidbody& rb) { return rb.name() == "Hips" || rb.name() == "Spine" || rb.name() == "Chest"; }

class RagdollRest : public RagdollFigure, public ::testing::WithParamInterface<Figure> {
protected:
    struct Measure {
        int landedAfter = 0;                  // steps from the release to the first touch
        float torso = 0, limb = 0, turn = 0;  // fastest from 3 s to 5 s after landing
        float share = 0;                      // the worst speed or turn as a share of its limit
        std::string fastest;                  // the bone of that worst share
        int asleepAfter = -1;                 // steps after landing since which all bones sleep
        float joint = 0;                      // the most any joint lies past its limits, degrees
        float hipsHeight = 0;
    };

    void SetUp() override {
        RagdollFigure::SetUp();
        landing = tw.Find("Ground")->AddComponent<Landing>();
    }

    /// Lifts the standing figure so that its feet are `height` above the ground, turns it, lets
    /// it go with the shove, and measures it until 5 s after it lands.
    Measure DropAndMeasure(float height, float yaw, Vector3 shove) {
        Vector3 at = figure->transform()->position();
        figure->transform()->position({at.x, height, at.z});
        figure->transform()->rotation(Euler(0, yaw, 0));
        Step();  // the animated bones follow the lifted figure
        landing->Arm();
        const int start = Listener::Steps();
        controller->ActivateRagdoll();
        if (SqrMagnitude(shove) > 0) controller->PushRagdoll(figure->transform()->rotation() * shove);
        while (landing->step < 0 && Listener::Steps() - start < kLandingSteps) Step();

        Measure m;
        m.landedAfter = Listener::Steps() - start;
        const int landed = landing->step < 0 ? Listener::Steps() : landing->step;
        while (Listener::Steps() < landed + kSleepSteps) {
            Step();
            const int after = Listener::Steps() - landed;
            bool asleep = true;
            for (const Ref<Rigidbody>& rb : controller->Bones()) asleep = asleep && rb->IsSleeping();
            if (!asleep)
                m.asleepAfter = -1;
            else if (m.asleepAfter < 0)
                m.asleepAfter = after;
            if (after < kRestSteps) continue;
            for (const Ref<Rigidbody>& rb : controller->Bones()) {
                const float speed = Magnitude(rb->velocity()), turn = Magnitude(rb->angularVelocity());
                const bool torso = IsTorso(*rb);
                const float share = std::max(speed / (torso ? kTorsoSpeed : kLimbSpeed), turn / kTurnSpeed);
                if (share > m.share) {
                    m.share = share;
                    m.fastest = rb->name();
                }
                float& worst = torso ? m.torso : m.limb;
                worst = std::max(worst, speed);
                m.turn = std::max(m.turn, turn);
            }
        }
        m.hipsHeight = hips->position().y;
        for (CharacterJoint* joint : figure->GetComponentsInChildren<CharacterJoint>())
            m.joint = std::max(m.joint, PastLimits(*joint));
        return m;
    }

    void StandUp() {
        ASSERT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
        StepUntilStanding();
        ASSERT_FALSE(controller->Ragdolled());
        Step(50);  // a second on its feet: the leading bone has been let go from the stand-up by then
    }

    Landing* landing = nullptr;
};

TEST_P(RagdollRest, EveryFallComesToRestWithin3SecondsAndSleepsWithin5) {
    const Figure f = GetParam();
    for (int fall = 0; fall < kFallsPerFigure; ++fall) {
        if (fall > 0) {
            ASSERT_NO_FATAL_FAILURE(StandUp());
        }
        const Measure m = DropAndMeasure(kHeights[f.height], kYaws[f.yaw], ShoveOf(f, fall).impulse);
        std::ostringstream figures;
        figures << Describe(f, fall) << ": torso " << m.torso << " m/s, limbs " << m.limb << " m/s, turning " << m.turn
                << " rad/s (worst " << m.fastest << "), asleep from " << m.asleepAfter
                << " steps after landing, joints " << m.joint << " degrees past their limits, hips at " << m.hipsHeight;
        const std::string what = figures.str();
        EXPECT_LT(m.landedAfter, kLandingSteps) << what << ": never landed";
        EXPECT_LT(m.torso, kTorsoSpeed) << what;
        EXPECT_LT(m.limb, kLimbSpeed) << what;
        EXPECT_LT(m.turn, kTurnSpeed) << what;
        EXPECT_GE(m.asleepAfter, 0) << what << ": not asleep 5 s after landing";
        EXPECT_LT(m.joint, kLimitSlack) << what;
        EXPECT_LT(m.hipsHeight, kLyingHipsHeight) << what << ": not lying down";
    }
}

std::vector<Figure> Table() {
    std::vector<Figure> figures;
    for (int h = 0; h < static_cast<int>(std::size(kHeights)); ++h)
        for (int s = 0; s < static_cast<int>(std::size(kShoves)); ++s)
            for (int y = 0; y < static_cast<int>(std::size(kYaws)); ++y) figures.push_back({h, s, y});
    return figures;
}

INSTANTIATE_TEST_SUITE_P(Drops, RagdollRest, ::testing::ValuesIn(Table()), [](const auto& info) {
    const Figure& f = info.param;
    return "Height" + std::to_string(f.height) + "Shove" + std::to_string(f.shove) + "Yaw" + std::to_string(f.yaw);
});

}  // namespace
}  // namespace ragdoll_test
