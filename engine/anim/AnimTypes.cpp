#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"

namespace engine {

void RegisterAnimTypes() {
    Types::Add<Animator>("Animator")
        .Field("controller", &Animator::controller_)
        .Field("unscaledTime", &Animator::unscaledTime);
    Assets::RegisterLoader(std::type_index(typeid(AnimatorController)), {".json"},
                           [](const std::string& file, std::string& error) -> Object* {
                               return AnimatorController::LoadFile(file, error);
                           });
}

}  // namespace engine
