/*
 * Follows the four nodes every frame, so moving one or changing the parameter shows at once.
 */
#include "game/scenery/BezierTest.h"

#include "game/frame/Bezier.h"

namespace game {

void BezierTest::Update() {
    if (!_p0 || !_p1 || !_p2 || !_p3) return;
    const Vector3 a = _p0->position(), b = _p1->position(), c = _p2->position(), d = _p3->position();
    transform()->position(Bezier::GetPoint(a, b, c, d, _t));
    const Vector3 along = Bezier::GetFirstDerivative(a, b, c, d, _t);
    // Coinciding nodes can give a zero tangent, which has no direction; the old rotation then
    // stays.
    if (!Equal(along, kZero)) transform()->rotation(LookRotation(along, kUp));
}

}  // namespace game
