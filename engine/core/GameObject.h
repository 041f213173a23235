#pragma once
// Scene objects: a GameObject owns its Transform and components; a scene owns its root objects.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class Transform;
class World;
class SceneLoader;
struct SceneData;
class Collider;                  // engine/physics
struct Collision;                // engine/physics
struct ControllerColliderHit;    // engine/physics
struct PointerEventData {        // engine/ui fills it
    Vector2 position;            // pixels, origin bottom-left
};

namespace detail {
/// The component as a T, or null: by its class's number, not by a cast per look-up.
template <class T>
T* ComponentAs(Component* c);
}  // namespace detail

class GameObject final : public Object {
public:
    /// Makes an empty, active object at the root of the active scene (Awake runs for the
    /// components added to it as they are added).
    static GameObject* Create(std::string name = "GameObject");
    /// Makes an object that belongs to no scene and gets no callbacks until a World adopts it
    /// (loaders, prefab templates).
    static GameObject* CreateDetached(std::string name = "GameObject");

    Transform* transform() const { return transform_; }
    int layer() const { return layer_; }
    void layer(int l) {
        if (l == layer_) return;
        layer_ = l;
        ++layerChanges_;
    }
    /// Layer changes of any object so far: who keeps layers of its own knows when to look again.
    static uint64_t layerChanges() { return layerChanges_; }
    const std::string& tag() const { return tag_; }
    void tag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const;
    /// Sends OnEnable/OnDisable (and a first Awake) to the subtree whose activity changes;
    /// deactivation stops the timed routines of those components.
    void SetActive(bool active);

    /// The scene the object belongs to; null for a detached or template object.
    SceneData* scene() const { return scene_; }
    /// A prefab's template: never adopted, never called; Instantiate copies it.
    bool isTemplate() const { return template_; }

    template <class T>
    T* AddComponent() {
        auto* c = new T();
        Attach(c);
        return c;
    }
    /// Adds an already made component (the loader's and the registry's path).
    Component* AddComponentObject(Component* c) {
        Attach(c);
        return c;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    /// First match on this object or below it: depth first, parent before children, siblings in
    /// order; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// First match on this object or its parents.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Calls f(GameObject*) depth first (parent before children); f returns false to skip below.
    template <class F>
    void VisitDepthFirstPublic(bool includeInactive, F&& f) {
        VisitDepthFirst(includeInactive, [&](const GameObject* g) { return f(const_cast<GameObject*>(g)); });
    }

    ~GameObject() override;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class SceneLoader;
    explicit GameObject(std::string name);
    void Attach(Component* c);
    template <class F>
    void VisitDepthFirst(bool includeInactive, F&& f) const;

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroying_ = false;  // Destroy has begun its callbacks
    bool template_ = false;    // a prefab's template: never adopted, never called
    SceneData* scene_ = nullptr;
    uint64_t worldIndex_ = 0;  // position in the world's owner list
    static inline uint64_t layerChanges_ = 0;
};

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const { return gameObject_->name(); }
    bool enabled() const { return enabled_; }
    /// OnEnable/OnDisable follow when the object is active.
    void enabled(bool e);
    bool isActiveAndEnabled() const;
    /// The component's type name as registered with the data loader ("" when unregistered).
    const std::string& typeName() const;
    /// A small number of its most derived C++ class, the same for every component of that class
    /// (given when the first one is attached; 0 before it is attached).
    uint32_t classIndex() const { return classIndex_; }
    /// Timed routines of this component that are neither finished nor stopped.
    uint32_t routineCount() const { return routines_; }
    /// The routine scheduler's own count keeping: game code never calls these.
    void AddRoutine() { ++routines_; }
    void DropRoutine() { --routines_; }

    template <class T>
    T* GetComponent() const {
        return gameObject_->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        return gameObject_->GetComponentInParent<T>();
    }

    /// Runs the routine at once up to its first wait; it belongs to this component. On an
    /// inactive object it logs an error and starts nothing.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine c);
    void StopAllCoroutines();

    // The engine's callbacks, in the order a component meets them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    /// True when the component takes pointer presses (the event system asks before sending).
    virtual bool HandlesPointer() const { return false; }

    ~Component() override;

protected:
    Component() = default;
    /// When its object joins a scene (loaded or instantiated), active or not, before any Awake:
    /// engine parts size their buffers here, so that an object woken later in play allocates
    /// nothing then.
    virtual void PrepareForScene() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;     // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool destroyed_ = false;  // OnDestroy ran
    uint32_t updateIndex_ = 0;
    uint32_t classIndex_ = 0;
    uint32_t routines_ = 0;
};

class Transform final : public Component {
public:
    // Local pose, relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    void localPosition(const Vector3& p) {
        localPosition_ = p;
        Changed();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void localRotation(const Quaternion& q) {
        localRotation_ = q;
        Changed();
    }
    const Vector3& localScale() const { return localScale_; }
    void localScale(const Vector3& s) {
        localScale_ = s;
        Changed();
    }
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void localEulerAngles(const Vector3& e) { localRotation(Euler(e)); }

    // World pose.
    Vector3 position() const;
    void position(const Vector3& p);
    Quaternion rotation() const;
    void rotation(const Quaternion& q);
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void eulerAngles(const Vector3& e) { rotation(Euler(e)); }
    /// Product of the scales up the hierarchy (ignores skew).
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * kForward; }
    void forward(const Vector3& f) { rotation(LookRotation(f, kUp)); }
    Vector3 up() const { return rotation() * kUp; }
    Vector3 right() const { return rotation() * kRight; }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    /// Rotation only.
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Inverse(rotation()) * d; }
    /// Rotation and scale.
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    /// rotation = LookRotation(target - position, worldUp)
    void LookAt(const Vector3& target, const Vector3& worldUp = kUp);
    void LookAt(const Transform* target, const Vector3& worldUp = kUp) { LookAt(target->position(), worldUp); }
    void Translate(const Vector3& worldDelta) { position(position() + worldDelta); }
    void Rotate(const Vector3& eulerDegrees);  // about local axes

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// keepWorld true keeps the world pose; false keeps the local values. Null moves to the root.
    void SetParent(Transform* p, bool keepWorld = true);
    void parent(Transform* p) { SetParent(p, true); }
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Makes room for `spare` more children now: for a node that takes objects in play (a hand,
    /// a hook), so the first one it takes does not grow its list in that frame.
    void ReserveChildren(int spare) { children_.reserve(children_.size() + static_cast<size_t>(spare > 0 ? spare : 0)); }
    Transform* GetChild(int i) const { return children_.at(i); }
    const std::vector<Transform*>& children() const { return children_; }
    /// The child with this name, or a path "A/B/C" below this node; null when absent.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* p) const;
    /// "Root/Child/Leaf".
    std::string Path() const;

    // Watching: a system that mirrors the world poses of a few nodes (the physics world's static
    // colliders) learns which of them may have moved, without walking them all.
    /// Counted: every Watch is matched by one Unwatch.
    void Watch();
    void Unwatch();
    /// Replaces `out` with the watched nodes whose world pose may have changed since the last
    /// call, each once: a pose write to the node or above it, or a new parent. Nothing may be
    /// destroyed while `out` is read.
    static void TakeMoved(std::vector<Transform*>& out);

    ~Transform() override;

private:
    friend class GameObject;
    friend class World;
    // Cached world values, each recomputed on first use after this node or one above it moved.
    enum : uint8_t {
        kMatrixStale = 1,
        kInverseStale = 2,
        kRotationStale = 4,
        kScaleStale = 8,
        kPositionStale = 16,
        kAllStale = 31
    };
    void Changed() {
        if (stale_ != kAllStale) Invalidate();
        if (watchedBelow_ > 0) ListMoved();
    }
    /// Marks the cached world values of this node and of every node below it stale. A node whose
    /// values are all stale has all of its descendants' stale too, so the walk stops there.
    void Invalidate();
    /// Lists the watched nodes here and below.
    void ListMoved();
    /// Adds `n` watchers to the counts of this node and every node above it.
    void CountWatchers(int n);

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 world_{1.0f};
    mutable Matrix4x4 inverseWorld_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable Vector3 worldPosition_{0, 0, 0};
    mutable uint8_t stale_ = kAllStale;
    int watchers_ = 0;      // Watch calls on this node not yet undone
    int watchedBelow_ = 0;  // watchers of this node and of every node below it
    bool listed_ = false;   // in the moved list
};

// --- template bodies -----------------------------------------------------------------------

namespace detail {
/// Classes numbered this far have their answers kept; components of any later class (a program
/// with more component classes than this) are cast every time, which is slower but right.
inline constexpr uint32_t kKeptClasses = 1024;
/// The number of a component class; new classes get the next one.
uint32_t ClassIndexOf(const std::type_info& type);

/// Whether the components of one class are Ts, and where in them the T begins. The answer for a
/// class depends on that class alone, so it is learned from the first component of it that a
/// look-up of T meets and then read, never cast again.
struct CastAnswer {
    int32_t offset = 0;  // bytes from the Component to the T
    bool known = false;
    bool isA = false;
};
template <class T>
struct CastAnswers {
    static inline CastAnswer byClass[kKeptClasses];
};

template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;  // Component and Object: every component is one
    } else {
        const uint32_t cls = c->classIndex();
        if (cls == 0 || cls >= kKeptClasses) return dynamic_cast<T*>(c);
        CastAnswer& a = CastAnswers<T>::byClass[cls];
        if (a.known) return a.isA ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + a.offset) : nullptr;
        T* t = dynamic_cast<T*>(c);
        a.isA = t != nullptr;
        a.offset = t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : 0;
        a.known = true;
        return t;
    }
}
}  // namespace detail

template <class F>
void GameObject::VisitDepthFirst(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeSelf_) return;
    if (!f(this)) return;
    for (Transform* child : transform_->children()) {
        child->gameObject()->VisitDepthFirst(includeInactive, f);
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](const GameObject* go) {
        if (found) return false;
        found = go->GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    VisitDepthFirst(includeInactive, [&](const GameObject* go) {
        for (auto& c : go->components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
