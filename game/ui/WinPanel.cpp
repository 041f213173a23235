#include "game/ui/WinPanel.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/enemies/Enemy.h"
#include "game/frame/Handlers.h"

namespace game {

namespace {
constexpr float kCountStep = 0.12f;  // real seconds per step of the count
}  // namespace

// --- KillCounter ---------------------------------------------------------------------------

void KillCounter::Start() { StartCoroutine(CorSubscribe()); }

Routine KillCounter::CorSubscribe() {
    // Every enemy of the level has been made by the end of the first frame; later ones are extras.
    co_await EndOfFrame{};
    for (Enemy* enemy : FindObjectsOfType<Enemy>()) {
        enemy->EnemyDieEvent.Subscribe(this, &KillCounter::OnDieUnit);
        _counted.push_back(enemy);
    }
}

void KillCounter::OnDieUnit(Enemy* /*enemy*/) { ++_killsCount; }

void KillCounter::OnDestroy() {
    // The enemies normally go with the scene; one that outlives the counter must not call it.
    for (const Ref<Enemy>& enemy : _counted)
        if (enemy) enemy->EnemyDieEvent.Unsubscribe(this, &KillCounter::OnDieUnit);
    _counted.clear();
}

// --- WinPanel ------------------------------------------------------------------------------

void WinPanel::Start() {
    LevelHandlers::WinLevelEvent.Subscribe(this, &WinPanel::OnWin);
    _subscribed = true;
    gameObject()->SetActive(false);
}

void WinPanel::OnDestroy() {
    if (!_subscribed) return;
    _subscribed = false;
    LevelHandlers::WinLevelEvent.Unsubscribe(this, &WinPanel::OnWin);
}

void WinPanel::OnWin() {
    gameObject()->SetActive(true);
    StartCoroutine(CorGrowCount());
}

Routine WinPanel::CorGrowCount() {
    KillCounter* counter = FindObjectOfType<KillCounter>();
    if (!counter) Log::Error(gameObject()->name() + ": WinPanel found no KillCounter in the scene; it counts none");
    const int target = counter ? counter->KillsCount() : 0;
    for (int i = 0; i <= target; ++i) {
        if (_textCount) _textCount->text("X" + std::to_string(i));
        co_await WaitForSecondsRealtime{kCountStep};
    }
}

int LevelKills() {
    KillCounter* counter = FindObjectOfType<KillCounter>(true);
    return counter ? counter->KillsCount() : 0;
}

void RegisterWinPanelTypes() {
    Types::Add<KillCounter>("KillCounter").Field("_killsCount", &KillCounter::_killsCount, Range::Between(0, 1000000));
    Types::Add<WinPanel>("WinPanel").Field("_textCount", &WinPanel::_textCount);
}

}  // namespace game
