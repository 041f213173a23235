#pragma once
// An action list is data: (target object, method name, optional argument) entries bound at load
// time to methods that component types register by name, plus listeners added at run time.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {

struct MethodInfo;

struct ActionArg {
    enum class Kind { None, Int, Float, Bool, String, Object } kind = Kind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Ref<Object> object;
};

struct Action {
    Ref<Object> target;  // a component (or a game object for its own methods)
    const MethodInfo* method = nullptr;
    ActionArg arg;
};

class ActionList {
public:
    /// Calls every bound action in order (a dead target is skipped with an error line), then
    /// the run-time listeners.
    void Invoke() const;
    /// Binds `method` of `target`'s registered type; false (and an error line) when unknown.
    bool AddAction(Object* target, const std::string& method, ActionArg arg = {});
    template <class T, class M>
    void AddListener(T* object, M method) {
        listeners.Subscribe(object, method);
    }
    template <class T, class M>
    void RemoveListener(T* object, M method) {
        listeners.Unsubscribe(object, method);
    }

    std::vector<Action> actions;
    mutable Event<> listeners;
};

}  // namespace engine
