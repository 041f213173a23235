#include "engine/app/ScreenPoint.h"

namespace engine {

bool ScreenPointOf(const GameObject*, Vector2&) {
    // Needs the camera and the interface rectangles; filled in when they exist.
    return false;
}

}  // namespace engine
