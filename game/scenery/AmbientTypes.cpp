/*
 * Ties the data names of the ambient props to their members, one chain of calls per component
 * type. It only describes the types and creates no props. Some of the fields are overwritten or
 * dropped by their component at start, so a value in the data does not always last into play.
 */
#include "game/scenery/AmbientTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/route/FightWaypoints.h"
#include "game/scenery/BezierTest.h"
#include "game/scenery/Girl.h"
#include "game/scenery/ScalingObject.h"
#include "game/scenery/Wind.h"

namespace game {

void RegisterAmbientPropTypes() {
    Types::Add<Wind>("Wind")
        .Field("_windParticles", &Wind::_windParticles)
        .Field("_startTransform", &Wind::_startTransform);
    Types::Add<ConfettiEffectss>("ConfettiEffectss").Field("_particles", &ConfettiEffectss::_particles);
    // _animator can be named in the data, but Girl::Start replaces it with the Animator on her own
    // object.
    Types::Add<Girl>("Girl")
        .Field("_winFace", &Girl::_winFace)
        .Field("_face", &Girl::_face)
        .Field("_fightPoint", &Girl::_fightPoint)
        .Field("_loced", &Girl::_loced)
        .Field("_animator", &Girl::_animator);
    Types::Add<ScalingElement>("ScalingElement")
        .Field("_startTransform", &ScalingElement::_startTransform)
        .Field("_endTransform", &ScalingElement::_endTransform);
    // The component destroys itself in Start, so these values describe how the prop was made and
    // drive nothing afterwards.
    Types::Add<ScalingObject>("ScalingObject")
        .Field("_startElementPrefab", &ScalingObject::_startElementPrefab)
        .Field("_middlElementPrefab", &ScalingObject::_middlElementPrefab)
        .Field("_endElementPrefab", &ScalingObject::_endElementPrefab)
        .Field("_elementCount", &ScalingObject::_elementCount, Range::Between(0, 10000))
        .Field("_elements", &ScalingObject::_elements)
        .Field("_currentElementsCount", &ScalingObject::_currentElementsCount, Range::Between(0, 10000));
    // _t is limited to the curve's parameter range: 0 puts the object on _p0 and 1 on _p3.
    Types::Add<BezierTest>("BezierTest")
        .Field("_p0", &BezierTest::_p0)
        .Field("_p1", &BezierTest::_p1)
        .Field("_p2", &BezierTest::_p2)
        .Field("_p3", &BezierTest::_p3)
        .Field("_t", &BezierTest::_t, Range::Between(0, 1));
}

}  // namespace game
