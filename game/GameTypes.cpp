/*
 * Gathers the registration functions of the game's separate modules behind a single call, so that
 * a caller needs none of their headers. Control runs straight down the list, and nothing is handed
 * from one function to the next here. A module with its own registration function joins by adding
 * its header above and its call below; the include alone makes no call.
 */
#include "game/GameTypes.h"

#include "engine/core/Registry.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyTypeControll.h"
#include "game/enemies/StaffController.h"
#include "game/enemies/EnemyVariants.h"
#include "game/frame/EffectsManager.h"
#include "game/frame/FrameTypes.h"
#include "game/frame/GameInitializer.h"
#include "game/frame/Pool.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/grapple/IHit.h"
#include "game/player/PlayerFightController.h"
#include "game/player/PlayerTypes.h"
#include "game/ragdoll/RagdollTypes.h"
#include "game/route/FightWaypoints.h"
#include "game/route/RouteTypes.h"
#include "game/scenery/AmbientTypes.h"
#include "game/scenery/Traffic.h"
#include "game/ui/FightTutorial.h"
#include "game/ui/LevelPicker.h"
#include "game/ui/SoundToggle.h"
#include "game/ui/UiGameTypes.h"
#include "game/ui/WinPanel.h"
#include "game/weapons/HitObject.h"
#include "game/weapons/WeaponsManager.h"

namespace game {

// No flag remembers an earlier call: a second one runs the whole list again, so each function
// added here must itself bear being repeated.
void RegisterGameTypes() {
    RegisterHitContractTypes();
    RegisterPoolTypes();
    RegisterEffectTypes();
    RegisterRagdollTypes();
    RegisterFrameTypes();
    RegisterRouteTypes();
    RegisterEnemyLookTypes();
    RegisterEnemyTypes();
    RegisterEnemyPropTypes();
    RegisterEnemyVariantTypes();
    RegisterGameInitializerType();
    RegisterUiGameTypes();
    RegisterWinPanelTypes();
    RegisterFightTutorialTypes();
    RegisterGrappleTypes();
    RegisterPlayerTypes();
    RegisterHandTypes();
    RegisterFightControlTypes();
    RegisterWeaponTypes();
    RegisterFightWaypointTypes();
    RegisterAmbientPropTypes();
    RegisterSoundTypes();
    RegisterLevelPickerTypes();
    RegisterHitObjectTypes();
    RegisterTrafficTypes();
}

}  // namespace game
