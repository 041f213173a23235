#include "game/frame/Sound.h"

namespace game {

// Until the mixer is wired in, the moments are marked in the code and play nothing.
void PlaySound(Sound, float) {}

}  // namespace game
