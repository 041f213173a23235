#pragma once
// The built-in player of --autoplay: it plays only by tapping, as a person would, with human
// pauses in real time. It starts each level, taps while the player aims, fights, and presses the
// result button; it is the proof that every level can be won.
// In a fight it taps an attacking enemy to strike it, throws what the hand holds at the next enemy
// still standing, fires a weapon it holds at the nearest enemy still alive, and otherwise hooks the
// enemy nearest to the player.
#include <vector>

#include "engine/core/GameObject.h"

namespace game {
using namespace engine;

class AttractEnemyTutorial;
class CurrentLevel;
class Enemy;
class FightTutorial;
class HitObject;
class PlayerAim;
class PlayerFightController;
class StartPanel;
class Waypoint;

class Autoplay : public Component {
public:
    /// Makes the bot, kept across scene loads. `untilFinished`: it never presses the result button
    /// (the program stops after the first result).
    static Autoplay* Launch(bool untilFinished);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnStartFight(Waypoint* waypoint);
    void OnEndFight(Waypoint* waypoint);
    void OnResult();

    float _startPause = 0.8f;   // real seconds between the level's first frame and the starting tap
    float _aimPause = 0.55f;    // real seconds between the start of an aim and the tap
    float _resultPause = 1.6f;  // real seconds looking at the result before pressing the button
    float _fightPause = 0.3f;   // real seconds from seeing a chance in a fight to tapping it
    bool _untilFinished = false;

private:
    // An enemy of the fight under way, with the bones a person would tap, body first.
    struct Target {
        Ref<Enemy> enemy;
        std::vector<Ref<Transform>> aims;
    };

    /// Everything the bot reads in a level, looked up once when the level appears.
    void CacheLevel(CurrentLevel* level);
    /// One fight tap when a chance has been seen for `_fightPause`; true when it tapped.
    bool Fight();
    /// The fight tutorial's first step: a tap on an enemy, once the tip has been read; true when it tapped.
    bool AnswerFightTutorial();
    /// True while a hooked attracting enemy charges; `inReach` is it once the hand can strike it.
    bool Charging(const Target*& inReach) const;
    /// Where `target` shows on the screen; with `reached`, only where a tap's ray meets it first.
    bool ScreenPointOf(const Target& target, bool reached, Vector2& point) const;
    /// Where to tap to shoot the nearest living enemy of the fight, standing or down, that a tap's
    /// ray reaches; false when none is in reach.
    bool WeaponAim(Vector2& point) const;
    /// The standing enemy of the fight nearest the player; only attacking ones with `attackingOnly`.
    const Target* Nearest(bool attackingOnly) const;
    void TapAt(Vector2 screenPoint);
    /// Real seconds that `condition` has held without a break, restarted when it fails.
    float Held(bool condition, float& since);

    // Props: a person hooks one lying about while no enemy is upon them, and throws it at the
    // enemies, leading for its drop; an exploding one only into a group.
    enum class PropTurn { NotMine, Waiting, Tapped };
    /// The props' part of a fight tap; NotMine leaves the tap to the enemies' part.
    PropTurn FightWithProps(bool ready);
    /// A prop of the fight worth hooking now and where a tap meets it first; null when none.
    HitObject* PropToHook(Vector2& point) const;
    /// Where to throw `prop` at the enemies; false when none is to be seen.
    bool PropAim(const HitObject& prop, Vector2& point) const;

    Ref<CurrentLevel> _level;  // the level the timers below belong to
    float _startSince = -1;    // real time the start panel was first seen, -1 when not shown
    float _aimSince = -1;
    float _resultSince = -1;
    bool _aimTapped = false;  // one tap per aim
    bool _resultTapped = false;
    bool _finished = false;  // the level was won or lost

    // Looked up once per level.
    Ref<StartPanel> _startPanel;
    Ref<PlayerAim> _aim;
    Ref<PlayerFightController> _fight;
    Ref<GameObject> _continueButton;  // found once the result is shown
    Ref<FightTutorial> _fightTutorial;        // gone once it has ended
    Ref<AttractEnemyTutorial> _attractTutorial;
    float _tutorialSince = -1;
    float _tutorialPause = 1.2f;  // real seconds reading a tutorial's tip before tapping

    // The fight under way.
    Ref<Waypoint> _fightPoint;
    std::vector<Target> _targets;
    bool _openingTap = false;  // an attract-enemy fight opens with a strike of the hand
    float _fightSince = -1;
    float _lastFightTap = -1e9f;  // real time
    std::vector<Ref<HitObject>> _props;  // lying about the fight under way when it began
    float _propSince = -1;
};

}  // namespace game
