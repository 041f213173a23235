#include "game/frame/Pool.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace game {

namespace {

// The element is a component of the pooled object; the free list holds it by that handle.
Component* AsComponent(IPoolElement* element) { return dynamic_cast<Component*>(element); }

}  // namespace

// --- Pool ----------------------------------------------------------------------------------

void Pool::Start() {
    if (!_elementsPrefab) return;
    for (int i = 0; i < _startSize; ++i) {
        GameObject* copy = Instantiate(_elementsPrefab.get());
        if (!copy) continue;
        copy->SetActive(false);
        copy->transform()->SetParent(transform());
        _elements.push_back(copy);
    }
}

GameObject* Pool::GetElement() {
    // Objects destroyed by someone else while they waited here cannot be handed out again.
    while (!_elements.empty() && !_elements.back()) _elements.pop_back();

    GameObject* element = nullptr;
    if (!_elements.empty()) {
        element = _elements.back().get();
    } else if (_elementsPrefab) {
        element = Instantiate(_elementsPrefab.get());
    }
    if (!element) return nullptr;

    auto listed = std::find(_elements.begin(), _elements.end(), Ref<GameObject>(element));
    if (listed != _elements.end()) _elements.erase(listed);

    if (auto* poolElement = element->GetComponent<IPoolElement>()) {
        poolElement->Set(this);
        poolElement->Reset();
    }
    return element;
}

void Pool::AddElement(GameObject* element) {
    if (!element) return;
    // Listed once: an object returned twice must not be handed out to two users.
    if (std::find(_elements.begin(), _elements.end(), Ref<GameObject>(element)) == _elements.end())
        _elements.push_back(element);
    element->SetActive(false);
    element->transform()->SetParent(transform());
}

// --- ElementsPool --------------------------------------------------------------------------

void ElementsPool::Start() {
    if (!_elementsPrefab || !_elementsPrefab->GetComponent<IPoolElement>()) {
        Log::Error("Prefab doesn't exitst IPoolElemets");
        return;
    }
    for (int i = 0; i < _startSize; ++i) CreateNewElement();
}

void ElementsPool::CreateNewElement() {
    // A template without a pooled element could only make copies that nobody owns.
    if (!_elementsPrefab || !_elementsPrefab->GetComponent<IPoolElement>()) return;
    GameObject* copy = Instantiate(_elementsPrefab.get());
    if (!copy) return;
    auto* element = copy->GetComponent<IPoolElement>();
    element->Set(this);
    _elemets.push_back(AsComponent(element));
}

IPoolElement* ElementsPool::GetElement() {
    std::erase_if(_elemets, [](const Ref<Component>& e) { return !e; });
    if (_elemets.empty()) CreateNewElement();
    if (_elemets.empty()) return nullptr;  // the template carries no pooled element
    Component* first = _elemets.front().get();
    _elemets.erase(_elemets.begin());
    return dynamic_cast<IPoolElement*>(first);
}

void ElementsPool::AddElement(IPoolElement* element) {
    if (Component* c = AsComponent(element)) _elemets.push_back(c);
}

void RegisterPoolTypes() {
    Types::Add<Pool>("Pool")
        .Field("_elementsPrefab", &Pool::_elementsPrefab)
        .Field("_startSize", &Pool::_startSize, Range::Between(0, 1000))
        .Field("_elements", &Pool::_elements);
    Types::Add<ElementsPool>("ElementsPool").Base<Pool>();
}

}  // namespace game
