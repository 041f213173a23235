#pragma once
// The win screen's count of the enemies killed in the level.
//   KillCounter  counts the deaths of the enemies present at the end of its first frame
//   WinPanel     on a win, counts up "X0", "X1", ... to the kills, one step per 0.12 real s
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace game {
using namespace engine;

class Enemy;

class KillCounter : public Component {
public:
    /// Enemies that died so far in this level (only those present at the end of the first frame).
    int KillsCount() const { return _killsCount; }
    /// Handler of each counted enemy's EnemyDieEvent.
    void OnDieUnit(Enemy* enemy);

    void Start() override;
    void OnDestroy() override;

    int _killsCount = 0;

private:
    Routine CorSubscribe();
    std::vector<Ref<Enemy>> _counted;  // what it listens to, so that it can stop listening
};

class WinPanel : public Component {
public:
    /// Handler of the level's win: shows the panel and starts the count.
    void OnWin();

    void Start() override;
    void OnDestroy() override;

    Ref<Text> _textCount;  // shows "X" and the number

private:
    /// Real time: the count runs on while the game is slowed or stopped.
    Routine CorGrowCount();
    bool _subscribed = false;
};

/// The kills of the loaded level's KillCounter, 0 where there is none (read for the run report).
int LevelKills();

/// Registers KillCounter and WinPanel with the data loader.
void RegisterWinPanelTypes();

}  // namespace game
