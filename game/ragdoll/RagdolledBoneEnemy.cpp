// The enemy's side of a ragdoll bone: what the bone asks of the enemy that owns it. The only part
// of the ragdoll that knows the Enemy class. The callers in RagdolledBone.cpp test `_enemy` first;
// the answers check it again, so a bone asked after its enemy is gone gets a safe default.
#include "game/enemies/Enemy.h"
#include "game/ragdoll/RagdolledBone.h"

namespace game {

void RagdolledBone::SetEnemy(class Enemy* enemy) { _enemy = enemy; }
Component* RagdolledBone::EnemyObject() const { return _enemy.get(); }
IInHandObject* RagdolledBone::EnemyInHand() const { return _enemy.get(); }
ShootAction RagdolledBone::EnemyClickAction() const { return _enemy ? _enemy->GetClickAction() : ShootAction::None; }
void RagdolledBone::EnemyConnectAssign() const {
    if (_enemy) _enemy->ConnectAssign();
}
bool RagdolledBone::EnemyIsAlive() const { return _enemy && _enemy->IsAlive(); }
bool RagdolledBone::EnemyIsHitable() const { return _enemy && _enemy->IsHitable(); }
bool RagdolledBone::EnemyIsConnected() const { return _enemy && _enemy->IsConnected(); }
bool RagdolledBone::EnemyIsThrowd() const { return _enemy && _enemy->IsThrowd(); }
bool RagdolledBone::EnemyIsActivatedHit() const { return _enemy && _enemy->IsActivatedHit(); }

}  // namespace game
