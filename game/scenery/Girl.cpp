/*
 * Listens for waypoint ends from start to destruction and frees the hostage when the ended
 * waypoint is her own fight point.
 */
#include "game/scenery/Girl.h"

#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "game/frame/Handlers.h"
#include "game/route/FightWaypoints.h"

namespace game {

void Girl::Start() {
    WayHandlers::EndWaypointEvent.Subscribe(this, &Girl::OnEndWaypoint);
    _animator = GetComponent<Animator>();
    if (Transform* parent = transform()->parent()) {
        Vector3 look = parent->position();
        look.y = transform()->position().y;  // turned horizontally only
        // With the parent straight above or below, the levelled target is her own position and
        // gives no direction, so she keeps her rotation.
        if (!Equal(look, transform()->position())) transform()->LookAt(look);
    }
}

void Girl::OnEndWaypoint(Waypoint* waypoint) {
    if (waypoint && _fightPoint && waypoint == static_cast<Waypoint*>(_fightPoint.get())) Unlock();
}

void Girl::Unlock() {
    if (_face) _face->sharedMaterial(_winFace.get());
    if (_animator) _animator->SetBool("Locked", false);
    _loced = false;
}

void Girl::OnDestroy() { WayHandlers::EndWaypointEvent.Unsubscribe(this, &Girl::OnEndWaypoint); }

}  // namespace game
