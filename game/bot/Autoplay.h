#pragma once
// The built-in player of --autoplay: it plays only by tapping, as a person would: with human
// pauses in real time, never two taps closer than a finger can make them, and only at what it can
// see on the screen. It starts each level, taps the ring while the player aims, fights, and
// presses the result button; it is the proof that every level can be won.
// In a fight it taps an attacking enemy to strike it, throws what the hand holds at the next enemy
// still standing, fires a weapon it holds at the nearest enemy still alive, and otherwise hooks the
// enemy nearest to the player.
// Careless (--careless SEED), it is a person who reacts late and fumbles: every tap comes later by
// a reaction drawn for it, and one tap in five lands off its target.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/bot/Carelessness.h"

namespace game {
using namespace engine;

class AttractEnemyTutorial;
class AttractingEnemy;
class CurrentLevel;
class CustomButton;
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
    /// From the next tap on, every tap is late and one in five misses, drawn from `seed` alone.
    void MakeCareless(uint32_t seed);

    /// No two taps of the bot come closer than this: a person's finger (real seconds).
    static constexpr float kMinTapInterval = 0.25f;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnStartFight(Waypoint* waypoint);
    void OnEndFight(Waypoint* waypoint);
    void OnResult();

    /// The one gate of every tap: none within kMinTapInterval of the last. A careless tap at the
    /// world (`atTarget`) may land off target; a tap on the interface never does. False when the
    /// tap was not made.
    bool TapAt(Vector2 screenPoint, bool atTarget);
    /// Where `world` shows on the screen, when it is in front of the eye and inside the screen.
    bool InView(const Vector3& world, Vector2& point) const;
    /// Where `world` shows on the screen if a person sees it there: in front of the eye, inside
    /// the screen, and not behind a building or the ground (nothing fixed on the line of sight).
    bool Sees(const Vector3& world, Vector2& point) const;
    /// Real time of the bot's last tap; far in the past before the first.
    float LastTapTime() const { return _lastTap; }
    /// Taps made, and how many of them the careless player sent off target.
    int Taps() const { return _taps; }
    int Misses() const { return _misses; }

    float _startPause = 0.8f;   // real seconds between the level's first frame and the starting tap
    float _aimPause = 0.55f;    // real seconds between the start of an aim and the tap
    float _resultPause = 1.6f;  // real seconds looking at the result before pressing the button
    float _fightPause = 0.3f;   // real seconds from seeing a chance in a fight to tapping it
    bool _untilFinished = false;

private:
    // An enemy of a fight point, with the bones a person would tap (body first) and every bone of
    // the figure, which is what a tap's ray meets when it reaches the enemy.
    struct Target {
        Ref<Enemy> enemy;
        Ref<AttractingEnemy> charger;  // the same enemy, when it is one that charges when hooked
        std::vector<Ref<Transform>> aims;
        std::vector<Ref<GameObject>> bones;
    };
    // The targets of one fight point, a stretch of _levelTargets.
    struct FightGroup {
        Ref<Waypoint> point;
        size_t first = 0, count = 0;
        bool attract = false;  // opens with a strike of the hand
    };
    struct Prop {
        Ref<HitObject> prop;
        bool explodes = false;
        float mass = 1;  // of its body, which sets how fast it flies when thrown
    };

    /// Everything the bot reads in a level, looked up once when the level appears: the fights'
    /// enemies and bones, the props, the panels and the button. Frames after it look nothing up.
    void CacheLevel(CurrentLevel* level);
    /// One fight tap when a chance has been seen for `_fightPause`; true when it tapped.
    bool Fight();
    /// The fight tutorial's first step: a tap on an enemy, once the tip has been read; true when it tapped.
    bool AnswerFightTutorial();
    /// True while a hooked attracting enemy charges; `inReach` is it once the hand can strike it.
    bool Charging(const Target*& inReach) const;
    /// Where `target` shows on the screen; with `reached`, only where a tap's ray meets it first;
    /// without, its feet, while a person sees some of its body.
    bool ScreenPointOf(const Target& target, bool reached, Vector2& point) const;
    /// Where the aim's waypoint (its ring, or the enemy it pulls the player to) shows, once a
    /// person sees it.
    bool AimTarget(Vector2& point) const;
    /// Where to tap to shoot the nearest living enemy of the fight, standing or down, that a tap's
    /// ray reaches; false when none is in reach.
    bool WeaponAim(Vector2& point) const;
    /// The standing enemy of the fight nearest the player; only attacking ones with `attackingOnly`.
    const Target* Nearest(bool attackingOnly) const;
    /// The enemies of the fight under way.
    std::span<const Target> Targets() const;
    /// A pause before a tap, lengthened by the careless player's reaction.
    float Pause(float pause) const { return pause + _slip.late; }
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
    bool PropAim(const Prop& prop, Vector2& point) const;
    /// The fight's entry for a prop the hand holds; null for one that came from elsewhere.
    const Prop* PropOf(const HitObject* prop) const;

    Ref<CurrentLevel> _level;  // the level the timers below belong to
    float _startSince = -1;    // real time the start panel was first seen, -1 when not shown
    float _aimSince = -1;
    float _resultSince = -1;
    bool _aimTapped = false;  // one tap per aim
    bool _resultTapped = false;
    bool _finished = false;  // the level was won or lost

    // Every tap.
    float _lastTap = -1e9f;  // real time
    int _taps = 0, _misses = 0;
    std::optional<Carelessness> _careless;
    Carelessness::Slip _slip;  // of the next tap; none while careful

    // Looked up once per level.
    Ref<StartPanel> _startPanel;
    Ref<PlayerAim> _aim;
    Ref<PlayerFightController> _fight;
    Ref<CustomButton> _continueButton;
    Ref<FightTutorial> _fightTutorial;  // gone once it has ended
    Ref<AttractEnemyTutorial> _attractTutorial;
    float _tutorialSince = -1;
    float _tutorialPause = 1.2f;  // real seconds reading a tutorial's tip before tapping
    std::vector<Target> _levelTargets;
    std::vector<FightGroup> _fights;
    std::vector<Prop> _levelProps;

    // The fight under way.
    const FightGroup* _fightNow = nullptr;  // into _fights, which stays as it is for the whole level
    Ref<Waypoint> _fightPoint;
    bool _openingTap = false;  // an attract-enemy fight opens with a strike of the hand
    float _fightSince = -1;
    float _lastFightTap = -1e9f;  // real time
    std::vector<Prop> _props;     // lying about the fight under way when it began; sized at level start
    float _propSince = -1;
};

}  // namespace game
