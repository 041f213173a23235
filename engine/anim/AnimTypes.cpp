#include "engine/anim/AnimTypes.h"

namespace engine {

void RegisterAnimTypes() {}

}  // namespace engine
