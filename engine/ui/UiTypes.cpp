#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterUiTypes() {}

}  // namespace engine
