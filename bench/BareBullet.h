#pragma once
// Copies of our world's Bullet pieces for the bare-Bullet side of a benchmark: the same shapes and
// joints, settings and all, so that the two worlds do the same work.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace bench {

/// Which of a six-axis joint's own stop and motor settings it uses instead of the solver's (kept
/// where only the joint itself can read them).
struct JointFlags : btGeneric6DofSpring2Constraint {
    using btGeneric6DofSpring2Constraint::m_flags;
};

/// The same shape, or a compound of its own made of the same parts where it is one; `store` owns
/// the compounds made. The parts go in as our adapter puts them in, at the origin first and then
/// moved into place, so that the compound's tree of parts (which orders its contacts) is the same.
inline btCollisionShape* ShapeLike(btCollisionShape* shape, std::vector<std::unique_ptr<btCollisionShape>>& store) {
    if (!shape->isCompound()) return shape;
    auto* src = static_cast<btCompoundShape*>(shape);
    auto compound = std::make_unique<btCompoundShape>();
    for (int i = 0; i < src->getNumChildShapes(); ++i)
        compound->addChildShape(btTransform::getIdentity(), src->getChildShape(i));
    for (int i = 0; i < src->getNumChildShapes(); ++i)
        compound->updateChildTransform(i, src->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    store.push_back(std::move(compound));
    return store.back().get();
}

/// A joint between `a` and `b` (the copies of `c`'s bodies) with the limits, springs, damping,
/// stop settings and solver overrides of every axis of `c`.
inline std::unique_ptr<btGeneric6DofSpring2Constraint> JointLike(btGeneric6DofSpring2Constraint& c, btRigidBody& a,
                                                                 btRigidBody& b) {
    auto copy = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, c.getFrameOffsetA(), c.getFrameOffsetB(),
                                                                 c.getRotationOrder());
    for (int axis = 0; axis < 3; ++axis) *copy->getRotationalLimitMotor(axis) = *c.getRotationalLimitMotor(axis);
    *copy->getTranslationalLimitMotor() = *c.getTranslationalLimitMotor();
    (*copy).*(&JointFlags::m_flags) = c.*(&JointFlags::m_flags);
    copy->setOverrideNumSolverIterations(c.getOverrideNumSolverIterations());
    copy->setBreakingImpulseThreshold(c.getBreakingImpulseThreshold());
    copy->setEnabled(c.isEnabled());
    return copy;
}

/// Our adapter's drag rule, applied to an awake body before each step: each velocity scaled by
/// 1 / (1 + drag * dt), a drag of 0 leaving it untouched.
inline void ApplyDrag(btRigidBody& body, float linear, float angular, float dt) {
    if (!body.isActive()) return;
    if (linear > 0) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + linear * dt)));
    if (angular > 0) body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + angular * dt)));
}

}  // namespace bench
