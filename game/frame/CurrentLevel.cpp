/*
 * Turns a level's taps and its win or defeat events into one start report and one finish report,
 * and schedules the reload or the next level. The first click raises StartLevelEvent, which comes
 * back to OnStartLevel and from there reaches the sender; wins and defeats arrive through
 * LevelHandlers in the same way. Nothing is heard before CorStart has subscribed, and nothing is
 * reported before it has made the sender. Restart and NextLevel wait in coroutines before they
 * load a scene.
 */
#include "game/frame/CurrentLevel.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/RunState.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/services/Publisher.h"
#include "game/frame/Handlers.h"
#include "game/frame/LevelManager.h"

namespace game {

namespace {
std::string LevelIdText(int levelId) { return "level_" + std::to_string(levelId); }

// The shortest decimal that reads back as the same float: 12.9 rather than 12.899999618530273
// (seven significant digits, as a stream of precision 7 writes it).
std::array<char, 32> Decimal(float seconds) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.7g", static_cast<double>(seconds));
    return text;
}
}  // namespace

const char* LogName(LevelResult result) {
    switch (result) {
        case LevelResult::Win:
            return "win";
        case LevelResult::Lose:
            return "lose";
        case LevelResult::ManualRestart:
            return "manual_restart";
    }
    // Only a value cast from outside the enumerators gets here; a new enumerator without a case
    // would also log as "unknown".
    return "unknown";
}

// --- LevelResultSender ---------------------------------------------------------------------

LevelResultSender::LevelResultSender(bool debug) : _debug(debug) {
    // Read once, so the start and finish reports carry the same number even after SaveProgress has
    // advanced the manager.
    _levelId = LevelManager::Instance ? LevelManager::Instance->CurrentLevel() : 0;
}

void LevelResultSender::SendStartLevel() {
    if (_levelStarted) {
        Log::Error("Level alredy started!");
        return;
    }
    _levelStarted = true;
    _startTime = Time::realtimeSinceStartup();
    if (Publisher* publisher = Publisher::Instance()) publisher->LevelStart(LevelIdText(_levelId), true, "", "");
    Log::Info("Level start: " + std::to_string(_levelId));
}

void LevelResultSender::SendFinishLevel(LevelResult result) {
    // The first result stands: a defeat that follows a win is logged as an error and not
    // published.
    if (_isFinishd) {
        Log::Error("Level alredy finishd!");
        return;
    }
    // No return here: the finish is still reported, and its play time then counts from program
    // startup.
    if (!_levelStarted) Log::Error("Level not started!");
    _isFinishd = true;
    float playTime = Time::realtimeSinceStartup() - _startTime;
    // Written into a buffer on the stack: the line comes in play, where the frame allocates nothing.
    char line[96];
    // The longest line is about 70 characters, so 96 hold it. The temporary array from Decimal
    // lives until the end of this statement, which keeps its data() valid for the call.
    std::snprintf(line, sizeof line, "Level end: %d Result: %s Playtime: %s", _levelId, LogName(result),
                  Decimal(playTime).data());
    Log::Info(line);
    // The publisher gets whole seconds, cut and not rounded: 12.9 in the log is 12 here.
    if (Publisher* publisher = Publisher::Instance())
        publisher->LevelFinished(LevelIdText(_levelId), static_cast<int>(result),
                                 static_cast<int>(std::trunc(playTime)), "", "", "");
}

// --- CurrentLevel --------------------------------------------------------------------------

void CurrentLevel::Start() { StartCoroutine(CorStart()); }

// Mirrors the subscriptions in CorStart; a handler added there needs its line here, because the
// static events outlive this object.
void CurrentLevel::OnDestroy() {
    LevelHandlers::WinLevelEvent.Unsubscribe(this, &CurrentLevel::OnWin);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &CurrentLevel::OnDefeat);
    LevelHandlers::StartLevelEvent.Unsubscribe(this, &CurrentLevel::OnStartLevel);
    InputHandlers::ClickEvent.Unsubscribe(this, &CurrentLevel::OnClick);
}

Routine CurrentLevel::CorStart() {
    // Subscribing only at the end of the first frame keeps a tap of that frame from starting the level.
    co_await EndOfFrame{};
    LevelHandlers::StartLevelEvent.Subscribe(this, &CurrentLevel::OnStartLevel);
    InputHandlers::ClickEvent.Subscribe(this, &CurrentLevel::OnClick);
    LevelManager::Instance = FindObjectOfType<LevelManager>();
    LevelHandlers::WinLevelEvent.Subscribe(this, &CurrentLevel::OnWin);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &CurrentLevel::OnDefeat);
    // One frame of grace for a manager that sets Instance in its own Awake. The search is not
    // repeated: if there is still none, the sender takes id 0 and the run state gets "level_0".
    if (!LevelManager::Instance) co_await NextFrame{};
    // Made after the wait, because the constructor reads the level id from the manager. Until then
    // the handlers subscribed above find a null sender and report nothing.
    _levelResultSender = std::make_unique<LevelResultSender>(true);
    RunState::LevelId(LevelIdText(_levelResultSender->LevelId()));
}

void CurrentLevel::OnClick(Vector3) {
    if (_isStarted) return;
    LevelHandlers::StartLevel();
    _isStarted = true;
}

void CurrentLevel::OnStartLevel() {
    // StartLevelEvent can be raised by others than OnClick, so this needs its own guard besides
    // _isStarted.
    if (_levelStarted) {
        Log::Error("Level alredy started!");
        return;
    }
    _levelStarted = true;
    if (LevelManager::Instance && _levelResultSender) _levelResultSender->SendStartLevel();
}

void CurrentLevel::OnWin() {
    if (LevelManager::Instance && _levelResultSender) _levelResultSender->SendFinishLevel(LevelResult::Win);
}

void CurrentLevel::OnDefeat() {
    if (LevelManager::Instance && _levelResultSender) _levelResultSender->SendFinishLevel(LevelResult::Lose);
}

void CurrentLevel::Restart() {
    StartCoroutine(CorRestart(_restartDelay));
    // Reported at the call, not after the delay. The IsFinishd check lets a restart after a win or
    // defeat pass without the double-finish error.
    if (LevelManager::Instance && _levelResultSender && !_levelResultSender->IsFinishd())
        _levelResultSender->SendFinishLevel(LevelResult::ManualRestart);
}

void CurrentLevel::NextLevel() { StartCoroutine(CorNextLevel(_restartDelay)); }

Routine CurrentLevel::CorRestart(float delay) {
    co_await WaitForSecondsRealtime{delay};
    // Progress is not advanced on this path, so the manager selects the level just played.
    if (LevelManager::Instance) {
        LevelManager::Instance->LoadLevel();
    } else {
        LevelHandlers::Restart();
    }
}

Routine CurrentLevel::CorNextLevel(float delay) {
    // Game time: a delay of 2 at time scale 0.5 lasts 4 real seconds, while CorRestart would wait
    // 2.
    co_await WaitForSeconds{delay};
    if (!LevelManager::Instance) {
        // Restart waits the delay again, this time in real seconds, before it reloads the active
        // scene.
        Restart();
        co_return;
    }
    // Must come before LoadLevel, which reads the level number at once: after level 5 this makes
    // it 6, and in the reverse order 5 would load again.
    LevelManager::Instance->SaveProgress();
    LevelManager::Instance->LoadLevel();
}

}  // namespace game
