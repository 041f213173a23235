/*
 * Builds game objects with their components and keeps the transform tree, whose world values are
 * cached and worked out on demand. Pose setters store local values and then mark the caches of the
 * node and its subtree stale; getters refresh them by asking the parent, which refreshes itself
 * the same way. Changes to activity, enabling, scene membership and routines are handed to the
 * current World. Watched transforms that may have moved collect in one list shared by all
 * transforms, which TakeMoved empties.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

namespace detail {
uint32_t ClassIndexOf(const std::type_info& type) {
    // Objects of one class usually come in runs (a loaded scene's colliders, a pool's bullets).
    static const std::type_info* last = nullptr;
    static uint32_t lastIndex = 0;
    if (last == &type) return lastIndex;
    static std::unordered_map<std::type_index, uint32_t> numbers;
    // The size is read before the insertion, so the first class gets 1 and the second 2, while a
    // class already present keeps its number. Starting at 1 leaves 0 to mean "not attached yet".
    lastIndex = numbers.try_emplace(std::type_index(type), static_cast<uint32_t>(numbers.size() + 1)).first->second;
    last = &type;
    return lastIndex;
}
}  // namespace detail

// --- GameObject ----------------------------------------------------------------------------

GameObject::GameObject(std::string name) {
    name_ = std::move(name);
    transform_ = new Transform();
    transform_->gameObject_ = this;
    // The Transform does not go through Attach, so its owner and class number are set by hand
    // here. The static does the look-up once for all objects.
    static const uint32_t transformClass = detail::ClassIndexOf(typeid(Transform));
    transform_->classIndex_ = transformClass;
    components_.emplace_back(transform_);
}

GameObject::~GameObject() {
    // Components go last-added first, the Transform last, as their owner's pointer is still valid.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

GameObject* GameObject::Create(std::string name) {
    auto* go = new GameObject(std::move(name));
    World& w = World::Current();
    w.Own(go);
    w.ObjectCreatedInScene(go);
    return go;
}

GameObject* GameObject::CreateDetached(std::string name) {
    auto* go = new GameObject(std::move(name));
    World::Current().Own(go);
    return go;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject()->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before the flag changes, as the World is given the earlier effective state. Under an
    // inactive parent it is false both before and after.
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    if (scene_) World::Current().ActivationChanged(this, wasActive);
}

void GameObject::Attach(Component* c) {
    c->gameObject_ = this;
    // Component has virtual functions, so typeid(*c) names the most derived class even when the
    // caller holds a base pointer. Owner, number and list entry are all set before the World hears
    // of the component.
    c->classIndex_ = detail::ClassIndexOf(typeid(*c));
    components_.emplace_back(c);
    World::Current().ComponentAttached(c);
}

// --- Component -----------------------------------------------------------------------------

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }

void Component::enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    if (gameObject_ && gameObject_->scene()) World::Current().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

const std::string& Component::typeName() const {
    // The method returns a reference, so the empty answer must outlive the call.
    static const std::string none;
    const TypeInfo* info = Types::Of(*this);
    return info ? info->name : none;
}

Coroutine Component::StartCoroutine(Routine routine) { return World::Current().StartRoutine(this, std::move(routine)); }
void Component::StopCoroutine(Coroutine c) { World::Current().StopRoutine(c); }
void Component::StopAllCoroutines() { World::Current().StopRoutinesOf(this); }

// --- Transform -----------------------------------------------------------------------------

Matrix4x4 Transform::localToWorldMatrix() const {
    if (stale_ & kMatrixStale) {
        Matrix4x4 local = TRS(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        stale_ &= ~kMatrixStale;
    }
    return world_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    if (stale_ & kInverseStale) {
        inverseWorld_ = glm::inverse(localToWorldMatrix());
        stale_ &= ~kInverseStale;
    }
    return inverseWorld_;
}

// The walk may skip a child that is already fully stale because each cached getter also refreshes
// a value in its parent. A fresh value below therefore means that every node above has at least
// one stale bit cleared.
void Transform::Invalidate() {
    stale_ = kAllStale;
    for (Transform* child : children_)
        if (child->stale_ != kAllStale) child->Invalidate();
}

Vector3 Transform::position() const {
    // Read far more often than a node moves (a rope's points, aims, distances): kept like the
    // matrix, and worked out the same way as before it was kept, to the last bit.
    if (stale_ & kPositionStale) {
        worldPosition_ = parent_ ? MultiplyPoint(parent_->localToWorldMatrix(), localPosition_) : localPosition_;
        stale_ &= ~kPositionStale;
    }
    return worldPosition_;
}

void Transform::position(const Vector3& p) {
    localPosition_ = parent_ ? MultiplyPoint(parent_->worldToLocalMatrix(), p) : p;
    Changed();
}

Quaternion Transform::rotation() const {
    if (stale_ & kRotationStale) {
        worldRotation_ = parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
        stale_ &= ~kRotationStale;
    }
    return worldRotation_;
}

void Transform::rotation(const Quaternion& q) {
    // World rotation is parent times local, so the local one is the parent's inverse times q.
    // Normalizing keeps rounding errors from building up over repeated writes.
    localRotation_ = parent_ ? glm::normalize(Inverse(parent_->rotation()) * q) : glm::normalize(q);
    Changed();
}

Vector3 Transform::lossyScale() const {
    if (stale_ & kScaleStale) {
        worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
        stale_ &= ~kScaleStale;
    }
    return worldScale_;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // Both steps solve against the parent alone, so the second does not disturb the first.
    position(p);
    rotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return MultiplyPoint(localToWorldMatrix(), p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return MultiplyPoint(worldToLocalMatrix(), p); }
Vector3 Transform::TransformVector(const Vector3& v) const { return MultiplyVector(localToWorldMatrix(), v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return MultiplyVector(worldToLocalMatrix(), v); }

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    rotation(LookRotation(target - position(), worldUp));
}

void Transform::Rotate(const Vector3& e) {
    // Multiplying on the right turns about the node's own axes; on the left it would turn about
    // the parent's.
    localRotation_ = glm::normalize(localRotation_ * Euler(e));
    Changed();
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == p) return true;
    return false;
}

namespace {

void SetSceneOfTree(GameObject* go, SceneData* scene, bool isTemplate);

}  // namespace

void Transform::SetParent(Transform* p, bool keepWorld) {
    if (p == parent_) return;
    GameObject* go = gameObject();
    // IsChildOf counts the node itself, so p == this is refused too. A cycle would make every walk
    // up the parents endless.
    if (p && p->IsChildOf(this)) {
        Log::Error("SetParent: '" + go->name() + "' cannot become a child of its own descendant '" +
                   p->gameObject()->name() + "'");
        return;
    }
    // World values and activity are taken while the old parent is still linked; afterwards the
    // getters would answer for the new one.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = go->activeInHierarchy();
    World* world = World::TryCurrent();

    // The subtree's watchers leave the old ancestors while parent_ still leads to them, and join
    // the new ones once it is replaced. With 2 watchers here, the old ancestors lose 2, the new
    // ones gain 2, and this node ends at 2 again.
    int watched = watchedBelow_;
    CountWatchers(-watched);
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (world && go->scene()) {
        world->RemoveRoot(go);
    }
    parent_ = p;
    // Marked stale as soon as the link changes, so that a pose read during the calls below is
    // worked out under the new parent.
    Invalidate();
    CountWatchers(watched);
    if (p) {
        p->children_.push_back(this);
        GameObject* pg = p->gameObject();
        // The subtree takes on the new parent's scene and template flag, and is only walked when
        // one of them differs. An object moved to the root keeps its scene instead.
        if (pg->scene() != go->scene() || pg->isTemplate() != go->isTemplate())
            SetSceneOfTree(go, pg->scene(), pg->isTemplate());
    } else if (world && go->scene()) {
        world->AddRoot(go, go->scene());
    }
    if (keepWorld) {
        position(worldPos);
        rotation(worldRot);
        Vector3 ps = p ? p->lossyScale() : Vector3(1);
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5. Under a parent scale
        // of almost zero there is no quotient to use, so the world value itself is stored.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    // Kept world poses round differently under the new parent; kept local values move.
    Changed();
    if (world && go->scene()) world->ActivationChanged(go, wasActive);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = &children_;
    if (parent_) {
        list = &parent_->children_;
    } else {
        // A node without a parent is ordered among its scene's roots; outside any scene the index
        // is 0.
        SceneData* scene = gameObject()->scene();
        if (!scene) return 0;
        for (size_t i = 0; i < scene->roots.size(); ++i)
            if (scene->roots[i] == gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The clamp comes after the removal, so the index counts places among the other siblings.
        // Of 4 siblings, 3 remain: index 9 becomes 3 and the item goes last.
        int i = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + i, item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else if (SceneData* scene = gameObject()->scene()) {
        move(scene->roots, gameObject());
    }
}

// Any index beyond the list is clamped to its end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(const std::string& path) const {
    const Transform* node = this;
    size_t start = 0;
    // Each part is matched against direct children only, and the first of equal names wins without
    // trying the others. "A/B" gives part "A" with start 0, then part "B" with start 2, where no
    // further slash ends the loop.
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : node->children_)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        node = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(node == this ? nullptr : node);
}

std::string Transform::Path() const {
    std::string p = gameObject()->name();
    for (const Transform* t = parent_; t; t = t->parent_) p = t->gameObject()->name() + "/" + p;
    return p;
}

namespace {

void SetSceneOfTree(GameObject* go, SceneData* scene, bool isTemplate) {
    World::Current().AssignScene(go, scene, isTemplate);
}

// Watched nodes that may have moved since the last TakeMoved. Room for a busy scene's worth, so
// that listing them allocates nothing from frame to frame; never freed, as transforms of static
// worlds may outlive it at exit.
std::vector<Transform*>& MovedList() {
    static auto* list = [] {
        auto* v = new std::vector<Transform*>();
        v->reserve(256);
        return v;
    }();
    return *list;
}

void Unlist(Transform* t) {
    auto& list = MovedList();
    list.erase(std::remove(list.begin(), list.end(), t), list.end());
}

}  // namespace

Transform::~Transform() {
    // The list holds plain pointers, so a node that stayed in it would be handed out by TakeMoved
    // after its destruction.
    if (listed_) Unlist(this);
}

void Transform::Watch() {
    // Watching does not list the node; it first shows up in TakeMoved after its next change.
    ++watchers_;
    CountWatchers(1);
}

void Transform::Unwatch() {
    // A surplus call is ignored, so it cannot take watchers away from the counts of the nodes
    // above.
    if (watchers_ <= 0) return;
    --watchers_;
    CountWatchers(-1);
    // Only the last watcher to leave drops a pending move; the others still expect it.
    if (watchers_ == 0 && listed_) {
        Unlist(this);
        listed_ = false;
    }
}

void Transform::CountWatchers(int n) {
    if (n == 0) return;
    // Keeping the sums up to date on every ancestor lets ListMoved pass over subtrees without
    // watchers.
    for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ += n;
}

void Transform::ListMoved() {
    // The flag keeps a node that moves many times between two calls of TakeMoved in the list once.
    if (watchers_ > 0 && !listed_) {
        listed_ = true;
        MovedList().push_back(this);
    }
    // Equal counts mean that all watchers sit on this node, so nothing below needs a visit. With 1
    // here and 3 in total, 2 are further down and the walk goes on.
    if (watchedBelow_ == watchers_) return;
    for (Transform* child : children_)
        if (child->watchedBelow_ > 0) child->ListMoved();
}

void Transform::TakeMoved(std::vector<Transform*>& out) {
    out.clear();
    // The swap leaves the shared list empty but with the caller's old buffer, so passing the same
    // vector each time makes two buffers take turns.
    out.swap(MovedList());
    // Without clearing the flags, these nodes would not be listed when they move again.
    for (Transform* t : out) t->listed_ = false;
}

}  // namespace engine
