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

/// A shape of its own with the same size as `shape` (a box, sphere or capsule, size and margin
/// bit for bit), so that the copy can follow resizes our adapter makes in place; null for any
/// other kind, which holds no size that changes and is shared.
inline std::unique_ptr<btConvexInternalShape> ConvexLike(const btCollisionShape* shape) {
    std::unique_ptr<btConvexInternalShape> copy;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            copy = std::make_unique<btBoxShape>(btVector3(1, 1, 1));
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            copy = std::make_unique<btSphereShape>(1);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            int axis = static_cast<const btCapsuleShape*>(shape)->getUpAxis();
            if (axis == 0)
                copy = std::make_unique<btCapsuleShapeX>(1, 1);
            else if (axis == 2)
                copy = std::make_unique<btCapsuleShapeZ>(1, 1);
            else
                copy = std::make_unique<btCapsuleShape>(1, 1);
            break;
        }
        default:
            return nullptr;
    }
    auto* src = static_cast<const btConvexInternalShape*>(shape);
    copy->setLocalScaling(src->getLocalScaling());
    copy->setImplicitShapeDimensions(src->getImplicitShapeDimensions());
    // The stored margin itself: the shapes' own setMargin and getMargin read or adjust the size.
    copy->btConvexInternalShape::setMargin(src->btConvexInternalShape::getMargin());
    return copy;
}

/// Where a shape of ours that may be resized in place sits in the copy: the shape itself, or one
/// part of a compound.
struct ShapePart {
    const btConvexInternalShape* ours;
    btConvexInternalShape* copy;
    const btCompoundShape* ourCompound = nullptr;  // with the part's index, when it is a part of one
    btCompoundShape* compound = nullptr;
    int child = -1;
};

/// The same shape made of shapes of the copy's own (see ConvexLike); `store` owns what is made and
/// `parts` learns where each resizable shape went. The parts of a compound go in as our adapter
/// puts them in, at the origin first and then moved into place, so that the compound's tree of
/// parts (which orders its contacts) is the same.
inline btCollisionShape* ShapeLike(btCollisionShape* shape, std::vector<std::unique_ptr<btCollisionShape>>& store,
                                   std::vector<ShapePart>& parts) {
    auto own = [&](btCollisionShape* s) -> btCollisionShape* {
        std::unique_ptr<btConvexInternalShape> copy = ConvexLike(s);
        if (!copy) return s;
        btConvexInternalShape* made = copy.get();
        store.push_back(std::move(copy));
        parts.push_back({static_cast<const btConvexInternalShape*>(s), made});
        return made;
    };
    if (!shape->isCompound()) return own(shape);
    auto* src = static_cast<btCompoundShape*>(shape);
    auto compound = std::make_unique<btCompoundShape>();
    for (int i = 0; i < src->getNumChildShapes(); ++i) {
        const size_t before = parts.size();
        compound->addChildShape(btTransform::getIdentity(), own(src->getChildShape(i)));
        if (parts.size() > before) {
            parts.back().ourCompound = src;
            parts.back().compound = compound.get();
            parts.back().child = i;
        }
    }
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
