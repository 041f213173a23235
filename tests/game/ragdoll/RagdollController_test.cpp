// The ragdoll switch on a humanoid figure: on, the staged stand-up, its interruption, the blend,
// the pose it stands up in, the fresh animator of each stand-up, pushes, and the joint corrector.
#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/physics/CharacterJoint.h"
#include "tests/game/ragdoll/RagdollFixture.h"

namespace ragdoll_test {
namespace {

// The state of a bone that follows the animator: kinematic, without gravity, its collider a
// trigger, on the bone layer. The assertion on a null bone leaves only this helper, so the calling
// test runs on after it.
void ExpectAnimatedBones(const RagdollController& c) {
    for (const Ref<Rigidbody>& rb : c.Bones()) {
        ASSERT_TRUE(rb);
        EXPECT_TRUE(rb->isKinematic()) << rb->name();
        EXPECT_FALSE(rb->useGravity()) << rb->name();
        EXPECT_TRUE(rb->GetComponent<Collider>()->isTrigger()) << rb->name();
        EXPECT_EQ(rb->gameObject()->layer(), kBoneLayer) << rb->name();
    }
}

// The opposite state, in which physics moves the bones and they collide. The layer is not checked
// here.
void ExpectFreeBones(const RagdollController& c) {
    for (const Ref<Rigidbody>& rb : c.Bones()) {
        ASSERT_TRUE(rb);
        EXPECT_FALSE(rb->isKinematic()) << rb->name();
        EXPECT_TRUE(rb->useGravity()) << rb->name();
        EXPECT_FALSE(rb->GetComponent<Collider>()->isTrigger()) << rb->name();
    }
}

using RagdollControl = RagdollFigure;

TEST_F(RagdollControl, StartsAnimatedWithEveryBoneListedAndTheMarkerWhereTheLeadingBoneRests) {
    EXPECT_FALSE(controller->Ragdolled());
    EXPECT_EQ(controller->Bones().size(), 12u);
    EXPECT_FLOAT_EQ(controller->_timeToMoveWight, 1.5f);
    EXPECT_TRUE(controller->_runtimeAnimatorController);
    ExpectAnimatedBones(*controller);
    auto* leading = hips->GetComponent<RagdolledBone>();
    ASSERT_TRUE(leading->UpTransform);
    // The marker hangs on the figure's root and not on the hips, so it keeps the standing height
    // while the hips fall and can serve as the target of the stand-up.
    EXPECT_EQ(leading->UpTransform->parent(), figure->transform());
    EXPECT_TRUE(Equal(leading->UpTransform->localPosition(), Vector3(0, 0.95f, 0)));  // the hips' bind pose
    for (RagdolledBone* bone : bones) {
        // Only the leading bone gets a marker; for the others the field stays null, and code that
        // reads it has to expect that.
        if (bone != leading) {
            EXPECT_FALSE(bone->UpTransform) << bone->name();
        }
    }
}

TEST_F(RagdollControl, SwitchingOnFreesTheBonesAtOnceAndRemovesTheAnimator) {
    controller->ActivateRagdoll();
    EXPECT_TRUE(controller->Ragdolled());
    EXPECT_EQ(listener->activated, 1);
    // Checked before any frame has run: the bones are free when the call returns, so a push right
    // after it already acts on them.
    ExpectFreeBones(*controller);
    for (RagdolledBone* bone : bones) EXPECT_TRUE(bone->Ragdolled());
    EXPECT_EQ(OwnAnimator(), nullptr);
    // The figure's own component lookup is asked only after a frame, when the removal of the
    // animator has been carried out.
    Step();
    EXPECT_EQ(figure->GetComponent<Animator>(), nullptr);
    float standingHeight = hips->transform()->position().y;
    Step(60);
    EXPECT_LT(hips->transform()->position().y, standingHeight - 0.3f);  // it fell

    // Again while on: announced again, still on.
    controller->ActivateRagdoll();
    // The second call raises the event once more, so a listener must bear being told twice without
    // a stand-up between.
    EXPECT_EQ(listener->activated, 2);
    EXPECT_TRUE(controller->Ragdolled());
}

TEST_F(RagdollControl, AStandUpEasesBackThenBlendsTheFreshAnimatorInAndEndsAnimated) {
    KnockDown();
    // Physics steps serve as the clock of the stand-up; the count is taken just before the call
    // that starts it.
    const int begun = Listener::Steps();
    EXPECT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
    EXPECT_TRUE(controller->RagdolllDeactivating());
    // Both flags are true during a stand-up. Ragdolled turns false only when the blend is over, so
    // it does not tell a lying figure from a rising one.
    EXPECT_TRUE(controller->Ragdolled());
    ASSERT_EQ(listener->animateTimes.size(), 1u);
    EXPECT_FLOAT_EQ(listener->animateTimes[0], 1.5f);

    StepUntilStanding();
    EXPECT_FALSE(controller->Ragdolled());
    EXPECT_FALSE(controller->RagdolllDeactivating());
    ASSERT_EQ(listener->animators.size(), 1u);
    // 1.5 s of game time to the fresh animator (75 steps of 0.02 s), then the blend.
    EXPECT_NEAR(listener->enabledAtStep - begun, 75, 1);
    // The end is announced once, and by then the bones are back under the animator.
    EXPECT_EQ(listener->deactivated, 1);
    ExpectAnimatedBones(*controller);
    for (RagdolledBone* bone : bones) EXPECT_FALSE(bone->Ragdolled());
    // The animator handed to the listener is the one the figure now carries, not a copy that is
    // soon replaced.
    EXPECT_EQ(OwnAnimator(), listener->animators[0].get());
}

// The blend counts physics steps, whatever the frame rate and the time scale.
class RagdollBlend : public RagdollFigure, public ::testing::WithParamInterface<std::pair<double, float>> {};

// The parameters are the real seconds of a frame and the time scale. Each physics step raises a
// layer's weight by 2 × 1/50 = 0.04, so it takes 25 steps to go from 0 to 1.
TEST_P(RagdollBlend, LastsTwentyFivePhysicsStepsRaisingEveryLayerByAFiftiethTwice) {
    const auto [realStep, timeScale] = GetParam();
    KnockDown();
    // Set after the fall, so the case's time scale acts on the stand-up only.
    Time::timeScale(timeScale);
    ASSERT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
    while (listener->animators.empty() && Listener::Steps() < 10000) tw.Step(1, realStep);
    ASSERT_EQ(listener->animators.size(), 1u);
    Animator& animator = *listener->animators[0];
    ASSERT_EQ(animator.layerCount(), 2);
    const int enabledAt = listener->enabledAtStep;
    // Made in the update phase of a frame whose steps already ran: every layer still at 0.
    for (int layer = 0; layer < 2; ++layer) EXPECT_FLOAT_EQ(animator.GetLayerWeight(layer), 0.0f);
    while (Listener::Steps() < enabledAt + 10) tw.Step(1, realStep);
    // Ten steps of 0.04 make 0.4.
    if (Listener::Steps() == enabledAt + 10) {  // frames of several steps may pass it by
        EXPECT_NEAR(animator.GetLayerWeight(1), 0.4f, 1e-5f);
    }
    while (controller->Ragdolled() && Listener::Steps() < enabledAt + 100) tw.Step(1, realStep);
    // Raised by the 25th step's FixedUpdate, which runs before that step is counted.
    EXPECT_EQ(listener->deactivatedAtStep - enabledAt, 24);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(1), 1.0f);
}

// The pairs give 0.02, about 0.0167, 0.025 and 0.01 game seconds a frame against a physics step of
// 0.02: one step in each frame, frames without a step, frames with two, and a step every second
// frame.
INSTANTIATE_TEST_SUITE_P(FrameRates, RagdollBlend,
                         ::testing::Values(std::pair{0.02, 1.0f}, std::pair{1.0 / 60.0, 1.0f},
                                           std::pair{1.0 / 60.0, 1.5f}, std::pair{1.0 / 30.0, 0.3f}));

TEST_F(RagdollControl, DeactivatingTwiceInARowStartsOneStandUp) {
    // On a standing figure the call returns false, starts nothing and tells no listener.
    EXPECT_FALSE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));  // off: nothing to do
    EXPECT_FALSE(controller->RagdolllDeactivating());
    EXPECT_TRUE(listener->animateTimes.empty());

    KnockDown();
    EXPECT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
    Vector3 placed = figure->transform()->position();
    // The second call brings another look point, yet it is refused: the figure stays where the
    // first call placed it, and the listener hears no second start.
    EXPECT_FALSE(controller->DeactivateRagdoll(Vector3(5, 0, 5)));
    EXPECT_TRUE(Equal(figure->transform()->position(), placed));
    EXPECT_EQ(listener->animateTimes.size(), 1u);
    StepUntilStanding();
    EXPECT_EQ(listener->animators.size(), 1u);
    EXPECT_EQ(listener->deactivated, 1);
}

// A hit switches the ragdoll on again while the figure rises (1 s in) or blends (5 steps in).
class RagdollInterrupted : public RagdollFigure, public ::testing::WithParamInterface<int> {};

// The parameter counts frames of 0.02 s: 50 is 1 s, within the ease back, and 80 is 1.6 s, five
// steps after the fresh animator came at step 75.
TEST_P(RagdollInterrupted, AHitDuringAStandUpCancelsItAndTheNextStandUpStillWorks) {
    const int framesBeforeHit = GetParam();
    KnockDown();
    ASSERT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
    Step(framesBeforeHit);
    // Zero when the hit comes during the ease back and one when it comes during the blend, so the
    // later checks compare with this count and not with a fixed number.
    const size_t animatorsBefore = listener->animators.size();
    controller->ActivateRagdoll();
    EXPECT_TRUE(controller->Ragdolled());
    EXPECT_FALSE(controller->RagdolllDeactivating());
    ExpectFreeBones(*controller);

    // A whole stand-up takes 75 + 25 = 100 steps, or 2 s, so anything left over from the cancelled
    // one would have shown itself in these 150 frames.
    Step(150);  // 3 s: longer than a whole stand-up
    EXPECT_TRUE(controller->Ragdolled());
    EXPECT_EQ(listener->animators.size(), animatorsBefore);  // no restore is pending any more
    EXPECT_EQ(listener->deactivated, 0);
    // Holds for both cases: an animator already made for the blend is removed again by the hit.
    EXPECT_EQ(OwnAnimator(), nullptr);
    ExpectFreeBones(*controller);

    EXPECT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
    StepUntilStanding();
    EXPECT_FALSE(controller->Ragdolled());
    EXPECT_EQ(listener->deactivated, 1);
    // Exactly one more than before the hit: the cancelled stand-up adds none, and the new one
    // makes its own.
    EXPECT_EQ(listener->animators.size(), animatorsBefore + 1);
    ExpectAnimatedBones(*controller);
}

INSTANTIATE_TEST_SUITE_P(Stages, RagdollInterrupted, ::testing::Values(50, 80));

// One case: the push that knocks the figure down, and the point it has to face when it stands up.
struct Facing {
    Vector3 shove;
    Vector3 look;
};
class RagdollStandUp : public RagdollFigure, public ::testing::WithParamInterface<Facing> {};

TEST_P(RagdollStandUp, StandsWhereTheHipsLayOnTheGroundFacingTheLookPointHorizontally) {
    const Facing f = GetParam();
    KnockDown(f.shove);
    // Read before the stand-up starts, because that call moves the root to the place where the
    // hips lie.
    const Vector3 lying = hips->transform()->position();
    ASSERT_TRUE(controller->DeactivateRagdoll(f.look));
    const Transform* root = figure->transform();
    EXPECT_NEAR(root->position().x, lying.x, 0.01f);
    EXPECT_NEAR(root->position().z, lying.z, 0.01f);
    EXPECT_NEAR(root->position().y, 0.0f, 0.05f);  // settled on the ground by the one-unit move
    Vector3 toLook = f.look - root->position();
    // Only the horizontal direction counts. A look point above or below turns the figure but must
    // not tilt it, which the check of forward.y confirms.
    toLook.y = 0;
    EXPECT_NEAR(root->forward().y, 0.0f, 1e-5f);
    EXPECT_GT(Dot(root->forward(), Normalize(toLook)), 0.9999f);
    // The hips hang under the armature and the armature under the root, so the bones go along with
    // the root once it has been moved.
    EXPECT_EQ(hips->transform()->parent(), controller->_armature.get());
    EXPECT_EQ(controller->_armature->parent(), root);

    StepUntilStanding();
    // Upright: the hips back above the root at their rest height.
    const Vector3 standing = hips->transform()->position() - root->position();
    // The same rest height of 0.95 as the marker's. The tolerance of 0.1 leaves room for the pose,
    // as the hips are a body held by joints.
    EXPECT_NEAR(standing.y, 0.95f, 0.1f);
    EXPECT_LT(Magnitude(Vector3(standing.x, 0, standing.z)), 0.1f);
    EXPECT_GT(Dot(root->forward(), Normalize(toLook)), 0.9999f);
    // The hips' forward is laid flat first, so a slight lean in the pose does not count. 0.98
    // allows about 11 degrees, while the root itself must be within 1 degree.
    EXPECT_GT(Dot(Normalize(ProjectOnPlane(hips->transform()->forward(), kUp)), Normalize(toLook)), 0.98f);
}

// The look points lie level with the ground, above it and below it, each after a push in another
// direction.
INSTANTIATE_TEST_SUITE_P(LookPoints, RagdollStandUp,
                         ::testing::Values(Facing{{0, 0, 20}, {0, 0, -10}}, Facing{{20, 0, 0}, {8, 6, 3}},
                                           Facing{{0, 0, -20}, {-4, -7, -9}}));

TEST_F(RagdollControl, TheLeadingBoneIsDrawnToTheMarkerAndFreedAfterTheEaseBack) {
    KnockDown();
    auto* leading = hips->GetComponent<RagdolledBone>();
    ASSERT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
    // From the moment of the call the hips are no longer moved by physics and collide with
    // nothing, so they can be drawn to the marker unhindered.
    EXPECT_TRUE(hips->isKinematic());
    EXPECT_TRUE(hips->GetComponent<Collider>()->isTrigger());
    // 55 frames of 0.02 s are 1.1 s, still before the fresh animator at 1.5 s.
    Step(55);  // past the second of drawing
    EXPECT_LT(Distance(hips->transform()->position(), leading->UpTransform->position()), 0.01f);
    for (RagdolledBone* bone : bones) EXPECT_TRUE(bone->_moveAnimate) << bone->name();
    // 2.5 s in the leading bone is freed; the others stay the animator's.
    Step(75);
    EXPECT_FALSE(controller->Ragdolled());
    EXPECT_FALSE(hips->isKinematic());
    EXPECT_FALSE(hips->GetComponent<Collider>()->isTrigger());
    EXPECT_TRUE(chest->isKinematic());
}

TEST_F(RagdollControl, AFigureKnockedDownAgainAfterAStandUpStartsFromRest) {
    KnockDown();
    ASSERT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
    StepUntilStanding();
    Step(50);  // the leading bone is a free body again, held by the joints to its animated neighbours
    ASSERT_FALSE(hips->isKinematic());
    // Carried along quickly, as a caught enemy is: the joints drag the free bone with the rest.
    for (int frame = 1; frame <= 10; ++frame) {
        // About 0.14 units in 0.02 s, some 7 units a second, enough to leave a clear velocity in
        // the free bone.
        figure->transform()->position(figure->transform()->position() + Vector3(0, 0.1f, 0.1f));
        Step();
    }
    controller->ActivateRagdoll();
    // No frame runs between the switch and this check, so a velocity kept from the carrying would
    // show here and would throw the body aside at the start of the fall.
    for (const Ref<Rigidbody>& rb : controller->Bones()) {
        EXPECT_LT(Magnitude(rb->velocity()), 1e-4f) << rb->name();
        EXPECT_LT(Magnitude(rb->angularVelocity()), 1e-4f) << rb->name();
    }
}

TEST_F(RagdollControl, EachStandUpHandsOverANewAnimatorAndEndsOnce) {
    // The controller asset is shared by all the animators and must survive them: each fresh
    // animator has to point at this same one.
    AnimatorController* asset = controller->_runtimeAnimatorController.get();
    for (int round = 1; round <= 2; ++round) {
        KnockDown();
        ASSERT_TRUE(controller->DeactivateRagdoll(Vector3(0, 0, -10)));
        StepUntilStanding();
        // Two more seconds after the figure stands, so that a second end of the same stand-up
        // would be counted.
        Step(100);
        EXPECT_EQ(listener->deactivated, round);
        ASSERT_EQ(listener->animators.size(), static_cast<size_t>(round));
        // The listener keeps references that turn null once the animator is destroyed; they do not
        // keep it alive.
        Animator* fresh = listener->animators.back().get();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh, controller->_animator.get());
        EXPECT_EQ(fresh, OwnAnimator());
        EXPECT_EQ(fresh->runtimeAnimatorController(), asset);
    }
    EXPECT_EQ(listener->animators[0].get(), nullptr);  // the first one went with the second fall
}

TEST_F(RagdollControl, PushesAreImpulsesAndPushRagdollActsOnlyWhileOn) {
    // Pushed while still animated. If this push were kept until the ragdoll is on, the hips would
    // show it in the velocity checked after the first frame.
    controller->PushRagdoll(Vector3(0, 0, 50));
    controller->ActivateRagdoll();
    Step();
    EXPECT_LT(std::fabs(hips->velocity().z), 0.5f);

    Vector3 hipsBefore = hips->velocity(), chestBefore = chest->velocity();
    controller->PushRagdoll(Vector3(0, 0, 20));
    // An impulse changes the velocity by impulse / mass at once, with no step between: 20 on a
    // body of mass 2 would add 10. Hips and chest each get the full 20 and do not share it.
    EXPECT_NEAR(hips->velocity().z - hipsBefore.z, 20 / hips->mass(), 1e-3f);
    EXPECT_NEAR(chest->velocity().z - chestBefore.z, 20 / chest->mass(), 1e-3f);
    Rigidbody* head = figure->transform()->Find("Armature/Hips/Spine/Chest/Head")->GetComponent<Rigidbody>();
    Vector3 headBefore = head->velocity();
    // PushBone takes the bone from the caller and applies the same rule, 5 / mass along x.
    controller->PushBone(head, Vector3(5, 0, 0));
    EXPECT_NEAR(head->velocity().x - headBefore.x, 5 / head->mass(), 1e-3f);
}

// --- the joint corrector -------------------------------------------------------------------

TEST_F(RagdollControl, TheJointCorrectorPutsBackTheAnchorsItRecordedAtStart) {
    auto* corrector = figure->AddComponent<game::JointCorrector>();
    // The corrector records the anchors when it starts, so it needs this frame before a joint is
    // changed; a later change must not become the recorded value.
    Step();
    auto joints = figure->GetComponentsInChildren<CharacterJoint>();
    ASSERT_EQ(corrector->_children.size(), joints.size());
    // Eleven joints hold the twelve bones together. The comparison by index below relies on the
    // corrector listing its joints in the order of this same search.
    ASSERT_EQ(joints.size(), 11u);
    for (size_t i = 0; i < joints.size(); ++i)
        EXPECT_TRUE(Equal(corrector->_connectedAnchor[i], joints[i]->connectedAnchor()));

    const Vector3 recorded = joints[3]->connectedAnchor();
    joints[3]->connectedAnchor(recorded * 2.0f);
    joints[3]->anchor(Vector3(0.1f, 0, 0));
    // The two anchors are treated differently: the connected one returns to its recorded value,
    // while the joint's own is set to zero whatever it was.
    corrector->Correcting();
    EXPECT_TRUE(Equal(joints[3]->connectedAnchor(), recorded));
    EXPECT_TRUE(Equal(joints[3]->anchor(), kZero));
}

TEST_F(RagdollControl, TheJointCorrectorKeepsTheJointsTogetherWhileTheFigureShrinksAndGrows) {
    auto* corrector = figure->AddComponent<game::JointCorrector>();
    Step();
    controller->ActivateRagdoll();
    // The caught enemy's scale: down to 0.6 and back, a frame at a time.
    for (int frame = 0; frame < 80; ++frame) {
        // Rises from 0 to 1 over the first 40 frames and falls again over the next 40: frame 20
        // gives 0.5 and a scale of 0.8, frame 40 gives 1 and a scale of 0.6.
        float t = frame < 40 ? frame / 40.0f : (80 - frame) / 40.0f;
        figure->transform()->localScale(Vector3(1.0f - 0.4f * t));
        // After the new scale and before the step, so that physics already solves this frame with
        // the corrected anchors.
        corrector->Correcting();
        Step();
        for (CharacterJoint* joint : figure->GetComponentsInChildren<CharacterJoint>()) {
            // Both ends of the joint in world space, each through its own body. They should be the
            // same point, so their distance is how far the joint has come apart.
            Vector3 here = joint->transform()->TransformPoint(joint->anchor());
            Vector3 there = joint->connectedBody()->transform()->TransformPoint(joint->connectedAnchor());
            ASSERT_LT(Distance(here, there), 0.05f) << joint->name() << " at frame " << frame;
        }
    }
}

}  // namespace
}  // namespace ragdoll_test

namespace ragdoll_test {
namespace {

TEST(RagdollData, ASceneSetsTheControllersFieldsByTheGamesNames) {
    testing_support::TestWorld tw;
    ASSERT_TRUE(tw.LoadJson(R"({"name": "RagdollData", "objects": [
        {"prefab": "prefabs/Figure", "id": "figure", "name": "Enemy", "components": [
            {"type": "RagdollController", "_boneToUp": "#figure/Armature/Hips/Spine",
             "_boneForPush": "#figure/Armature/Hips/Spine/Chest", "_hips": "#figure/Armature/Hips",
             "_armature": "#figure/Armature", "_characterController": "#figure", "_rootTransform": "#figure",
             "_timeToDeactivateRagdoll": 2},
            {"type": "JointCorrector"}]}]})"));
    auto* c = tw.Find("Enemy")->GetComponent<RagdollController>();
    ASSERT_TRUE(c);
    // Each reference in the data is a path of object names below the figure's id, and these checks
    // show that it ends at the right bone.
    EXPECT_EQ(c->_boneToUp->name(), "Spine");
    EXPECT_EQ(c->_boneForPush->name(), "Chest");
    EXPECT_EQ(c->_hips->name(), "Hips");
    EXPECT_EQ(c->_armature->name(), "Armature");
    EXPECT_TRUE(c->_characterController);
    EXPECT_EQ(c->_rootTransform.get(), c->transform());
    // One frame lets the components start: the blend time is derived from the data there, and the
    // faulty set-up is reported.
    tw.Step(1, kStep);
    // Derived, not read from the data: a _timeToDeactivateRagdoll of 2 gives 1.
    EXPECT_FLOAT_EQ(c->_timeToMoveWight, 1.0f);
    // Bones are not data of the prefab yet: the set-up error of a bone to up without one is told.
    EXPECT_EQ(engine::Log::Errors("the bone to up has no RagdolledBone"), 1);
    // The total is one as well, so loading the data and starting the joint corrector reported
    // nothing else.
    EXPECT_EQ(engine::Log::Errors(), 1);
}

}  // namespace
}  // namespace ragdoll_test
