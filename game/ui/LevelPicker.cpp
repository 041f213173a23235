#include "game/ui/LevelPicker.h"

#include <algorithm>
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"

namespace game {

namespace {
// How far an arrow fades when it can go no further: still seen, plainly not for tapping.
constexpr float kSpentArrowAlpha = 0.3f;
}  // namespace

// --- LevelPicker -----------------------------------------------------------------------------

int LevelPicker::LastCampaignLevel() { return std::max(0, SceneManager::sceneCountInBuildSettings() - 1); }

bool LevelPicker::CampaignWon(const LevelManager* manager) {
    // A launch with --level plays what it was told to and stores nothing: no picker there, nor
    // in a replay, which the manager plays the same way.
    if (!manager || manager->IsTestLaunch()) return false;
    int last = LastCampaignLevel();
    return last >= 1 && manager->CurrentLevel() > last;
}

void LevelPicker::Start() {
    if (!CampaignWon(FindObjectOfType<LevelManager>())) {
        gameObject()->SetActive(false);
        return;
    }
    _replayLevel = LastCampaignLevel();
    Show();
}

void LevelPicker::Previous() {
    if (_replayLevel <= 1) return;
    --_replayLevel;
    Show();
}

void LevelPicker::Next() {
    if (_replayLevel >= LastCampaignLevel()) return;
    ++_replayLevel;
    Show();
}

void LevelPicker::Replay() {
    LevelManager* manager = FindObjectOfType<LevelManager>();
    // Bound in data, so it may be reached where the picker never showed: a tap there plays nothing.
    if (!CampaignWon(manager) || _replayLevel < 1 || _replayLevel > LastCampaignLevel()) return;
    LevelReplay* replay = manager->gameObject()->GetComponent<LevelReplay>();
    if (!replay) replay = manager->gameObject()->AddComponent<LevelReplay>();
    replay->Begin(manager, _replayLevel);
}

void LevelPicker::Show() {
    if (_label) _label->text("replay level " + std::to_string(_replayLevel));
    auto arrow = [](CanvasGroup* group, bool usable) {
        if (!group) return;
        group->alpha = usable ? 1.0f : kSpentArrowAlpha;
        group->interactable = usable;  // a tap on a spent arrow does nothing, nor starts the level
    };
    arrow(_previous.get(), _replayLevel > 1);
    arrow(_next.get(), _replayLevel < LastCampaignLevel());
}

// --- LevelReplay -----------------------------------------------------------------------------

void LevelReplay::Begin(LevelManager* manager, int level) {
    if (!Replaying()) {
        _launchLevel = manager->_level;
        _comeBackTo = manager->_currentLevel;
        LevelHandlers::WinLevelEvent.Subscribe(this, &LevelReplay::OnWin);
    }
    _replayLevel = level;
    // A launch of one level: it is what the manager plays, restarts after a defeat and reports,
    // and it leaves the stored progress alone.
    manager->_level = level;
    manager->_currentTestLevel = level;
    manager->LoadLevel();
}

void LevelReplay::OnWin() {
    LevelManager* manager = GetComponent<LevelManager>();
    if (!manager || manager->_level != _replayLevel) {
        Stop();
        return;
    }
    // The win's next level adds one to the level number before it loads: one below the stored
    // level makes it load the stored level itself, and store the same number again.
    manager->_level = _launchLevel;
    manager->_currentLevel = _comeBackTo - 1;
    Stop();
}

void LevelReplay::Stop() {
    if (Replaying()) LevelHandlers::WinLevelEvent.Unsubscribe(this, &LevelReplay::OnWin);
    _replayLevel = 0;
}

void LevelReplay::OnDestroy() { Stop(); }

void RegisterLevelPickerTypes() {
    Types::Add<LevelPicker>("LevelPicker")
        .Field("_label", &LevelPicker::_label)
        .Field("_previous", &LevelPicker::_previous)
        .Field("_next", &LevelPicker::_next)
        .Method("Previous", &LevelPicker::Previous)
        .Method("Next", &LevelPicker::Next)
        .Method("Replay", &LevelPicker::Replay);
}

}  // namespace game
