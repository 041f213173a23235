#include "game/GameTypes.h"

#include "engine/core/Registry.h"
#include "game/frame/FrameTypes.h"
#include "game/player/Player.h"
#include "game/route/RouteTypes.h"

namespace game {

void RegisterGameTypes() {
    RegisterFrameTypes();
    RegisterRouteTypes();
    Types::Add<Player>("Player");
}

}  // namespace game
