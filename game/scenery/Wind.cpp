/*
 * Moves the level's wind with the player and switches its particles and the confetti by events.
 * Wind reacts to waypoint and level-end channels, while its per-frame update copies the position
 * of an anchor left under its old parent. ConfettiEffectss waits for the win alone. Both subscribe
 * in Start and must leave the same channels in OnDestroy.
 */
#include "game/scenery/Wind.h"

#include "engine/render/ParticleSystem.h"
#include "game/frame/Handlers.h"
#include "game/route/Waypoint.h"

namespace game {

// --- Wind ----------------------------------------------------------------------------------

void Wind::Start() {
    WayHandlers::StartWaypoinEvent.Subscribe(this, &Wind::OnStartWay);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &Wind::OnDefeat);
    LevelHandlers::WinLevelEvent.Subscribe(this, &Wind::OnDefeat);
    // The anchor rides with the parent; the wind itself leaves it, so it never turns with it.
    Transform* parent = transform()->parent();
    GameObject* anchor = GameObject::Create("WindsTransforms");
    // The anchor takes the wind's position before either is reparented, so Update has the original
    // spot beside the player to follow.
    anchor->transform()->position(transform()->position());
    anchor->transform()->SetParent(parent, true);
    transform()->SetParent(nullptr, true);
    _startTransform = anchor->transform();
}

void Wind::Update() {
    // Only the position is copied, never the rotation. Until Start has made the anchor, the wind
    // stays put.
    if (_startTransform) transform()->position(_startTransform->position());
}

void Wind::SetParticlesState(bool value) {
    for (const Ref<ParticleSystem>& particles : _windParticles) {
        if (!particles) continue;
        particles->looping = value;
        if (value) particles->Play();
    }
}

void Wind::OnStartWay(Waypoint* waypoint) {
    if (!waypoint) return;
    switch (waypoint->Type()) {
        case Waypoint::WaypointType::ShootPoint:
        case Waypoint::WaypointType::AttractPoint: SetParticlesState(true); break;
        case Waypoint::WaypointType::WalkPoiint:
        case Waypoint::WaypointType::FightPoint: SetParticlesState(false); break;
        case Waypoint::WaypointType::AttractEnemyPoint: break;
    }
}

// Deactivates without destroying, so the subscriptions last until OnDestroy.
void Wind::OnDefeat() { gameObject()->SetActive(false); }

void Wind::OnDestroy() {
    WayHandlers::StartWaypoinEvent.Unsubscribe(this, &Wind::OnStartWay);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &Wind::OnDefeat);
    // OnDefeat was put on two channels and has to come off both.
    LevelHandlers::WinLevelEvent.Unsubscribe(this, &Wind::OnDefeat);
}

// --- ConfettiEffectss ----------------------------------------------------------------------

void ConfettiEffectss::Start() {
    LevelHandlers::WinLevelEvent.Subscribe(this, &ConfettiEffectss::OnWin);
    SetParticlesState(false);
}

// Unlike the wind's, switching off here deactivates the objects, so confetti under way vanishes at
// once. Activation comes before Play.
void ConfettiEffectss::SetParticlesState(bool value) {
    for (const Ref<ParticleSystem>& particles : _particles) {
        if (!particles) continue;
        particles->gameObject()->SetActive(value);
        if (value) particles->Play();
    }
}

void ConfettiEffectss::OnWin() { SetParticlesState(true); }

void ConfettiEffectss::OnDestroy() { LevelHandlers::WinLevelEvent.Unsubscribe(this, &ConfettiEffectss::OnWin); }

}  // namespace game
