/*
 * Runs the game world: it owns the game objects, keeps an active and a persistent scene, and calls
 * components back as they wake, start, update and die. Objects brought in by Adopt or ReplaceScene
 * first get their scene and are then awakened, which queues their components for Start in a later
 * pass. Callbacks may add, disable or destroy things, so loops go by index, Ref handles are held
 * across calls, and slots in behaviours_ are nulled before they are compacted. Scene loads and
 * ordinary destroys are only requested during play; Frame carries them out at set points.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Assets.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

// --- the world -----------------------------------------------------------------------------

namespace {
World* g_current = nullptr;
constexpr size_t kSpareRoots = 256;

std::string Describe(const Component* c) {
    std::string type = c->typeName();
    if (type.empty()) type = "component";
    return type + " on '" + c->gameObject()->name() + "'";
}

// A scene load peaks with the old scene, the new one and the file's JSON alive at once. glibc
// keeps what that peak leaves free below the top of its heap, so without this the program's
// resident memory stays at the largest load so far, which is what a phone's memory killer reads.
// Once a load: about 0.1 ms.
void HandBackFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
}  // namespace

World::World() : active_(std::make_unique<SceneData>()), persistent_(std::make_unique<SceneData>()),
                 scheduler_(std::make_unique<Scheduler>()) {
    persistent_->name = "DontDestroyOnLoad";
    // Room made once for what frames queue, so that a steady frame allocates nothing.
    pointer_.pending.reserve(64);
    destroyQueue_.reserve(256);
    delayedDestroy_.reserve(256);
    // Four lists cover DestroyTree calls nested four deep. A deeper call starts with an empty
    // vector, which joins the spares when it is done.
    spareTrees_.resize(4);
    for (auto& tree : spareTrees_) tree.reserve(256);
    // Worlds stack: the new one becomes current, and its destructor puts the previous one back.
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // From here on QueueDestroy ignores requests made by callbacks, as no later frame would work
    // through the queue.
    tearingDown_ = true;
    for (auto& s : systems_) s->OnWorldTeardown();
    Teardown(*active_);
    Teardown(*persistent_);
    // What is left is detached: prefab templates and half-built trees. No callbacks for them.
    Assets::ClearCache();
    while (!objects_.empty()) {
        // FreeObject takes a whole subtree, so climbing to the root clears the tree in one call.
        // Each pass shortens objects_, which ends the loop.
        GameObject* go = objects_.back().get();
        while (go->transform()->parent()) go = go->transform()->parent()->gameObject();
        FreeObject(go);
    }
    // The owners are gone by now, so the coroutine frames are destroyed directly instead of
    // through Release, which would touch the owner's routine count.
    for (auto& r : scheduler_->records)
        if (r->handle) r->handle.destroy();
    // Systems go last, so that callbacks and destructors run during the teardown still find them.
    systems_.clear();
    systemIndex_.clear();
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    assert(g_current && "no World exists: make one (the program and the test fixture do)");
    return *g_current;
}

World* World::TryCurrent() { return g_current; }

void World::AddSystem(std::type_index key, std::unique_ptr<WorldSystem> s) {
    systemIndex_[key] = s.get();
    systems_.push_back(std::move(s));
    // Systems with equal Order keep the order in which they were added. Sorting moves only the
    // owning pointers, so those in systemIndex_ stay valid.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

// Logs an exception thrown by a component's callback and swallows it, so one failing component
// does not end the loop that is calling the others.
template <class F>
void World::CallSafely(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(Describe(c) + ": " + what + " failed: " + e.what());
    } catch (...) {
        Log::Error(Describe(c) + ": " + what + " failed");
    }
}

// --- ownership and hierarchy ---------------------------------------------------------------

void World::Own(GameObject* go) {
    // The object remembers its slot so that FreeObject can remove it without a search. Whatever
    // moves an entry of objects_ must update this index.
    go->worldIndex_ = objects_.size();
    objects_.emplace_back(go);
}

void World::ObjectCreatedInScene(GameObject* go) {
    SceneData* scene = active_.get();
    go->scene_ = scene;
    scene->roots.push_back(go);
}

void World::AddRoot(GameObject* go, SceneData* scene, int index) {
    auto& roots = scene->roots;
    // Adding a root a second time changes nothing, not even its position. An index that is
    // negative or beyond the end appends.
    if (std::find(roots.begin(), roots.end(), go) != roots.end()) return;
    if (index < 0 || index > static_cast<int>(roots.size())) roots.push_back(go);
    else roots.insert(roots.begin() + index, go);
}

void World::RemoveRoot(GameObject* go) {
    // Both scenes are searched, so the caller need not know which one lists the object; removing
    // one that is in neither does nothing.
    for (SceneData* s : {active_.get(), persistent_.get()}) {
        auto& roots = s->roots;
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
    }
}

// Marks a whole subtree as belonging to a scene, or as a template. Component loops here and in the
// lifecycle code start at index 1, so the first slot gets no callbacks.
void World::AssignScene(GameObject* go, SceneData* scene, bool isTemplate) {
    go->scene_ = scene;
    go->template_ = isTemplate;
    if (scene && !isTemplate)
        for (size_t i = 1; i < go->components_.size(); ++i) go->components_[i]->PrepareForScene();
    for (Transform* c : go->transform()->children()) AssignScene(c->gameObject(), scene, isTemplate);
}

// Deletes a subtree without calling any component back; DestroyTree has made those calls
// beforehand where they are due.
void World::FreeObject(GameObject* go) {
    // Children first, so each object is deleted after its subtree.
    while (!go->transform()->children_.empty()) {
        Transform* child = go->transform()->children_.back();
        // The child is unlinked before the recursion, so the inner call does not search this list
        // for it while the loop is taking it apart.
        go->transform()->children_.pop_back();
        child->parent_ = nullptr;
        FreeObject(child->gameObject());
    }
    if (Transform* p = go->transform()->parent_) {
        auto& siblings = p->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), go->transform()), siblings.end());
        go->transform()->parent_ = nullptr;
    } else if (go->scene_) {
        RemoveRoot(go);
    }
    for (auto& c : go->components_) {
        // The slot is compared as well as the index, because a component that never awoke has no
        // slot of its own. It is nulled, not erased, since an update loop may be walking the list.
        if (c->updateIndex_ < behaviours_.size() && behaviours_[c->updateIndex_] == c.get())
            behaviours_[c->updateIndex_] = nullptr;
        StopRoutinesOf(c.get());
    }
    size_t i = go->worldIndex_;
    assert(i < objects_.size() && objects_[i].get() == go);
    // Removes by swapping: with A, B, C and B freed at index 1, C moves to 1 and learns its new
    // index. The object is moved out first, so its destructor runs only once objects_ is
    // consistent again.
    std::unique_ptr<GameObject> owned = std::move(objects_[i]);
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->worldIndex_ = i;
    }
    objects_.pop_back();
    owned.reset();
}

// --- lifecycle -----------------------------------------------------------------------------

// Only awoken components can ever be called, so only they join the update list (prefab
// templates and half-built trees stay out of it).
void World::MarkAwoken(Component* c) {
    c->awoken_ = true;
    c->updateIndex_ = static_cast<uint32_t>(behaviours_.size());
    behaviours_.push_back(c);
}

void World::ComponentAttached(Component* c) {
    if (dynamic_cast<Transform*>(c)) return;
    GameObject* go = c->gameObject();
    // On an inactive object, a template or a detached tree nothing happens yet; Awaken calls the
    // component when the object becomes active in a scene.
    if (!go->scene_ || go->template_ || !go->activeInHierarchy()) return;
    Ref<Component> ref(c);
    MarkAwoken(c);
    CallSafely(c, "Awake", [&] { c->Awake(); });
    // Awake may have destroyed the component, so the Ref is tested before any member of c is read.
    if (ref && c->enabled_ && !c->live_ && go->activeInHierarchy()) {
        c->live_ = true;
        CallSafely(c, "OnEnable", [&] { c->OnEnable(); });
        if (ref && !c->started_) pendingStart_.push_back(ref);
    }
}

// Wakes a subtree from the top down. Each component gets Awake and then OnEnable before the next
// one is looked at, and an object's components come before its children. On a later activation
// only OnEnable is repeated, since awoken_ stays set.
void World::Awaken(GameObject* go) {
    if (!go->activeSelf_ || go->destroying_) return;
    Ref<GameObject> self(go);
    // Index loops: callbacks may add components or children.
    for (size_t i = 1; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        Ref<Component> ref(c);
        if (!c->awoken_) {
            MarkAwoken(c);
            CallSafely(c, "Awake", [&] { c->Awake(); });
        }
        // The callback may have destroyed or deactivated this object. Going on would enable
        // components of an inactive object; the next activation picks up those not reached.
        if (!self || !go->activeInHierarchy()) return;
        if (ref && c->enabled_ && !c->live_) {
            c->live_ = true;
            CallSafely(c, "OnEnable", [&] { c->OnEnable(); });
            // A component disabled and enabled again before its Start can be queued twice; the
            // started_ test in RunPendingStarts keeps it to one call.
            if (ref && !c->started_) pendingStart_.push_back(ref);
        }
        if (!self || !go->activeInHierarchy()) return;
    }
    for (size_t i = 0; i < go->transform()->children_.size(); ++i) {
        Awaken(go->transform()->children_[i]->gameObject());
        if (!self || !go->activeInHierarchy()) return;
    }
}

void World::Deactivate(GameObject* go) {
    Ref<GameObject> self(go);
    for (size_t i = 1; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        // Deactivating an object stops the routines of all its components, disabled ones included.
        // Disabling a single component in ComponentEnabledChanged leaves its routines running.
        StopRoutinesOf(c);
        if (c->live_) {
            // Cleared before the callback, so a nested deactivation from inside OnDisable does not
            // call it again.
            c->live_ = false;
            CallSafely(c, "OnDisable", [&] { c->OnDisable(); });
            if (!self) return;
        }
    }
    for (size_t i = 0; i < go->transform()->children_.size(); ++i) {
        GameObject* child = go->transform()->children_[i]->gameObject();
        Deactivate(child);
        if (!self) return;
    }
}

void World::ActivationChanged(GameObject* go, bool wasActive) {
    if (!go->scene_ || go->template_) return;
    // Only a real change of the effective state counts. Switching on a child under an inactive
    // parent gives false before and after, so nothing is called.
    bool now = go->activeInHierarchy();
    if (!wasActive && now) Awaken(go);
    else if (wasActive && !now) Deactivate(go);
}

void World::ComponentEnabledChanged(Component* c) {
    GameObject* go = c->gameObject();
    if (!go->scene_ || go->template_ || !go->activeInHierarchy() || c->destroyed_) return;
    if (c->enabled_ && !c->live_) {
        Ref<Component> ref(c);
        if (!c->awoken_) {
            MarkAwoken(c);
            CallSafely(c, "Awake", [&] { c->Awake(); });
        }
        // Awake may destroy the component or switch it off again, and then OnEnable must not
        // follow.
        if (!ref || !c->enabled_) return;
        c->live_ = true;
        CallSafely(c, "OnEnable", [&] { c->OnEnable(); });
        if (ref && !c->started_) pendingStart_.push_back(ref);
    } else if (!c->enabled_ && c->live_) {
        c->live_ = false;
        CallSafely(c, "OnDisable", [&] { c->OnDisable(); });
    }
}

void World::Adopt(GameObject* root, SceneData& scene, Transform* parent, const Vector3* position,
                  const Quaternion* rotation) {
    // The scene is set before anything wakes, because ComponentAttached ignores components that
    // Awake adds to an object without one.
    AssignScene(root, &scene, false);
    if (parent) {
        root->transform()->parent_ = parent;
        root->transform()->Invalidate();
        parent->children_.push_back(root->transform());
    } else {
        AddRoot(root, &scene);
    }
    // Placed before anything of it wakes up: Awake sees the final pose.
    if (position) root->transform()->position(*position);
    if (rotation) root->transform()->rotation(*rotation);
    if (root->activeInHierarchy()) Awaken(root);
}

// --- destruction ---------------------------------------------------------------------------

bool World::IsDestroyPending(const Object* o) const {
    // Only the queue for the next destroy pass is searched. An object waiting out a delay does not
    // count until RunDestroyQueue moves it there.
    if (!o) return false;
    for (const Ref<Object>& r : destroyQueue_)
        if (r.get() == o) return true;
    return false;
}

void World::QueueDestroy(Object* o, float delay) {
    if (!o || tearingDown_) return;
    if (auto* t = dynamic_cast<Transform*>(o)) {
        Log::Error("Destroy of the Transform of '" + t->gameObject()->name() +
                   "' is not allowed; destroy its game object instead");
        return;
    }
    GameObject* go = dynamic_cast<GameObject*>(o);
    // A component is judged by its owner: the checks below look at the scene and template state of
    // that game object.
    if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
    if (go && !go->scene_ && !go->template_) {
        DestroyNow(o);  // a detached tree has seen no callbacks and takes none
        return;
    }
    if (go && go->template_) {
        Log::Error("Destroy of the prefab '" + go->name() + "' is not allowed; destroy its instances");
        return;
    }
    // The delay runs in game time, so it stands still at time scale 0. Asked for at 10.0 with a
    // delay of 2.5, the object goes in the first pass at 12.5 or later.
    if (delay > 0) delayedDestroy_.push_back({Ref<Object>(o), clock_.time + delay});
    else destroyQueue_.push_back(Ref<Object>(o));
}

// Destroys a tree in passes over a list taken beforehand: mark every object, disable all live
// components, call OnDestroy on the awoken ones, then free. An OnDestroy handler therefore runs
// after the OnDisable calls of the whole tree.
void World::DestroyTree(GameObject* go) {
    if (go->destroying_) return;
    bool inScene = go->scene_ && !go->template_;
    // A handler may destroy another tree while this one goes: each nesting takes a list of its own.
    std::vector<GameObject*> tree;
    if (!spareTrees_.empty()) {
        tree.swap(spareTrees_.back());
        spareTrees_.pop_back();
    }
    go->VisitDepthFirst(true, [&](const GameObject* g) {
        tree.push_back(const_cast<GameObject*>(g));
        return true;
    });
    // Marking comes before any callback, so a handler that destroys an object of this tree returns
    // at once, and Awaken refuses to wake one.
    for (GameObject* g : tree) g->destroying_ = true;
    if (inScene) {
        for (GameObject* g : tree)
            for (size_t i = 1; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                StopRoutinesOf(c);
                if (c->live_) {
                    c->live_ = false;
                    CallSafely(c, "OnDisable", [&] { c->OnDisable(); });
                }
            }
        for (GameObject* g : tree)
            for (size_t i = 1; i < g->components_.size(); ++i) {
                Component* c = g->components_[i].get();
                if (c->awoken_ && !c->destroyed_) {
                    c->destroyed_ = true;
                    CallSafely(c, "OnDestroy", [&] { c->OnDestroy(); });
                }
            }
    }
    FreeObject(go);
    // Clearing keeps the capacity, so the next destruction can reuse the list without allocating.
    tree.clear();
    spareTrees_.push_back(std::move(tree));
}

void World::DestroyNow(Object* o) {
    if (!o) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyTree(go);
        return;
    }
    auto* c = dynamic_cast<Component*>(o);
    // A Transform cannot be removed by itself, and a component whose OnDestroy has begun is not
    // destroyed a second time.
    if (!c || dynamic_cast<Transform*>(c) || c->destroyed_) return;
    GameObject* go = c->gameObject();
    bool inScene = go->scene_ && !go->template_;
    Ref<Component> ref(c);
    StopRoutinesOf(c);
    if (inScene && c->live_) {
        c->live_ = false;
        CallSafely(c, "OnDisable", [&] { c->OnDisable(); });
    }
    if (!ref) return;
    if (inScene && c->awoken_) {
        // Set before the callback, so that a DestroyNow on the same component from inside
        // OnDestroy stops at the check above.
        c->destroyed_ = true;
        CallSafely(c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    if (!ref) return;
    // The update slot must be cleared first: erasing the entry below deletes the component, and an
    // update loop would otherwise meet a dangling pointer.
    if (c->updateIndex_ < behaviours_.size() && behaviours_[c->updateIndex_] == c) behaviours_[c->updateIndex_] = nullptr;
    auto& list = go->components_;
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].get() == c) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

void World::RunDestroyQueue() {
    if (!delayedDestroy_.empty()) {
        // Compacts the list in place: due objects move to the queue, those already gone are
        // dropped, and the rest slide down in their old order.
        size_t keep = 0;
        for (size_t i = 0; i < delayedDestroy_.size(); ++i) {
            DelayedDestroy& d = delayedDestroy_[i];
            if (!d.object) continue;
            if (d.due <= clock_.time) destroyQueue_.push_back(d.object);
            else delayedDestroy_[keep++] = d;
        }
        delayedDestroy_.resize(keep);
    }
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {  // callbacks may queue more
        // An object queued twice reads as null the second time, because the first entry has
        // already deleted it.
        Object* o = destroyQueue_[i].get();
        if (o) DestroyNow(o);
    }
    destroyQueue_.clear();
}

// Freeing a root also takes it off this list, which is what brings the loop to its end.
void World::Teardown(SceneData& scene) {
    while (!scene.roots.empty()) DestroyTree(scene.roots.back());
}

// --- scenes --------------------------------------------------------------------------------

SceneData& World::NewScene(const std::string& name) {
    // The old scene goes at once, callbacks included. The SceneData object itself is reused, so
    // pointers to the active scene stay valid.
    Teardown(*active_);
    active_->name = name;
    active_->path.clear();
    active_->buildIndex = -1;
    return *active_;
}

void World::RequestLoad(const std::string& nameOrPath, int buildIndex) {
    // Only one request is kept: a second one made before the next frame replaces the first.
    pendingLoad_ = std::make_unique<PendingLoad>(PendingLoad{nameOrPath, buildIndex});
}

bool World::LoadSceneNow(const std::string& nameOrPath, int buildIndex) {
    namespace fs = std::filesystem;
    Log::Prepare();  // the level's own lines are written in play
    // A slash or a .json ending marks a path. Anything else is a scene name: "Cave" is looked up
    // as scenes/Cave.json.
    bool isFile = nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json");
    std::string file = isFile ? nameOrPath : Assets::FileFor("scenes/" + nameOrPath + ".json");
    // The ending is added so that stem() removes exactly that; a scene called "Cave 1.5" would
    // otherwise lose its ".5".
    std::string name = fs::path(isFile ? nameOrPath : nameOrPath + ".json").stem().string();
    // A negative index means the caller did not know it. It stays negative when the name is not in
    // the build list.
    if (buildIndex < 0) {
        auto it = std::find(buildList_.begin(), buildList_.end(), name);
        if (it != buildList_.end()) buildIndex = static_cast<int>(it - buildList_.begin());
    }
    std::vector<GameObject*> roots;
    LoadError error;
    if (file.empty()) {
        Log::Error("scene \"" + nameOrPath + "\" is outside the assets folder");
        return false;
    }
    Assets::BeginSceneBuild();
    // The new objects are built in full while the old scene still stands, so a load that fails
    // leaves the running scene as it was.
    const bool built = SceneLoader::LoadScene(file, roots, error);
    Assets::EndSceneBuild();
    if (!built) {
        Log::Error(error.Text());
        return false;
    }
    ReplaceScene(roots, name, file, buildIndex);
    // What only the old scene used goes now, so the trim below can hand its pages back too.
    Assets::UnloadUnused();
    HandBackFreeMemory();
    return true;
}

void World::ReplaceScene(const std::vector<GameObject*>& roots, const std::string& name, const std::string& path,
                         int buildIndex) {
    // The old scene's OnDisable and OnDestroy calls finish before the new objects join. The
    // persistent scene is not touched.
    Teardown(*active_);
    active_->name = name;
    active_->path = path;
    active_->buildIndex = buildIndex;
    // Objects let go of in play (a thrown enemy, a dropped crate) become roots: room for them is
    // made now, not in the frame that throws one.
    active_->roots.reserve(roots.size() + kSpareRoots);
    // Every object belongs to the scene before the first Awake, so look-ups see all of them.
    for (GameObject* root : roots) {
        AssignScene(root, active_.get(), false);
        active_->roots.push_back(root);
    }
    for (GameObject* root : roots) {
        Ref<GameObject> ref(root);
        if (ref && root->activeInHierarchy()) Awaken(root);
    }
}

void World::DoPendingLoad() {
    if (!pendingLoad_) return;
    // Copied and cleared before loading, so that a request made by an Awake of the new scene
    // survives for the next frame.
    PendingLoad load = *pendingLoad_;
    pendingLoad_.reset();
    LoadSceneNow(load.nameOrPath, load.buildIndex);
}

// --- the frame -----------------------------------------------------------------------------

void World::RunPendingStarts() {
    // Starts may enable more components; those get their Start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        // A component disabled since it was queued is dropped here; enabling it queues it again,
        // because started_ is still false.
        if (!c || c->started_ || !c->live_) continue;
        c->started_ = true;
        CallSafely(c, "Start", [&] { c->Start(); });
    }
    pendingStart_.clear();
}

void World::RunFixedSteps() {
    const double step = clock_.fixedDeltaTime;
    // Whatever the time scale asks for, a frame ends after a bounded number of steps.
    if (clock_.fixedAccumulator > step * Time::kMaximumFixedSteps)
        clock_.fixedAccumulator = step * Time::kMaximumFixedSteps;
    // The remainder carries over: with a step of 0.02, an accumulator of 0.05 runs two steps and
    // keeps 0.01. The small tolerance stops rounding from putting off a step that is due.
    while (clock_.fixedAccumulator >= step - 1e-9) {
        clock_.fixedAccumulator -= step;
        clock_.fixedTime += step;
        clock_.inFixedStep = true;
        // The count is taken once, so components awoken during the loop are left out of this pass.
        // Access by index survives the vector growing under it.
        const size_t n = behaviours_.size();
        {
            FrameProfile::Scope timing(FrameProfile::Phase::Scripts);
            for (size_t i = 0; i < n; ++i) {
                Component* c = behaviours_[i];
                if (c && c->live_ && c->started_) CallSafely(c, "FixedUpdate", [&] { c->FixedUpdate(); });
            }
        }
        {
            FrameProfile::Scope timing(FrameProfile::Phase::Physics);
            for (auto& s : systems_) s->PhysicsStep(static_cast<float>(step));
        }
        // Routines waiting for the step still see its delta: they move bodies by fixed steps.
        ResumeRoutines(WaitKind::NextFixedStep);
        // Until this line Time::deltaTime answers with the fixed step.
        clock_.inFixedStep = false;
    }
}

// Runs one frame. The order of the phases is what scripts rely on, so moving one changes what the
// others see.
void World::Frame(double realDelta) {
    FrameProfile::BeginFrame();
    // Loading comes first, when no component callback of the old scene is still running.
    DoPendingLoad();
    // Drop the slots of destroyed components so the update lists stay dense.
    if (std::count(behaviours_.begin(), behaviours_.end(), nullptr) > 64) {
        size_t keep = 0;
        for (Component* c : behaviours_)
            if (c) {
                c->updateIndex_ = static_cast<uint32_t>(keep);
                behaviours_[keep++] = c;
            }
        behaviours_.resize(keep);
    }

    // A stall of 2 seconds counts as 1/3 of a second, and a negative delta as 0. At time scale 0.5
    // that stall moves game time on by about 0.167.
    realDelta = std::clamp(realDelta, 0.0, static_cast<double>(Time::kMaximumDeltaTime));
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = realDelta;
    clock_.unscaledTime += realDelta;
    clock_.realtimeSinceStartup = clock_.unscaledTime;
    clock_.deltaTime = realDelta * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    clock_.fixedAccumulator += clock_.deltaTime;

    {
        FrameProfile::Scope timing(FrameProfile::Phase::Scripts);
        // A component enabled after this pass waits for the next frame's, and the started_ tests
        // keep its updates back until then.
        RunPendingStarts();
    }
    RunFixedSteps();

    {
        FrameProfile::Scope timing(FrameProfile::Phase::Interface);
        for (auto& s : systems_) s->DispatchInput();
    }
    // Events no system took still move the pointer.
    PointerEvent untaken;
    while (Input::NextPointerEvent(untaken)) continue;
    // Cleared only after the cursor has reached the end; list and cursor are reset together, or
    // the next frame's first events would be skipped.
    pointer_.pending.clear();
    pointer_.handedOut = 0;

    size_t n = behaviours_.size();
    {
        FrameProfile::Scope timing(FrameProfile::Phase::Scripts);
        for (size_t i = 0; i < n; ++i) {
            Component* c = behaviours_[i];
            if (c && c->live_ && c->started_) CallSafely(c, "Update", [&] { c->Update(); });
        }
    }
    // Waits for game or real seconds share a list with NextFrame, so they too resume here, between
    // Update and animation.
    ResumeRoutines(WaitKind::NextFrame);

    {
        FrameProfile::Scope timing(FrameProfile::Phase::Animation);
        for (auto& s : systems_) s->Animate(static_cast<float>(clock_.deltaTime));
    }

    n = behaviours_.size();
    {
        FrameProfile::Scope timing(FrameProfile::Phase::Scripts);
        for (size_t i = 0; i < n; ++i) {
            Component* c = behaviours_[i];
            if (c && c->live_ && c->started_) CallSafely(c, "LateUpdate", [&] { c->LateUpdate(); });
        }
        // Destroys asked for up to LateUpdate happen before Render, so those objects are gone when
        // it runs. One requested by an end-of-frame routine waits for the next frame's pass.
        RunDestroyQueue();
    }
    {
        // The render system times its own drawing inside this (FrameProfile::Phase::Drawing).
        FrameProfile::Scope timing(FrameProfile::Phase::BuildFrame);
        for (auto& s : systems_) s->Render();
    }
    ResumeRoutines(WaitKind::EndOfFrame);
    FrameProfile::EndFrame();
}

// --- free functions ------------------------------------------------------------------------

namespace {

GameObject* CloneInto(const GameObject* original, Transform* parent, const Vector3* pos, const Quaternion* rot) {
    if (!original) {
        Log::Error("Instantiate: the object to copy is null");
        return nullptr;
    }
    World& w = World::Current();
    GameObject* copy = SceneLoader::CloneTree(original);
    if (!copy) return nullptr;
    copy->name(original->name() + "(Clone)");
    // A copy joins its parent's scene, so one placed under a persistent object persists as well.
    // With no parent, or a detached one, it joins the active scene.
    SceneData* scene = parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : w.activeScene();
    w.Adopt(copy, *scene, parent, pos, rot);
    return copy;
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) { return CloneInto(original, parent, nullptr, nullptr); }

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return CloneInto(original, parent, &position, &rotation);
}

void Destroy(Object* object, float delay) { World::Current().QueueDestroy(object, delay); }
// Skips the queue: the object and its callbacks are finished before this returns.
void DestroyImmediate(Object* object) { World::Current().DestroyNow(object); }

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->transform()->parent()) {
        Log::Error("DontDestroyOnLoad only works for root objects; '" + object->name() + "' has a parent");
        return;
    }
    World& w = World::Current();
    // Asking again for an object that is already kept does nothing.
    if (object->scene() == &w.persistentScene()) return;
    Assets::KeepSceneAssets();  // the kept tree may hold any asset its scene has asked for
    w.RemoveRoot(object);
    // Moves the whole subtree without any callbacks. ReplaceScene tears down only the active
    // scene, which is why the object then outlives a load.
    w.AssignScene(object, &w.persistentScene(), false);
    w.AddRoot(object, &w.persistentScene());
}

GameObject* FindGameObject(const std::string& name) {
    GameObject* found = nullptr;
    World::Current().ForEachRoot([&](GameObject* root) {
        // ForEachRoot is given no way to stop, so once there is a match the remaining roots are
        // skipped here. The first match in visiting order wins, and null means none.
        if (found) return;
        root->VisitDepthFirstPublic(false, [&](GameObject* g) {
            if (!found && g->name() == name) found = g;
            return !found;
        });
    });
    return found;
}

GameObject* FindGameObjectWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    World::Current().ForEachRoot([&](GameObject* root) {
        if (found) return;
        // Returning false tells the visit to stop, as in FindGameObject; the test on found keeps a
        // later match from replacing the first.
        root->VisitDepthFirstPublic(false, [&](GameObject* g) {
            if (!found && g->tag() == tag) found = g;
            return !found;
        });
    });
    return found;
}

// --- scene manager -------------------------------------------------------------------------

void SceneManager::LoadScene(int buildIndex) {
    World& w = World::Current();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(w.buildList().size())) {
        Log::Error("LoadScene: build index " + std::to_string(buildIndex) + " is not in the build (" +
                   std::to_string(w.buildList().size()) + " scenes)");
        return;
    }
    // This only records the request; the scene changes at the start of the next frame, so the
    // caller's code runs on in the old one.
    w.RequestLoad(w.buildList()[buildIndex], buildIndex);
}

// The -1 makes LoadSceneNow look up the index by scene name.
void SceneManager::LoadScene(const std::string& nameOrPath) { World::Current().RequestLoad(nameOrPath, -1); }

SceneInfo SceneManager::GetActiveScene() {
    SceneData* s = World::Current().activeScene();
    return SceneInfo{s->name, s->buildIndex};
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(World::Current().buildList().size()); }

}  // namespace engine
