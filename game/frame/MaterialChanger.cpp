/*
 * Stateless colour arithmetic: one function steps a colour towards another channel by channel, so
 * channels with less to cover arrive first, and the other flattens a colour to grey.
 */
#include "game/frame/MaterialChanger.h"

namespace game {

Color MaterialChanger::MoveTowards(Color origin, Color target, float speed) {
    return {engine::MoveTowards(origin.r, target.r, speed), engine::MoveTowards(origin.g, target.g, speed),
            engine::MoveTowards(origin.b, target.b, speed), engine::MoveTowards(origin.a, target.a, speed)};
}

Color MaterialChanger::ToGrayScale(Color color, float multiplier) {
    float grey = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b * multiplier;
    return {grey, grey, grey, 1.0f};
}

}  // namespace game
