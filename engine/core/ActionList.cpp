/*
 * Binds methods to target objects by name and calls them later in list order. AddAction does the
 * lookup and the argument check once, so Invoke only has to see whether the target still lives.
 * Errors in binding or in a bound method are logged rather than thrown on.
 */
#include "engine/core/ActionList.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {
// Components carry their object's name, not one of their own.
std::string NameOf(const Object* o) {
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject() ? c->gameObject()->name() : "";
    return o->name();
}
}  // namespace

void ActionList::Invoke() const {
    for (const Action& a : actions) {
        if (!a.method) continue;  // a half-loaded entry: its load failed and said so
        // The Ref reads null once its object is destroyed, so this is checked on each call.
        Object* target = a.target.get();
        if (!target) {
            Log::Error("action \"" + a.method->name + "\" skipped: its target has been destroyed");
            continue;
        }
        // Caught per entry, so one failing action does not keep the later ones from running.
        try {
            a.method->invoke(*target, a.arg);
        } catch (const std::exception& e) {
            Log::Error("action \"" + a.method->name + "\" on '" + NameOf(target) + "' failed: " + e.what());
        } catch (...) {
            Log::Error("action \"" + a.method->name + "\" on '" + NameOf(target) + "' failed");
        }
    }
    listeners.Raise();
}

bool ActionList::AddAction(Object* target, const std::string& method, ActionArg arg) {
    if (!target) {
        Log::Error("AddAction \"" + method + "\": the target is null");
        return false;
    }
    const TypeInfo* type = Types::Of(*target);
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m) {
        Log::Error("AddAction: " + (type ? type->name : std::string("an unregistered type")) +
                   " has no action method \"" + method + "\"");
        return false;
    }
    // A method without an argument accepts whatever is passed; the kind is then reset to None
    // below.
    if (m->arg != ActionArg::Kind::None && arg.kind != m->arg) {
        Log::Error("AddAction: \"" + method + "\" takes an argument of another kind");
        return false;
    }
    arg.kind = m->arg;
    actions.push_back({Ref<Object>(target), m, std::move(arg)});
    return true;
}

}  // namespace engine
