#include "game/bot/Autoplay.h"

#include <algorithm>
#include <span>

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
// Nothing important is tapped this close to the screen's edges: 40 pixels of the usual 540-pixel
// wide screen, and the same share of a smaller or larger one (a fixed count of pixels would hide
// a third of a small screen's width from the bot).
constexpr float kScreenMargin = 40.0f / 540.0f;  // of the screen's shorter side
// A line of sight this close to its end is the target's own surface, or the roof it stands on.
constexpr float kSightSlack = 0.5f;  // world units
// Props further than this from the fight point are not the fight's.
constexpr float kPropReach = 12;  // world units
// A prop is worth taking only while the nearest enemy is further than this: taking it in and
// throwing it lasts about three seconds, in which an enemy walks some nine units.
constexpr float kPropTime = 14;  // world units

// A point of WorldToScreenPoint (pixels, depth) in front of the eye and inside the screen, away
// from its edges.
bool InsideScreen(const Vector3& s) {
    const float w = float(Input::screenWidth()), h = float(Input::screenHeight());
    const float m = kScreenMargin * std::min(w, h);
    return s.z > 0 && s.x >= m && s.x <= w - m && s.y >= m && s.y <= h - m;
}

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

void Autoplay::MakeCareless(uint32_t seed) {
    _careless.emplace(seed);
    _slip = _careless->Next();
}

float Autoplay::Held(bool condition, float& since) {
    if (!condition) {
        since = -1;
        return 0;
    }
    if (since < 0) since = Time::unscaledTime();
    return Time::unscaledTime() - since;
}

bool Autoplay::TapAt(Vector2 p, bool atTarget) {
    const float now = Time::unscaledTime();
    if (now - _lastTap < kMinTapInterval) return false;
    if (atTarget && _slip.miss) {
        const float w = float(Input::screenWidth()), h = float(Input::screenHeight());
        p = Vector2{std::clamp(p.x + _slip.offset.x, 0.0f, w - 1), std::clamp(p.y + _slip.offset.y, 0.0f, h - 1)};
        ++_misses;
    }
    Input::QueuePointer(PointerPhase::Down, p);
    Input::QueuePointer(PointerPhase::Up, p);
    _lastTap = now;
    ++_taps;
    if (_careless) _slip = _careless->Next();
    return true;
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
    Interface* ui = FindObjectOfType<Interface>(true);
    _continueButton = ui ? ui->_continueButton : Ref<CustomButton>();
    _tutorialSince = -1;
    _fightNow = nullptr;
    _fightPoint = nullptr;
    _openingTap = false;

    // Every fight's enemies and their bones, and every prop: the fights' frames read these.
    _levelTargets.clear();
    _fights.clear();
    auto addTarget = [&](Enemy* enemy) {
        Target target;
        target.enemy = enemy;
        target.charger = dynamic_cast<AttractingEnemy*>(enemy);
        std::vector<RagdolledBone*> bones = enemy->GetComponentsInChildren<RagdolledBone>(true);
        for (const char* name : kAimBones)
            for (RagdolledBone* bone : bones)
                if (bone->gameObject()->name() == name) target.aims.push_back(bone->transform());
        for (RagdolledBone* bone : bones) target.bones.push_back(bone->gameObject());
        _levelTargets.push_back(std::move(target));
    };
    for (FightPoint* point : FindObjectsOfType<FightPoint>(true)) {
        FightGroup fight{point, _levelTargets.size(), 0, false};
        for (const Ref<Enemy>& enemy : point->Enemies())
            if (enemy) addTarget(enemy.get());
        fight.count = _levelTargets.size() - fight.first;
        _fights.push_back(fight);
    }
    for (AttractEnemyPoint* point : FindObjectsOfType<AttractEnemyPoint>(true)) {
        FightGroup fight{point, _levelTargets.size(), 0, true};
        if (point->_enemy) addTarget(point->_enemy.get());
        fight.count = _levelTargets.size() - fight.first;
        _fights.push_back(fight);
    }
    _levelProps.clear();
    for (HitObject* prop : FindObjectsOfType<HitObject>(true)) {
        const Rigidbody* body = prop->GetComponent<Rigidbody>();
        _levelProps.push_back(Prop{prop, dynamic_cast<HitExplosion*>(prop) != nullptr, body ? body->mass() : 1.0f});
    }
    _props.clear();
    _props.reserve(_levelProps.size());
}

void Autoplay::OnStartFight(Waypoint* waypoint) {
    if (!waypoint) return;
    _fightNow = nullptr;
    for (const FightGroup& fight : _fights)
        if (fight.point.get() == waypoint) _fightNow = &fight;
    _fightPoint = waypoint;
    _fightSince = -1;
    _openingTap = _fightNow && _fightNow->attract;
    _props.clear();
    _propSince = -1;
    for (const Prop& prop : _levelProps)
        if (prop.prop && Distance(prop.prop->transform()->position(), waypoint->transform()->position()) <= kPropReach)
            _props.push_back(prop);
}

std::span<const Autoplay::Target> Autoplay::Targets() const {
    if (!_fightNow) return {};
    return std::span<const Target>(_levelTargets).subspan(_fightNow->first, _fightNow->count);
}

void Autoplay::OnEndFight(Waypoint* waypoint) {
    if (waypoint != _fightPoint.get()) return;
    _fightPoint = nullptr;
    _fightNow = nullptr;
    _openingTap = false;
    _props.clear();
}

void Autoplay::OnResult() { _finished = true; }

bool Autoplay::InView(const Vector3& world, Vector2& point) const {
    Camera* camera = Camera::main();
    if (!camera) return false;
    const Vector3 s = camera->WorldToScreenPoint(world);
    if (!InsideScreen(s)) return false;
    point = Vector2{s.x, s.y};
    return true;
}

bool Autoplay::Sees(const Vector3& world, Vector2& point) const {
    Camera* camera = Camera::main();
    Vector2 at;
    if (!camera || !InView(world, at)) return false;
    const Vector3 s{at.x, at.y, 0};
    // The line from the eye: what stands fixed on it (a building, the ground, a roof's edge) hides
    // the point; bodies that move (figures, props, cars) hide only part of what is behind them.
    const Ray ray = camera->ScreenPointToRay(s);
    const float reach = Distance(ray.origin, world) - kSightSlack;
    const LayerMask mask = _fight ? LayerMask{~_fight->_ignoreRaycast.value} : LayerMask::Everything();
    RaycastHit hit;
    if (reach > 0 && Physics::Raycast(ray, hit, reach, mask, QueryTriggerInteraction::Ignore) && hit.collider &&
        !hit.collider->attachedRigidbody() && !physics_detail::IsController(hit.collider))
        return false;
    point = at;
    return true;
}

bool Autoplay::AimTarget(Vector2& point) const {
    // The aim turns the view to the point and the hook flies there wherever the tap lands, so a
    // person taps once the point is in view, even where the roof underfoot hides it (a point in
    // the street beyond the roof's edge). What it pulls the player to is tapped where it shows:
    // the ring, else, for a point at an enemy's feet behind a roof's edge, the enemy.
    Waypoint* waypoint = _aim->_currentWaypoint.get();
    if (!waypoint) return false;
    const Vector3 at = waypoint->transform()->position();
    if (Sees(at, point)) return true;
    for (const FightGroup& fight : _fights) {
        if (fight.point.get() != waypoint) continue;
        for (const Target& target : std::span<const Target>(_levelTargets).subspan(fight.first, fight.count))
            for (const Ref<Transform>& aim : target.aims)
                if (aim && Sees(aim->position(), point)) return true;
    }
    return InView(at, point);
}

bool Autoplay::ScreenPointOf(const Target& target, bool reached, Vector2& point) const {
    Camera* camera = Camera::main();
    if (!camera || !_fight) return false;
    if (!reached) {
        // A thrown body arcs up on its way: a person learns to aim it at the feet of an enemy
        // they see.
        bool seen = false;
        Vector2 body;
        for (const Ref<Transform>& aim : target.aims) seen = seen || (aim && Sees(aim->position(), body));
        if (!seen) return false;
        const Vector3 s = camera->WorldToScreenPoint(target.enemy->transform()->position());
        if (!InsideScreen(s)) return false;
        point = Vector2{s.x, s.y};
        return true;
    }
    const LayerMask mask{~_fight->_ignoreRaycast.value};
    for (const Ref<Transform>& aim : target.aims) {
        Vector2 at;
        if (!aim || !Sees(aim->position(), at)) continue;
        // What a person sees there is what the tap's ray meets first.
        RaycastHit hit;
        if (!Physics::Raycast(camera->ScreenPointToRay(Vector3{at.x, at.y, 0}), hit, _fight->_shootDistance, mask) ||
            !hit.collider)
            continue;
        const GameObject* met = hit.collider->gameObject();
        for (const Ref<GameObject>& bone : target.bones)
            if (bone.get() == met) {
                point = at;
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
    for (const Target& target : Targets()) {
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
    for (const Target& target : Targets()) {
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
    for (const Target& target : Targets()) {
        AttractingEnemy* charger = target.charger.get();
        if (!charger || !charger->IsAlive() || !charger->IsConnected() || charger->_IsHited) continue;
        charging = true;
        const bool reachable =
            charger->_player && Distance(charger->transform()->position(), charger->_player->transform()->position()) <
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
    if (Held(seen, _tutorialSince) < Pause(_tutorialPause)) return false;
    if (!TapAt(point, true)) return false;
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
        // The hand strikes wherever the tap lands, once the charger is to be seen.
        const std::span<const Target> targets = Targets();
        anywhere = !targets.empty() && ScreenPointOf(targets.front(), false, point);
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
    if (!ready || held < Pause(_fightPause)) return false;
    if (!TapAt(point, tapped || aimed)) return false;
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
        const Prop* entry = PropOf(prop);
        seen = entry && PropAim(*entry, point);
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
    if (!ready || Held(seen, _propSince) < Pause(_fightPause)) return PropTurn::Waiting;
    if (!TapAt(point, true)) return PropTurn::Waiting;
    _lastFightTap = Time::unscaledTime();
    _propSince = -1;
    _fightSince = -1;
    return PropTurn::Tapped;
}

HitObject* Autoplay::PropToHook(Vector2& point) const {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    int standing = 0;
    for (const Target& target : Targets()) standing += Standing(target.enemy.get()) ? 1 : 0;
    const LayerMask mask{~_fight->_ignoreRaycast.value};
    HitObject* best = nullptr;
    bool bestExplodes = false;
    float bestDistance = 0;
    for (const Prop& entry : _props) {
        HitObject* prop = entry.prop.get();
        if (!prop || !prop->IsCalm() || prop->IsConnected() || prop->IsDestroyed() || !prop->IsConnectable()) continue;
        const bool explodes = entry.explodes;
        if (explodes && standing < 2) continue;  // a barrel is kept for a group
        Vector2 at;
        if (!Sees(prop->GetConnectTransform()->position(), at)) continue;
        RaycastHit hit;
        if (!Physics::Raycast(camera->ScreenPointToRay(Vector3{at.x, at.y, 0}), hit, _fight->_shootDistance, mask) ||
            !hit.collider || hit.collider->gameObject() != prop->gameObject())
            continue;
        // An exploding one first; else the nearest.
        const float d = Distance(prop->transform()->position(), _fight->transform()->position());
        const bool better = !best || (explodes && !bestExplodes) || (explodes == bestExplodes && d < bestDistance);
        if (better) {
            best = prop;
            bestExplodes = explodes;
            bestDistance = d;
            point = at;
        }
    }
    return best;
}

const Autoplay::Prop* Autoplay::PropOf(const HitObject* prop) const {
    for (const Prop& entry : _props)
        if (entry.prop.get() == prop) return &entry;
    return nullptr;
}

bool Autoplay::PropAim(const Prop& prop, Vector2& point) const {
    Camera* camera = Camera::main();
    if (!camera) return false;
    const bool explodes = prop.explodes;
    const float blast = 2.5f;
    // At the standing enemy with the most others about it (for a barrel), else the nearest.
    const Vector3 player = _fight->transform()->position();
    const Target* best = nullptr;
    int bestCrowd = -1;
    float bestDistance = 0;
    const std::span<const Target> targets = Targets();
    for (const Target& target : targets) {
        Vector2 seen;
        if (!Standing(target.enemy.get()) || target.aims.empty() || !target.aims[0] ||
            !Sees(target.aims[0]->position(), seen))
            continue;
        int crowd = 0;
        if (explodes)
            for (const Target& other : targets)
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
    const float speed = 400.0f * Time::fixedDeltaTime() / prop.mass;
    Hand* hand = _fight->_hand.get();
    const float delay = hand ? hand->_startAniamtionDelay + hand->_throwAfterAnimationDelay : 0.65f;
    Enemy* enemy = best->enemy.get();
    const Vector3 walk =
        enemy->_IsAttacking ? kZero : Normalize(player - enemy->transform()->position()) * enemy->_speed * delay;
    const Vector3 chest = best->aims[0]->position() + walk;
    const float t = Distance(chest, player) / std::max(speed, 1.0f);
    const Vector3 s = camera->WorldToScreenPoint(chest + Vector3{0, 0.5f * 9.81f * t * t, 0});
    const float w = float(Input::screenWidth()), h = float(Input::screenHeight());
    if (s.z <= 0 || s.x < 0 || s.x > w || s.y < 0 || s.y > h) return false;
    point = Vector2{s.x, s.y};
    return true;
}

void Autoplay::Update() {
    // A new level is a new level object, even when it draws the same scene as the last one
    // (levels past the last scene are drawn from the level scenes again); the old one is gone
    // by the time the new one has loaded.
    // Looked for only in frames without a level (the start scene's, a level being replaced).
    if (!_level) {
        CurrentLevel* level = FindObjectOfType<CurrentLevel>();
        if (!level) return;
        CacheLevel(level);
    }
    // A person taps the start panel roughly at the middle of the screen, a little below it.
    const Vector2 middle{Input::screenWidth() * 0.5f, Input::screenHeight() * 0.45f};

    const bool startShown = _startPanel && _startPanel->gameObject()->activeInHierarchy();
    if (Held(startShown, _startSince) >= Pause(_startPause)) {
        if (!TapAt(middle, false)) return;
        _startSince = Time::unscaledTime() + 1.0f;  // give the level a second to take it
        return;
    }

    // A person reacts to the aim's start (time slows, the view turns) and taps at what the hook
    // will fly to, once it shows: the jump may lift it over a roof's edge only for a moment.
    const bool aiming = _aim && _aim->Aim();
    if (!aiming) _aimTapped = false;
    Vector2 ring;
    if (Held(aiming && !_aimTapped, _aimSince) >= Pause(_aimPause) && AimTarget(ring)) {
        if (!TapAt(ring, true)) return;
        _aimTapped = true;
        return;
    }

    if (!_finished && AnswerFightTutorial()) return;
    if (!_finished && Fight()) return;

    CustomButton* button = _finished && _continueButton && _continueButton->gameObject()->activeInHierarchy()
                               ? _continueButton.get()
                               : nullptr;
    if (!_untilFinished && !_resultTapped && Held(button != nullptr, _resultSince) >= Pause(_resultPause)) {
        if (auto* rect = button->GetComponent<RectTransform>()) {
            if (!TapAt(rect->ScreenCenter(), false)) return;
            _resultTapped = true;
        }
    }
}

}  // namespace game
