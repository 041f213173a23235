#pragma once
// One level from its first tap to the next level: the start and finish reports, restart and
// next level.
#include <memory>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

/// Codes of the level-finished report.
enum class LevelResult { Win = 0, Lose = 1, ManualRestart = 2 };
/// "win", "lose", "manual_restart".
const char* LogName(LevelResult result);

/// A level's reporter: its id, its start time, the log lines and the publisher's two reports.
class LevelResultSender {
public:
    /// Takes the level id from the living level manager, 0 without one.
    explicit LevelResultSender(bool debug);

    /// Once per level; a second call logs "Level alredy started!".
    void SendStartLevel();
    /// Once per level; a second call logs "Level alredy finishd!". Before a start it logs
    /// "Level not started!" and goes on with the start time 0.
    void SendFinishLevel(LevelResult result);

    bool IsFinishd() const { return _isFinishd; }
    int LevelId() const { return _levelId; }
    /// Real seconds at which the start report was sent; 0 before.
    float StartTime() const { return _startTime; }

    float _startTime = 0.0f;
    int _levelId = 0;
    bool _levelStarted = false;
    bool _isFinishd = false;
    bool _debug = true;  // nothing reads it
};

/// In every level scene. Subscribes at the end of its first frame, so a tap in that frame does not
/// start the level.
class CurrentLevel : public Component {
public:
    /// The same level again after `_restartDelay` real seconds; a manual-restart report unless the
    /// level has already been reported finished.
    void Restart();
    /// The next level after `_restartDelay` game seconds; without a level manager, Restart().
    void NextLevel();

    void OnClick(Vector3 mousePos);
    void OnStartLevel();
    void OnWin();
    void OnDefeat();

    void Start() override;
    void OnDestroy() override;

    float _restartDelay = 0.0f;  // real seconds before a restart, game seconds before the next level
    bool _isStarted = false;
    bool _levelStarted = false;
    std::unique_ptr<LevelResultSender> _levelResultSender;  // made by the start routine

private:
    Routine CorStart();
    Routine CorRestart(float delay);
    Routine CorNextLevel(float delay);
};

}  // namespace game
