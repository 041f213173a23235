#pragma once
// The world: every object of the run, the loaded scenes, the clocks and the frame loop.
// One frame, in this order:
//   1. Start for components enabled since the last frame
//   2. physics steps while fixed steps are due (none at time scale 0), each: FixedUpdate, the
//      systems' physics step (and contact callbacks), routines waiting for the physics step
//   3. input: the systems' pointer dispatch
//   4. Update, then routines waiting for a frame, for game seconds or for real seconds
//   5. the systems' animation
//   6. LateUpdate
//   7. deferred destruction
//   8. the systems' rendering
//   9. routines waiting for the end of the frame
// A scene load requested during a frame happens at the start of the next frame.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Routine.h"

namespace engine {

/// A part of the engine that joins the frame (physics, animation, interface, rendering).
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    /// One physics step of `dt` game seconds, contact callbacks included.
    virtual void PhysicsStep(float /*dt*/) {}
    /// The frame's pointer events, taken one by one with Input::NextPointerEvent.
    virtual void DispatchInput() {}
    /// Animators evaluate, `dt` game seconds.
    virtual void Animate(float /*dt*/) {}
    virtual void Render() {}
    /// Before the objects of a scene (or the whole world) are torn down.
    virtual void OnWorldTeardown() {}
    /// Lower runs first within a phase.
    virtual int Order() const { return 0; }
};

/// A loaded scene.
struct SceneData {
    std::string name;
    std::string path;    // the file it came from
    int buildIndex = -1;
    std::vector<GameObject*> roots;
};

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    bool IsValid() const { return !name.empty(); }
};

class SceneManager {
public:
    /// Replaces the loaded scene at the start of the next frame (DontDestroyOnLoad objects stay).
    static void LoadScene(int buildIndex);
    /// A scene of the build or under assets/scenes by name, or a scene file by path.
    static void LoadScene(const std::string& nameOrPath);
    static SceneInfo GetActiveScene();
    static int sceneCountInBuildSettings();
};

/// Makes a copy of a prefab or a live object tree: Awake/OnEnable run at once for active parts,
/// Start before their first Update. References inside the copied tree point into the copy.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// The copy's component of the same type (the copy of `original`'s object).
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
    const GameObject* go = original->gameObject();
    GameObject* copy = Instantiate(go, parent);
    return copy ? copy->GetComponent<T>() : nullptr;
}
template <class T>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(original->gameObject(), position, rotation, parent);
    return copy ? copy->GetComponent<T>() : nullptr;
}
/// A game object or a single component goes after this frame's LateUpdate, or after `delay`
/// seconds of game time.
void Destroy(Object* object, float delay = 0.0f);
/// Only for tests and teardown: destroys at once, callbacks included.
void DestroyImmediate(Object* object);
/// Keeps a root object across scene loads.
void DontDestroyOnLoad(GameObject* object);

template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);
/// The first active object with this name among the loaded scenes.
GameObject* FindGameObject(const std::string& name);
GameObject* FindGameObjectWithTag(const std::string& tag);

class World {
public:
    World();
    ~World();  // destroys every object with its callbacks, then the systems
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world the game runs in; asserts there is one.
    static World& Current();
    static World* TryCurrent();

    /// Runs one frame of `realDelta` real seconds (clamped to 1/3 s).
    void Frame(double realDelta);

    /// The system of type S, made on first use.
    template <class S>
    S& System() {
        auto key = std::type_index(typeid(S));
        auto it = systemIndex_.find(key);
        if (it != systemIndex_.end()) return static_cast<S&>(*it->second);
        auto* s = new S();
        AddSystem(key, std::unique_ptr<WorldSystem>(s));
        return *s;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(S)));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // Scenes.
    /// The build list (scene names in build order) from assets/scenes/build.json.
    void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    /// Loads now (not deferred): true when the scene replaced the loaded one; on failure one error
    /// line names the file and the JSON path and the current scene stays.
    bool LoadSceneNow(const std::string& nameOrPath, int buildIndex = -1);
    /// Replaces the loaded scene with these detached roots: the old scene's objects get
    /// OnDisable/OnDestroy, then the new ones Awake/OnEnable (Start comes with the next frame).
    void ReplaceScene(const std::vector<GameObject*>& roots, const std::string& name, const std::string& path,
                      int buildIndex);
    /// Makes an empty active scene (tests).
    SceneData& NewScene(const std::string& name);
    void RequestLoad(const std::string& nameOrPath, int buildIndex);
    SceneData* activeScene() const { return active_.get(); }
    SceneData& persistentScene() { return *persistent_; }
    /// Adopts a detached tree built by a loader into `scene` (Awake/OnEnable for active parts).
    /// The parent keeps the tree's local pose; a given position/rotation is world space.
    void Adopt(GameObject* root, SceneData& scene, Transform* parent = nullptr, const Vector3* position = nullptr,
               const Quaternion* rotation = nullptr);

    // Time, read through Time::.
    struct Clock {
        double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
        double fixedDeltaTime = 0.02, fixedAccumulator = 0, fixedTime = 0;
        double realtimeSinceStartup = 0;
        float timeScale = 1;
        int frameCount = 0;
        bool inFixedStep = false;
    };
    Clock& clock() { return clock_; }
    int targetFrameRate = 60;
    bool quitRequested = false;

    // Input, read through Input::.
    struct PointerState {
        Vector2 position{0, 0};
        bool held = false;
        int screenWidth = 540, screenHeight = 960;
        std::vector<PointerEvent> pending;
        size_t handedOut = 0;  // events of `pending` already handed out this input phase
    };
    PointerState& pointer() { return pointer_; }

    /// Objects of every loaded scene, roots in order (the DontDestroyOnLoad scene last).
    template <class F>
    void ForEachRoot(F&& f) const {
        if (active_)
            for (GameObject* g : active_->roots) f(g);
        for (GameObject* g : persistent_->roots) f(g);
    }

    // Used by GameObject, Component and the free functions above.
    void Own(GameObject* go);
    void ObjectCreatedInScene(GameObject* go);
    void ComponentAttached(Component* c);
    void ActivationChanged(GameObject* go, bool wasActive);
    void ComponentEnabledChanged(Component* c);
    void QueueDestroy(Object* o, float delay);
    /// True when `o` itself was given to Destroy without delay this frame and is not gone yet;
    /// animators use it to stop writing their nodes at once.
    bool IsDestroyPending(const Object* o) const;
    void DestroyNow(Object* o);
    Coroutine StartRoutine(Component* owner, Routine routine);
    void StopRoutine(Coroutine c);
    void StopRoutinesOf(const Component* owner);
    void SuspendRoutine(RoutineRecord* r, WaitKind kind, double seconds);
    void RemoveRoot(GameObject* go);
    /// Moves a subtree into `scene` (null: detached) and marks it a template or not.
    void AssignScene(GameObject* go, SceneData* scene, bool isTemplate);
    void AddRoot(GameObject* go, SceneData* scene, int index = -1);

private:
    void AddSystem(std::type_index key, std::unique_ptr<WorldSystem> s);
    void RunPendingStarts();
    void RunFixedSteps();
    void ResumeRoutines(WaitKind kind);
    void RunDestroyQueue();
    void DoPendingLoad();
    void Teardown(SceneData& scene);
    void Awaken(GameObject* go);
    void MarkAwoken(Component* c);
    void Deactivate(GameObject* go);
    void DestroyTree(GameObject* go);
    void FreeObject(GameObject* go);
    template <class F>
    void CallSafely(Component* c, const char* what, F&& f);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;       // every attached component, in attach order
    std::vector<Ref<Component>> pendingStart_;
    std::unique_ptr<SceneData> active_;
    std::unique_ptr<SceneData> persistent_;
    std::vector<std::string> buildList_;
    struct PendingLoad {
        std::string nameOrPath;
        int buildIndex = -1;
    };
    std::unique_ptr<PendingLoad> pendingLoad_;
    struct DelayedDestroy {
        Ref<Object> object;
        double due;
    };
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::vector<GameObject*>> spareTrees_;  // DestroyTree's lists, reused once made
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::unordered_map<std::type_index, WorldSystem*> systemIndex_;
    Clock clock_;
    PointerState pointer_;
    struct Scheduler;
    std::unique_ptr<Scheduler> scheduler_;
    bool tearingDown_ = false;
    World* previous_ = nullptr;
};

// --- template bodies -----------------------------------------------------------------------

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    World::Current().ForEachRoot([&](GameObject* root) {
        if (!found) found = root->GetComponentInChildren<T>(includeInactive);
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    World::Current().ForEachRoot([&](GameObject* root) {
        for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    });
    return out;
}

}  // namespace engine
