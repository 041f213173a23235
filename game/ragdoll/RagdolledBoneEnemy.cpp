// The enemy's side of a ragdoll bone: what the bone asks of the enemy that owns it. The Enemy class
// arrives with the enemies; until then no enemy can be given to a bone, every bone behaves as one
// of the player's body, and these answers are never asked (each guard in RagdolledBone.cpp tests
// `_enemy` first). The enemies replace each body with the call named beside it.
#include "game/ragdoll/RagdolledBone.h"

namespace game {

void RagdolledBone::SetEnemy(class Enemy* /*enemy*/) {}                            // _enemy = enemy
Component* RagdolledBone::EnemyObject() const { return nullptr; }                  // _enemy.get()
IInHandObject* RagdolledBone::EnemyInHand() const { return nullptr; }              // _enemy.get()
ShootAction RagdolledBone::EnemyClickAction() const { return ShootAction::None; }  // GetClickAction()
void RagdolledBone::EnemyConnectAssign() const {}                                  // ConnectAssign()
bool RagdolledBone::EnemyIsAlive() const { return false; }                         // IsAlive()
bool RagdolledBone::EnemyIsHitable() const { return false; }                       // IsHitable()
bool RagdolledBone::EnemyIsConnected() const { return false; }                     // IsConnected()
bool RagdolledBone::EnemyIsThrowd() const { return false; }                        // IsThrowd()
bool RagdolledBone::EnemyIsActivatedHit() const { return false; }                  // IsActivatedHit()

}  // namespace game
