/*
 * Gathers the registration calls of the core loader, physics, animation, rendering, UI and audio
 * into one function, with the core's own first.
 */
#include "engine/app/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/core/Loader.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterEngineTypes() {
    SceneLoader::RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterAnimTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
}

}  // namespace engine
