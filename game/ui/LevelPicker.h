#pragma once
// The start panel's "replay level N" for a player who has won the campaign: once the stored level
// is beyond the last level scene, any campaign level can be played again. The stored progress
// waits meanwhile, and the win of the replayed level leads back to it.
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/frame/LevelManager.h"

namespace game {
using namespace engine;

/// The picker on the start panel: a label button that plays the chosen level and two arrows
/// that choose it. It hides itself unless the campaign is won.
class LevelPicker : public Component {
public:
    /// True in normal play (no --level) once the level to play next is beyond the last scene.
    static bool CampaignWon(const LevelManager* manager);
    /// The last level that has a scene of its own; 0 when the build list has none.
    static int LastCampaignLevel();

    /// One level down; stays at 1.
    void Previous();
    /// One level up; stays at the last campaign level.
    void Next();
    /// Plays the chosen level; after its win the game goes on with the stored level.
    void Replay();
    /// The level the label offers; the last campaign level until an arrow is tapped.
    int ReplayLevel() const { return _replayLevel; }

    void Start() override;

    Ref<Text> _label;            // "replay level N"
    Ref<CanvasGroup> _previous;  // the lower arrow, faded and deaf at level 1
    Ref<CanvasGroup> _next;      // the upper arrow, faded and deaf at the last level

private:
    void Show();
    int _replayLevel = 0;
};

/// Kept on the level manager's object while a campaign level is replayed: the manager plays it as
/// a launch of that level, which stores nothing, and the replay's win puts normal play back so
/// that the next level is the stored one again.
class LevelReplay : public Component {
public:
    /// Plays `level` on `manager` now (its scene replaces this one at the next frame).
    void Begin(LevelManager* manager, int level);
    /// Whether a replayed level is being played.
    bool Replaying() const { return _replayLevel > 0; }

    void OnWin();
    void OnDestroy() override;

private:
    void Stop();
    int _replayLevel = 0;  // 0: no replay
    int _launchLevel = 0;  // the manager's `_level` before the replay
    int _comeBackTo = 0;   // the stored level the game goes on with after the replay
};

/// Registers the picker with the data loader.
void RegisterLevelPickerTypes();

}  // namespace game
