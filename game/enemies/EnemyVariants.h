#pragma once
// The two kinds of enemy that change how a fight is fought.
//   AttractingEnemy  caught by the hook from afar, it is not carried back: it charges at the player
//                    by itself at 20 units per game second, slowing the game as it comes, and must
//                    be struck by the hand once it is near, before its attack lands
//   EnemyPoint       a stationary target: its attack begins when its fight starts, and the next tap
//                    anywhere on the screen makes the hand strike it
// Both keep Enemy's bone wiring, hits, death and standing up.
#include "game/enemies/Enemy.h"

namespace game {

class AttractingEnemy : public Enemy {
public:
    /// When the hand's blow on it has been triggered.
    Event<> EnemyHitedEvent;

    /// None once dead or struck; otherwise HitHand within `_distanceToGetHit` of the player, and
    /// beyond it ShootGrapple while free, None once caught.
    ShootAction GetClickAction() override;
    /// Does nothing.
    void GetConnect(Transform* connector) override;
    /// The blow, when the player is within `_distanceToGetHit`; a struck enemy only logs "hited".
    void OnCkilck(Vector3 hitPoint, RagdolledBone* bone) override;
    /// None: the hand never takes it.
    InHandAction GetConnectAction() override;
    /// StartHit: the hand gets ready to strike as soon as the hook has caught it.
    HookConnectAction GetHookConnectAction() override;
    /// Refused while ragdolled or once its attack has begun; otherwise it stays where it is, loses
    /// its body collider, charges and raises its connect events.
    bool TryConnectToHook(Hook* hook) override;

    /// Read by the attract tutorial.
    float DistanceToGetHit() const { return _distanceToGetHit; }

    // Attract enemy settings.
    float _attractTimeScale = 0.2f;          // time scale while the charging enemy is close
    float _distanceToStartAttack = 10;       // units from the charge's target where the attack starts
    float _distanceToStartSlowMotion = 10;   // units from the charge's target where the game slows
    float _distanceToGetHit = 7;             // the hand reaches it only nearer to the player than this
    float _attractAnimationKillDelay = 5;    // game s from the start of its attack to the player's death

protected:
    Routine CorMoveAttack();

private:
    /// The hand's blow: time back to normal at once, the blow lands `_killDelay` later.
    void GetHit(Vector3 hitPoint, RagdolledBone* bone);
    /// One step of the charge: straight at `target`, at the charge's speed in game time.
    void ChargeStep(Vector3 target);
    float DistanceToPlayer() const;
};

class EnemyPoint : public Enemy {
public:
    /// Always HitHand.
    ShootAction GetClickAction() override;
    /// A blow at the tapped point, until the level is lost.
    void OnCkilck(Vector3 hitPoint, RagdolledBone* bone) override;
    /// Its attack starts at once, without an approach; from then on any tap strikes it.
    void Activate() override;
    void OnDestroy() override;

    /// Handler of the tap channel: the first tap anywhere strikes `_boneToKill` at `_hitTransorm`.
    void OnPanelClick(Vector3 mousePos);
    /// Handler of the level's defeat: taps are ignored from then on.
    void OnDefeat();

    Ref<RagdolledBone> _boneToKill;  // the bone the blow lands on when the player taps elsewhere
    Ref<Transform> _hitTransorm;     // where that blow's effect shows
    bool _hited = false;             // the level has been lost
};

/// Registers AttractingEnemy and EnemyPoint with the data loader (after Enemy).
void RegisterEnemyVariantTypes();

}  // namespace game
