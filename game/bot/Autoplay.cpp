#include "game/bot/Autoplay.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyVariants.h"
#include "game/frame/CurrentLevel.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/player/PlayerFightController.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"
#include "game/route/FightWaypoints.h"
#include "game/ui/FightTutorial.h"
#include "game/ui/Interface.h"
#include "game/weapons/HitObject.h"
#include "game/weapons/Weapon.h"

namespace game {

namespace {
// The parts of a figure a person aims at, in the order they would try them.
constexpr const char* kAimBones[] = {"Chest", "Spine", "Hips", "Head"};
// A tap this close to the fight controller's own interval might fall inside it and be lost.
constexpr float kTapIntervalMargin = 0.1f;  // real seconds
// Nothing important is tapped this close to the screen's edges.
constexpr float kScreenMargin = 40;  // pixels
// Props further than this from the fight point are not the fight's.
constexpr float kPropReach = 12;  // world units
// A prop is worth taking only while the nearest enemy is further than this: taking it in and
// throwing it lasts about three seconds, in which an enemy walks some nine units.
constexpr float kPropTime = 14;  // world units

bool Standing(const Enemy* enemy) {
    if (!enemy || !enemy->IsAlive() || enemy->IsConnected() || enemy->IsThrowd()) return false;
    const RagdollController* ragdoll = enemy->RagdollController();
    return !ragdoll || !ragdoll->Ragdolled();
}
}  // namespace

Autoplay* Autoplay::Launch(bool untilFinished) {
    GameObject* go = GameObject::Create("Autoplay");
    DontDestroyOnLoad(go);
    auto* bot = go->AddComponent<Autoplay>();
    bot->_untilFinished = untilFinished;
    return bot;
}

float Autoplay::Held(bool condition, float& since) {
    if (!condition) {
        since = -1;
        return 0;
    }
    if (since < 0) since = Time::unscaledTime();
    return Time::unscaledTime() - since;
}

void Autoplay::TapAt(Vector2 p) {
    Input::QueuePointer(PointerPhase::Down, p);
    Input::QueuePointer(PointerPhase::Up, p);
}

void Autoplay::Start() {
    FIghtHandlers::StartFightEvent.Subscribe(this, &Autoplay::OnStartFight);
    FIghtHandlers::EndFightEvent.Subscribe(this, &Autoplay::OnEndFight);
    LevelHandlers::WinLevelEvent.Subscribe(this, &Autoplay::OnResult);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &Autoplay::OnResult);
}

void Autoplay::OnDestroy() {
    FIghtHandlers::StartFightEvent.Unsubscribe(this, &Autoplay::OnStartFight);
    FIghtHandlers::EndFightEvent.Unsubscribe(this, &Autoplay::OnEndFight);
    LevelHandlers::WinLevelEvent.Unsubscribe(this, &Autoplay::OnResult);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &Autoplay::OnResult);
}

void Autoplay::CacheLevel(CurrentLevel* level) {
    _level = level;
    _startSince = _aimSince = _resultSince = _fightSince = -1;
    _aimTapped = _resultTapped = _finished = false;
    _startPanel = FindObjectOfType<StartPanel>(true);
    _aim = FindObjectOfType<PlayerAim>();
    _fight = FindObjectOfType<PlayerFightController>();
    _fightTutorial = FindObjectOfType<FightTutorial>(true);
    _attractTutorial = FindObjectOfType<AttractEnemyTutorial>(true);
    _tutorialSince = -1;
    _continueButton = nullptr;
    _fightPoint = nullptr;
    _targets.clear();
    _openingTap = false;
    _props.clear();
}

void Autoplay::OnStartFight(Waypoint* waypoint) {
    if (!waypoint) return;
    _fightPoint = waypoint;
    _targets.clear();
    _fightSince = -1;
    std::vector<Enemy*> enemies;
    if (auto* point = dynamic_cast<FightPoint*>(waypoint)) {
        for (const Ref<Enemy>& enemy : point->Enemies())
            if (enemy) enemies.push_back(enemy.get());
    } else if (auto* attract = dynamic_cast<AttractEnemyPoint*>(waypoint)) {
        if (attract->_enemy) enemies.push_back(attract->_enemy.get());
        _openingTap = true;
    }
    for (Enemy* enemy : enemies) {
        Target target{enemy, {}};
        std::vector<RagdolledBone*> bones = enemy->GetComponentsInChildren<RagdolledBone>();
        for (const char* name : kAimBones)
            for (RagdolledBone* bone : bones)
                if (bone->gameObject()->name() == name) target.aims.push_back(bone->transform());
        _targets.push_back(std::move(target));
    }
    _props.clear();
    _propSince = -1;
    for (HitObject* prop : FindObjectsOfType<HitObject>())
        if (Distance(prop->transform()->position(), waypoint->transform()->position()) <= kPropReach)
            _props.push_back(prop);
}

void Autoplay::OnEndFight(Waypoint* waypoint) {
    if (waypoint != _fightPoint.get()) return;
    _fightPoint = nullptr;
    _targets.clear();
    _openingTap = false;
    _props.clear();
}

void Autoplay::OnResult() { _finished = true; }

bool Autoplay::ScreenPointOf(const Target& target, bool reached, Vector2& point) const {
    Camera* camera = Camera::main();
    if (!camera || !_fight) return false;
    const float w = float(Input::screenWidth()), h = float(Input::screenHeight());
    const LayerMask mask{~_fight->_ignoreRaycast.value};
    auto onScreen = [&](Vector3 s) {
        return s.z > 0 && s.x >= kScreenMargin && s.x <= w - kScreenMargin && s.y >= kScreenMargin &&
               s.y <= h - kScreenMargin;
    };
    if (!reached) {
        // A thrown body arcs up on its way: a person learns to aim it at the feet.
        const Vector3 s = camera->WorldToScreenPoint(target.enemy->transform()->position());
        if (!onScreen(s)) return false;
        point = Vector2{s.x, s.y};
        return true;
    }
    for (const Ref<Transform>& aim : target.aims) {
        if (!aim) continue;
        const Vector3 s = camera->WorldToScreenPoint(aim->position());
        if (!onScreen(s)) continue;
        // What a person sees there is what the tap's ray meets first.
        RaycastHit hit;
        if (!Physics::Raycast(camera->ScreenPointToRay(s), hit, _fight->_shootDistance, mask) || !hit.collider)
            continue;
        auto* bone = hit.collider->gameObject()->GetComponent<RagdolledBone>();
        if (bone && bone->Enemy() == target.enemy.get()) {
            point = Vector2{s.x, s.y};
            return true;
        }
    }
    return false;
}

bool Autoplay::WeaponAim(Vector2& point) const {
    if (!_fight) return false;
    const Vector3 player = _fight->transform()->position();
    const Target* best = nullptr;
    float bestDistance = 0;
    Vector2 bestPoint{};
    for (const Target& target : _targets) {
        Enemy* enemy = target.enemy.get();
        if (!enemy || !enemy->IsAlive() || enemy->IsConnected() || enemy->IsThrowd()) continue;
        Vector2 at;
        if (!ScreenPointOf(target, true, at)) continue;
        const float d = Distance(enemy->transform()->position(), player);
        if (!best || d < bestDistance) {
            best = &target;
            bestDistance = d;
            bestPoint = at;
        }
    }
    if (best) point = bestPoint;
    return best != nullptr;
}

const Autoplay::Target* Autoplay::Nearest(bool attackingOnly) const {
    if (!_fight) return nullptr;
    const Vector3 player = _fight->transform()->position();
    const Target* best = nullptr;
    float bestDistance = 0;
    for (const Target& target : _targets) {
        Enemy* enemy = target.enemy.get();
        if (!Standing(enemy) || (attackingOnly && !enemy->_IsAttacking)) continue;
        const float d = Distance(enemy->transform()->position(), player);
        if (!best || d < bestDistance) {
            best = &target;
            bestDistance = d;
        }
    }
    return best;
}

bool Autoplay::Charging(const Target*& inReach) const {
    bool charging = false;
    for (const Target& target : _targets) {
        auto* charger = dynamic_cast<AttractingEnemy*>(target.enemy.get());
        if (!charger || !charger->IsAlive() || !charger->IsConnected() || charger->_IsHited) continue;
        charging = true;
        const bool reachable = charger->_player && Distance(charger->transform()->position(),
                                                          charger->_player->transform()->position()) <
                                                     charger->DistanceToGetHit();
        const bool shown = !_attractTutorial || _attractTutorial->_activated;
        if (reachable && shown) inReach = &target;
    }
    return charging;
}

bool Autoplay::AnswerFightTutorial() {
    const bool asked = _fightTutorial && _fightTutorial->_fightState == FightTutorial::FightState::Aim &&
                       _fightTutorial->_grapple && _fightTutorial->_grapple->InTutorial();
    const Target* target = asked ? Nearest(false) : nullptr;
    Vector2 point;
    const bool seen = target && ScreenPointOf(*target, true, point);
    // A person reads the tip before tapping where the pointer shows.
    if (Held(seen, _tutorialSince) < _tutorialPause) return false;
    TapAt(point);
    _lastFightTap = Time::unscaledTime();
    _tutorialSince = -1;
    return true;
}

bool Autoplay::Fight() {
    if (!_fight || !_fightPoint || !_fight->InFight()) {
        _fightSince = -1;
        return false;
    }
    Hand* hand = _fight->_hand.get();
    Grapple* grapple = _fight->_grapple.get();
    const float now = Time::unscaledTime();
    const bool ready = now - _lastFightTap > _fight->_shootDelay + kTapIntervalMargin;
    if (const PropTurn turn = FightWithProps(ready); turn != PropTurn::NotMine) return turn == PropTurn::Tapped;

    // What a person would do now, if anything: strike, throw, open the fight, fire, or hook.
    Vector2 point{Input::screenWidth() * 0.5f, Input::screenHeight() * 0.55f};
    const Target* tapped = nullptr;
    bool anywhere = false;
    bool reached = true;  // the tap must reach the enemy; a throw only aims at it
    Weapon* weapon = hand && hand->IsConnected() ? dynamic_cast<Weapon*>(hand->InHandObject()) : nullptr;
    bool aimed = false;  // a weapon's shot at an enemy, standing or down, that a tap reaches
    if (_openingTap) {
        anywhere = true;
    } else if (weapon) {
        // A weapon fires at every tap once it has reached the hand; an empty one is thrown away
        // by the next tap, wherever it goes.
        if (!weapon->InHand()) {
            _fightSince = -1;
            return false;
        }
        aimed = WeaponAim(point);
        anywhere = !aimed && weapon->BulletsCount() <= 0;
    } else if (const Target* charger = nullptr; Charging(charger)) {
        // A hooked charger is struck once it is within the hand's reach (when the attract tutorial
        // stops time for it, then), and waited for until then.
        if (!charger) {
            _fightSince = -1;
            return false;
        }
        tapped = charger;
    } else if (const Target* attacker = Nearest(true); attacker && !(hand && hand->IsConnected())) {
        tapped = attacker;
    } else if (hand && hand->IsConnected()) {
        if (!hand->_IsAvilableShoot || hand->_IsShoots) {
            _fightSince = -1;
            return false;
        }
        tapped = Nearest(false);  // thrown at the next one; into the street when none is left
        anywhere = !tapped;
        reached = false;
    } else if (!(hand && hand->_waitConnect) && !(grapple && grapple->IsBusy())) {
        tapped = Nearest(false);
    }
    const bool seen = aimed || anywhere || (tapped && ScreenPointOf(*tapped, reached, point));
    // The pause runs while the last tap's interval does: a person sees the chance coming.
    const float held = Held(seen, _fightSince);
    if (!ready || held < _fightPause) return false;
    TapAt(point);
    _lastFightTap = now;
    _openingTap = false;
    _fightSince = -1;
    return true;
}

// --- props ---------------------------------------------------------------------------------

Autoplay::PropTurn Autoplay::FightWithProps(bool ready) {
    Hand* hand = _fight->_hand.get();
    Grapple* grapple = _fight->_grapple.get();
    if (_openingTap || !hand || !grapple || _props.empty()) return PropTurn::NotMine;
    Vector2 point;
    bool seen = false;
    if (hand->IsConnected()) {
        auto* prop = dynamic_cast<HitObject*>(hand->InHandObject());
        if (!prop) return PropTurn::NotMine;
        if (!hand->_IsAvilableShoot || hand->_IsShoots) {
            _propSince = -1;
            return PropTurn::Waiting;
        }
        seen = PropAim(*prop, point);
        if (!seen) return PropTurn::NotMine;  // nobody to throw it at: thrown anywhere
    } else {
        if (Nearest(true) || hand->_waitConnect || grapple->IsBusy()) return PropTurn::NotMine;
        const Target* nearest = Nearest(false);
        if (!nearest || Distance(nearest->enemy->transform()->position(), _fight->transform()->position()) < kPropTime)
            return PropTurn::NotMine;
        if (!PropToHook(point)) {
            _propSince = -1;
            return PropTurn::NotMine;
        }
        seen = true;
    }
    if (!ready || Held(seen, _propSince) < _fightPause) return PropTurn::Waiting;
    TapAt(point);
    _lastFightTap = Time::unscaledTime();
    _propSince = -1;
    _fightSince = -1;
    return PropTurn::Tapped;
}

HitObject* Autoplay::PropToHook(Vector2& point) const {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    int standing = 0;
    for (const Target& target : _targets) standing += Standing(target.enemy.get()) ? 1 : 0;
    const float w = float(Input::screenWidth()), h = float(Input::screenHeight());
    const LayerMask mask{~_fight->_ignoreRaycast.value};
    HitObject* best = nullptr;
    float bestDistance = 0;
    for (const Ref<HitObject>& ref : _props) {
        HitObject* prop = ref.get();
        if (!prop || !prop->IsCalm() || prop->IsConnected() || prop->IsDestroyed() || !prop->IsConnectable()) continue;
        const bool explodes = dynamic_cast<HitExplosion*>(prop) != nullptr;
        if (explodes && standing < 2) continue;  // a barrel is kept for a group
        const Vector3 s = camera->WorldToScreenPoint(prop->GetConnectTransform()->position());
        if (s.z <= 0 || s.x < kScreenMargin || s.x > w - kScreenMargin || s.y < kScreenMargin ||
            s.y > h - kScreenMargin)
            continue;
        RaycastHit hit;
        if (!Physics::Raycast(camera->ScreenPointToRay(s), hit, _fight->_shootDistance, mask) || !hit.collider ||
            hit.collider->gameObject() != prop->gameObject())
            continue;
        // An exploding one first; else the nearest.
        const float d = Distance(prop->transform()->position(), _fight->transform()->position());
        const bool bestExplodes = best && dynamic_cast<HitExplosion*>(best);
        const bool better = !best || (explodes && !bestExplodes) || (explodes == bestExplodes && d < bestDistance);
        if (better) {
            best = prop;
            bestDistance = d;
            point = Vector2{s.x, s.y};
        }
    }
    return best;
}

bool Autoplay::PropAim(const HitObject& prop, Vector2& point) const {
    Camera* camera = Camera::main();
    if (!camera) return false;
    const bool explodes = dynamic_cast<const HitExplosion*>(&prop) != nullptr;
    const float blast = 2.5f;
    // At the standing enemy with the most others about it (for a barrel), else the nearest.
    const Vector3 player = _fight->transform()->position();
    const Target* best = nullptr;
    int bestCrowd = -1;
    float bestDistance = 0;
    for (const Target& target : _targets) {
        if (!Standing(target.enemy.get()) || target.aims.empty() || !target.aims[0]) continue;
        int crowd = 0;
        if (explodes)
            for (const Target& other : _targets)
                if (&other != &target && Standing(other.enemy.get()) &&
                    Distance(other.enemy->transform()->position(), target.enemy->transform()->position()) < blast)
                    ++crowd;
        const float d = Distance(target.enemy->transform()->position(), player);
        if (!best || crowd > bestCrowd || (crowd == bestCrowd && d < bestDistance)) {
            best = &target;
            bestCrowd = crowd;
            bestDistance = d;
        }
    }
    if (!best) return false;
    // A thrown prop leaves the hand 0.65 game s after the tap at about 2 x 200 x step / mass units
    // per second and drops on its way: a person aims where the enemy will be, above its chest by
    // as much as the prop will fall.
    const Rigidbody* body = prop.GetComponent<Rigidbody>();
    const float speed = 400.0f * Time::fixedDeltaTime() / (body ? body->mass() : 1.0f);
    Hand* hand = _fight->_hand.get();
    const float delay = hand ? hand->_startAniamtionDelay + hand->_throwAfterAnimationDelay : 0.65f;
    Enemy* enemy = best->enemy.get();
    const Vector3 walk =
        enemy->_IsAttacking ? kZero : Normalize(player - enemy->transform()->position()) * enemy->_speed * delay;
    const Vector3 chest = best->aims[0]->position() + walk;
    const float t = Distance(chest, player) / std::max(speed, 1.0f);
    const Vector3 s = camera->WorldToScreenPoint(chest + Vector3{0, 0.5f * 9.81f * t * t, 0});
    if (s.z <= 0) return false;
    point = Vector2{s.x, s.y};
    return true;
}

void Autoplay::Update() {
    // A new level is a new level object, even when it draws the same scene as the last one
    // (levels past the last scene are drawn from the level scenes again); the old one is gone
    // by the time the new one has loaded.
    if (!_level) {
        CurrentLevel* level = FindObjectOfType<CurrentLevel>();
        if (!level) return;
        CacheLevel(level);
    }
    // A person taps roughly at the middle of the screen, a little below it.
    Vector2 middle{Input::screenWidth() * 0.5f, Input::screenHeight() * 0.45f};

    bool startShown = _startPanel && _startPanel->gameObject()->activeInHierarchy();
    if (Held(startShown, _startSince) >= _startPause) {
        TapAt(middle);
        _startSince = Time::unscaledTime() + 1.0f;  // give the level a second to take it
        return;
    }

    bool aiming = _aim && _aim->Aim();
    if (!aiming) _aimTapped = false;
    if (Held(aiming && !_aimTapped, _aimSince) >= _aimPause) {
        TapAt(middle);
        _aimTapped = true;
        return;
    }

    if (!_finished && AnswerFightTutorial()) return;
    if (!_finished && Fight()) return;

    if (_finished && !_continueButton) _continueButton = FindGameObject("ContinueButton");
    GameObject* button = _continueButton && _continueButton->activeInHierarchy() ? _continueButton.get() : nullptr;
    bool resultShown = button && button->GetComponent<CustomButton>();
    if (!_untilFinished && !_resultTapped && Held(resultShown, _resultSince) >= _resultPause) {
        if (auto* rect = button->GetComponent<RectTransform>()) {
            TapAt(rect->ScreenCenter());
            _resultTapped = true;
        }
    }
}

}  // namespace game
