#pragma once
// Object pools of the level scene: objects that are needed often and briefly (particle effects,
// projectiles, rope points) are handed out again instead of being made and destroyed each time.
//   Pool          scene objects made from one template, handed out last in, first out
//   ElementsPool  pooled elements (IPoolElement), handed out first in, first out
// A pool owns the objects it has made; an element returns itself to its pool when it is done.
#include <vector>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class Pool;

/// A pooled object's side of the bargain.
class IPoolElement {
public:
    /// Prepares a handed-out element for use (Pool calls it at each hand-out).
    virtual void Reset() = 0;
    /// Puts the element back into its pool (the element or its user, when done).
    virtual void ReturnToPool() = 0;
    /// Tells the element its pool (Pool: at each hand-out; ElementsPool: once, at creation).
    virtual void Set(Pool* pool) = 0;
    /// Starts the element's work once its user has configured it.
    virtual void Begin() = 0;

protected:
    ~IPoolElement() = default;
};

/// A pool of scene objects. Its one operation is reached through the public GetElement, which
/// an element pool hides with its own (C++ allows no second GetElement() override with another
/// result on the same object, so the overridable slot has its own name).
class IPool {
public:
    /// Hands out an object; its element has been Set and Reset.
    GameObject* GetElement() { return GetPoolObject(); }

protected:
    virtual GameObject* GetPoolObject() = 0;
    ~IPool() = default;
};

/// A pool of pooled elements, first in, first out.
class IElemetsPool {
public:
    /// Hands out an element, neither reset nor begun; the user configures it and calls Begin.
    virtual IPoolElement* GetElement() = 0;
    virtual void AddElement(IPoolElement* poolElement) = 0;

protected:
    ~IElemetsPool() = default;
};

/// Scene objects made from `_elementsPrefab`, handed out last in, first out (particle effects).
class Pool : public Component, public IPool {
public:
    /// Takes the last free object, or makes a new copy when none is free (never an error).
    GameObject* GetElement();
    /// Takes an object back: listed once, deactivated, parented under the pool's node.
    void AddElement(GameObject* element);

    /// Makes `_startSize` inactive copies under the pool's node.
    void Start() override;

    Ref<GameObject> _elementsPrefab;  // must carry an IPoolElement component
    int _startSize = 0;
    std::vector<Ref<GameObject>> _elements;  // the free list

protected:
    GameObject* GetPoolObject() override { return GetElement(); }
};

/// Pooled elements handed out first in, first out (projectiles, rope points).
class ElementsPool : public Pool, public IElemetsPool {
public:
    /// The first free element; a new one is made when none is free. Null only when the template
    /// carries no IPoolElement.
    IPoolElement* GetElement() override;
    void AddElement(IPoolElement* element) override;
    using Pool::AddElement;
    /// Makes one more element for the free list; its own Set deactivates and parents it.
    void CreateNewElement();

    /// Replaces Pool's start: checks the template, then makes `_startSize` elements.
    void Start() override;

    // The free list. The elements are components, held by handle so a destroyed one is skipped.
    std::vector<Ref<Component>> _elemets;
};

/// Registers the pools with the data loader.
void RegisterPoolTypes();

}  // namespace game
