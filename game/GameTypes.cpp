#include "game/GameTypes.h"

namespace game {

void RegisterGameTypes() {
}

}  // namespace game
