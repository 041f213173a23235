#include "engine/render/RenderTypes.h"

namespace engine {

void RegisterRenderTypes() {}

}  // namespace engine
