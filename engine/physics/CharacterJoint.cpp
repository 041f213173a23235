#include "engine/physics/CharacterJoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::AutoConfigure() {
    if (!autoConfigureConnectedAnchor_ || restRecorded_) return;
    // Holds the pose the figure was built in: the anchor's world point, seen from the parent.
    Vector3 point = transform()->TransformPoint(anchor_);
    Rigidbody* b = connectedBody_.get();
    connectedAnchor_ = b ? b->transform()->InverseTransformPoint(point) : point;
}

void CharacterJoint::OnEnable() {
    AutoConfigure();
    World::Current().System<PhysicsWorld>().AddJoint(this);
}

void CharacterJoint::OnDisable() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::OnDestroy() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::connectedBody(Rigidbody* rb) {
    connectedBody_ = rb;
    restRecorded_ = false;
    AutoConfigure();
    dirty_ = true;
    if (world_) world_->MarkDirty(gameObject());
}

void CharacterJoint::anchor(const Vector3& a) {
    anchor_ = a;
    AutoConfigure();
    UpdateFrames();
}

void CharacterJoint::connectedAnchor(const Vector3& a) {
    autoConfigureConnectedAnchor_ = false;  // a value set by hand is kept
    connectedAnchor_ = a;
    UpdateFrames();
}

void CharacterJoint::SetLimits(float lowTwist, float highTwist, float swing1, float swing2) {
    lowTwistLimit_ = lowTwist;
    highTwistLimit_ = highTwist;
    swing1Limit_ = swing1;
    swing2Limit_ = swing2;
    UpdateFrames();
}

void CharacterJoint::UpdateFrames() {
    if (!constraint_ || !builtA_) return;
    // Limits about the frame's axes: x the twist, y the bone's own length (swing 2), z the swing
    // axis (swing 1). Each swing is held on its own axis, so a narrow one (a knee's) stays put.
    // Bullet counts the twist the other way round from TwistAngle.
    constraint_->setAngularLowerLimit(btVector3(-highTwistLimit_, -swing2Limit_, -swing1Limit_) * Deg2Rad);
    constraint_->setAngularUpperLimit(btVector3(-lowTwistLimit_, swing2Limit_, swing1Limit_) * Deg2Rad);
    // Anchors are in the objects' scaled local spaces; Bullet's frames are in unscaled body space.
    // Bullet's bodies sit at the centres of mass, Offset() away from the objects' origins.
    Vector3 originA = anchor_ * Abs(WorldPose(builtA_->transform()).scale) - builtA_->Offset();
    Vector3 originB =
        builtB_ ? connectedAnchor_ * Abs(WorldPose(builtB_->transform()).scale) - builtB_->Offset() : connectedAnchor_;
    // Bullet's side A is the parent (or the world), side B this bone.
    constraint_->setFrames(btTransform(ToBt(frameB_), ToBt(originB)), btTransform(ToBt(frameA_), ToBt(originA)));
    builtA_->WakeUp();
    if (builtB_) builtB_->WakeUp();
}

namespace {
/// World rotations of the joint frame on both sides.
bool FrameRotations(const Rigidbody* a, const Rigidbody* b, const Quaternion& fa, const Quaternion& fb, Quaternion& qa,
                    Quaternion& qb) {
    if (!a) return false;
    qa = a->rotation() * fa;
    qb = (b ? b->rotation() : kIdentity) * fb;
    return true;
}
}  // namespace

float CharacterJoint::SwingAngle() const {
    Quaternion qa, qb;
    if (!constraint_ || !FrameRotations(builtA_, builtB_, frameA_, frameB_, qa, qb)) return 0;
    return Angle(qa * kRight, qb * kRight);
}

float CharacterJoint::TwistAngle() const {
    Quaternion qa, qb;
    if (!constraint_ || !FrameRotations(builtA_, builtB_, frameA_, frameB_, qa, qb)) return 0;
    // The twist part of the relative rotation: its component about the frame's x axis.
    Quaternion rel = glm::inverse(qb) * qa;
    Quaternion twist = glm::normalize(Quaternion(rel.w, rel.x, 0, 0));
    float deg = 2.0f * std::atan2(twist.x, twist.w) * Rad2Deg;
    if (deg > 180) deg -= 360;
    if (deg < -180) deg += 360;
    return deg;
}

// --- the joints' solver ----------------------------------------------------------------------

namespace {

/// Bullet's solver with warm-started joints. A joint's rows are taken up where they ended only
/// when the joint was solved in the step just before and has the same rows again (a limit that
/// came into play or left changes them); otherwise the joint starts from nothing, as in Bullet.
/// Joints are told apart by a number the solver gives each one the first time it solves it, not
/// by address: a joint rebuilt where the allocator happens to put its predecessor must not take
/// up the old one's impulses in one run and not in another.
class WarmJointSolver final : public btSequentialImpulseConstraintSolver {
public:
    WarmJointSolver() { records_.reserve(kRecords); }

    void prepareSolve(int numBodies, int numManifolds) override {
        btSequentialImpulseConstraintSolver::prepareSolve(numBodies, numManifolds);
        ++step_;
        // Only the last step's impulses are ever taken up: older ones go, and with them those of
        // joints that were removed or fell asleep.
        records_.erase(std::remove_if(records_.begin(), records_.end(),
                                      [this](const Record& r) { return r.solved + 1 != step_; }),
                       records_.end());
    }

    void reset() override {
        btSequentialImpulseConstraintSolver::reset();
        records_.clear();
    }

protected:
    void convertJoints(btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info) override {
        btSequentialImpulseConstraintSolver::convertJoints(constraints, numConstraints, info);
        if (!(info.m_solverMode & SOLVER_USE_WARMSTARTING)) return;
        btConstraintArray& rows = m_tmpSolverNonContactConstraintPool;
        for (int i = 0; i < rows.size();) {
            const int n = RowsOf(i);
            const Record* r = Find(Number(Owner(i)));
            if (r && r->solved + 1 == step_ && r->rows == n && r->limits == Limits(Owner(i))) {
                for (int k = 0; k < n; ++k) {
                    btSolverConstraint& row = rows[i + k];
                    const btScalar impulse = btMax(row.m_lowerLimit, btMin(row.m_upperLimit, r->impulse[k]));
                    row.m_appliedImpulse = impulse;
                    btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
                    btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
                    a.internalApplyImpulse(row.m_contactNormal1 * a.internalGetInvMass(), row.m_angularComponentA, impulse);
                    b.internalApplyImpulse(row.m_contactNormal2 * b.internalGetInvMass(), row.m_angularComponentB, impulse);
                }
            }
            i += n;
        }
    }

    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override {
        btConstraintArray& rows = m_tmpSolverNonContactConstraintPool;
        for (int i = 0; i < rows.size();) {
            const int n = RowsOf(i);
            if (n <= kMaxRows) {
                btTypedConstraint* joint = Owner(i);
                const int number = Number(joint);
                Record* r = Find(number);
                if (!r) r = &*records_.insert(Place(number), Record{number, 0, 0, 0, {}});
                r->solved = step_;
                r->rows = n;
                r->limits = Limits(joint);
                for (int k = 0; k < n; ++k) r->impulse[k] = rows[i + k].m_appliedImpulse;
            }
            i += n;
        }
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
    }

private:
    static constexpr int kMaxRows = 12;       // a six-axis joint makes at most 9
    static constexpr size_t kRecords = 1024;  // a fight's joints with room to spare: no allocation
    struct Record {
        int joint;  // the joint's number
        uint64_t solved;  // the step it was last solved in
        int rows;
        int limits;  // which limits were in play (see Limits)
        btScalar impulse[kMaxRows];
    };

    btTypedConstraint* Owner(int row) const {
        return static_cast<btTypedConstraint*>(m_tmpSolverNonContactConstraintPool[row].m_originalContactPoint);
    }
    /// The joint's number, given the first time it is solved (Bullet makes joints with -1).
    int Number(btTypedConstraint* joint) {
        if (joint->getUserConstraintId() < 0) joint->setUserConstraintId(nextNumber_++);
        return joint->getUserConstraintId();
    }
    /// The rows of one joint lie together, starting at `first`.
    int RowsOf(int first) const {
        const btConstraintArray& rows = m_tmpSolverNonContactConstraintPool;
        int n = 1;
        while (first + n < rows.size() &&
               rows[first + n].m_originalContactPoint == rows[first].m_originalContactPoint)
            ++n;
        return n;
    }
    /// Which side of each limit a six-axis joint is at: the same count of rows can stand for
    /// different limits, whose impulses must not be swapped.
    static int Limits(const btTypedConstraint* c) {
        if (c->getConstraintType() != D6_SPRING_2_CONSTRAINT_TYPE) return 0;
        auto* joint = static_cast<btGeneric6DofSpring2Constraint*>(const_cast<btTypedConstraint*>(c));
        int limits = 0;
        for (int axis = 0; axis < 3; ++axis) {
            limits = limits * 8 + (joint->getRotationalLimitMotor(axis)->m_currentLimit & 7);
            limits = limits * 8 + (joint->getTranslationalLimitMotor()->m_currentLimit[axis] & 7);
        }
        return limits;
    }
    std::vector<Record>::iterator Place(int joint) {
        return std::lower_bound(records_.begin(), records_.end(), joint,
                                [](const Record& r, int j) { return r.joint < j; });
    }
    Record* Find(int joint) {
        auto it = Place(joint);
        return it != records_.end() && it->joint == joint ? &*it : nullptr;
    }

    std::vector<Record> records_;  // by joint number
    uint64_t step_ = 0;
    int nextNumber_ = 0;
};

}  // namespace

std::unique_ptr<btConstraintSolver> MakeJointSolver() { return std::make_unique<WarmJointSolver>(); }

}  // namespace engine
