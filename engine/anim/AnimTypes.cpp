/*
 * Registers the animator components and their editable fields under the names used here, and the
 * loader that turns a .json file into an animator controller.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorDriver.h"
#include "engine/core/Assets.h"
#include "engine/core/Registry.h"

namespace engine {

void RegisterAnimTypes() {
    Types::Add<Animator>("Animator")
        .Field("controller", &Animator::controller_)
        .Field("unscaledTime", &Animator::unscaledTime);
    Types::AddEnum<AnimatorDriver::Kind>("AnimatorParameterKind", {{"bool", AnimatorDriver::Kind::Bool},
                                                                   {"int", AnimatorDriver::Kind::Int},
                                                                   {"float", AnimatorDriver::Kind::Float},
                                                                   {"trigger", AnimatorDriver::Kind::Trigger}});
    // Both times run from 0 to 3600, and the value may be negative, down to minus a million.
    Types::Add<AnimatorDriver>("AnimatorDriver")
        .Field("parameter", &AnimatorDriver::parameter)
        .Field("kind", &AnimatorDriver::kind)
        .Field("value", &AnimatorDriver::value, Range::Between(-1e6, 1e6))
        .Field("repeat", &AnimatorDriver::repeat, Range::Between(0, 3600))
        .Field("delay", &AnimatorDriver::delay, Range::Between(0, 3600));
    // The loader is filed under the controller's type together with the extension. LoadFile gets
    // the error string to fill in, and its result is handed on as a plain Object.
    Assets::RegisterLoader(std::type_index(typeid(AnimatorController)), {".json"},
                           [](const std::string& file, std::string& error) -> Object* {
                               return AnimatorController::LoadFile(file, error);
                           });
}

}  // namespace engine
