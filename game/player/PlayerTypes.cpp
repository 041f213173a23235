/*
 * Ties the names of the player's components, and of their fields and callable methods, to the C++
 * members behind them, so that the data loader can find each by its string. One function makes all
 * the entries, one chain per type, and keeps no state of its own. Numeric fields also carry the
 * range of values they accept.
 */
#include "game/player/PlayerTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/grapple/Hook.h"
#include "game/player/CameraController.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/player/PlayerMovment.h"
#include "game/ragdoll/RagdollController.h"
#include "game/route/Waypoint.h"

namespace game {

// The compiler checks the member pointers but not the strings: renaming a member breaks the build
// here, while a changed string compiles and no longer matches data that uses the old name.
void RegisterPlayerTypes() {
    // `Kill` is reachable by name as well as from code: MoveController calls it when an aim
    // outlasts its time.
    Types::Add<Player>("Player")
        .Field("_rotateOnStart", &Player::_rotateOnStart)
        .Field("_ragdollController", &Player::_ragdollController)
        .Field("_body", &Player::_body)
        .Field("_hand", &Player::_hand)
        .Field("_playerAim", &Player::_playerAim)
        .Field("_playerMovment", &Player::_playerMovment)
        .Field("_alive", &Player::_alive)
        .Method("Kill", &Player::Kill);
    Types::Add<General>("General").Field("_player", &General::_player);

    // `_attractSpeedDivider` uses Above, not Between, because the pull speed is divided by it and
    // zero must stay out. That speed grows with distance, hence the wider limit on
    // `_currentAttractSpeed`: with `_attractSpeed` 10 and divider 15, a distance of 30 gives 20.
    // `_playerAim` and `_jumpController` are looked up again at start, which replaces loaded
    // values.
    Types::Add<PlayerMovment>("PlayerMovment")
        .Field("_currentWayPoint", &PlayerMovment::_currentWayPoint)
        .Field("_jumpForce", &PlayerMovment::_jumpForce, Range::Between(0, 1000))
        .Field("_velocity", &PlayerMovment::_velocity, Range::Between(0, 1000))
        .Field("_speedForce", &PlayerMovment::_speedForce, Range::Between(0, 1000))
        .Field("_distanceToStartJump", &PlayerMovment::_distanceToStartJump, Range::Between(0, 1e4))
        .Field("_lerpSpeed", &PlayerMovment::_lerpSpeed, Range::Between(0, 1000))
        .Field("_walkSpeed", &PlayerMovment::_walkSpeed, Range::Between(0, 1000))
        .Field("_flySpeed", &PlayerMovment::_flySpeed, Range::Between(0, 1000))
        .Field("_attractSpeed", &PlayerMovment::_attractSpeed, Range::Between(0, 1000))
        .Field("_attractSpeedDivider", &PlayerMovment::_attractSpeedDivider, Range::Above(0, 1000))
        .Field("_playerAim", &PlayerMovment::_playerAim)
        .Field("_jumpController", &PlayerMovment::_jumpController)
        .Field("_currentAttractSpeed", &PlayerMovment::_currentAttractSpeed, Range::Between(0, 1e6))
        .Field("_fly", &PlayerMovment::_fly)
        .Field("_move", &PlayerMovment::_move)
        .Field("_jumpNextPoint", &PlayerMovment::_jumpNextPoint)
        .Field("_inFight", &PlayerMovment::_inFight)
        .Method("Jump", &PlayerMovment::Jump);
    // The arc has no tuning fields here; PlayerMovment passes its own `_jumpForce`, `_speedForce`
    // and `_velocity` to each jump.
    Types::Add<MoveController>("MoveController").Field("_playerAim", &MoveController::_playerAim);

    // `_aimPoint` may be negative, unlike the speeds and distances above.
    Types::Add<PlayerAim>("PlayerAim")
        .Field("_grapple", &PlayerAim::_grapple)
        .Field("_playerMovment", &PlayerAim::_playerMovment)
        .Field("_rotationController", &PlayerAim::_rotationController)
        .Field("_currentWaypoint", &PlayerAim::_currentWaypoint)
        .Field("_nextWaypoint", &PlayerAim::_nextWaypoint)
        .Field("_aimPoint", &PlayerAim::_aimPoint, Range::Between(-1e6, 1e6))
        .Field("_aim", &PlayerAim::_aim);
    Types::Add<RotationController>("RotationController");

    Types::Add<CameraController>("CameraController")
        .Field("_defeatTransform", &CameraController::_defeatTransform)
        .Field("_player", &CameraController::_player)
        .Field("_defaultTransform", &CameraController::_defaultTransform)
        .Field("_currentTransform", &CameraController::_currentTransform)
        .Field("_isDefeet", &CameraController::_isDefeet)
        .Field("_animator", &CameraController::_animator);
    Types::Add<HandAnimator>("HandAnimator")
        .Field("_animator", &HandAnimator::_animator)
        .Field("_playerMovment", &HandAnimator::_playerMovment)
        .Field("_hook", &HandAnimator::_hook);
}

}  // namespace game
