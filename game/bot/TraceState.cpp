#include "game/bot/TraceState.h"

#include "engine/core/World.h"
#include "game/enemies/Enemy.h"
#include "game/player/PlayerMovment.h"
#include "game/route/Waypoint.h"

namespace game {
namespace {

// Where an object sits in its scene ("Route/3/Point"): ids of objects depend on what else the
// run made, which a replay does not make alike.
std::string PathOf(const engine::Transform* t) {
    std::string path;
    for (; t; t = t->parent())
        path = t->gameObject()->name() + "/" + std::to_string(t->GetSiblingIndex()) + (path.empty() ? "" : "/") + path;
    return path;
}

}  // namespace

std::string TraceState() {
    std::string out = "wp ";
    if (auto* movment = engine::FindObjectOfType<PlayerMovment>())
        if (Waypoint* wp = movment->CurrentWaypoint().get()) out += PathOf(wp->transform());
    out += "; enemies";
    // Scene order is load order, the same in a run and in its replay.
    for (Enemy* e : engine::FindObjectsOfType<Enemy>(true)) {
        out += ' ';
        out += e->IsAlive() ? 'A' : 'D';
        out += e->IsConnected() ? 'C' : '-';
        out += e->IsThrowd() ? 'T' : '-';
        out += e->IsActivatedHit() ? 'H' : '-';
    }
    return out;
}

}  // namespace game
