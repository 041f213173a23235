/*
 * Turns JSON values into typed fields and reports failure as text, where an empty string means
 * success. Asset paths are resolved at once, but "#" references are queued as fixups in the
 * LoadContext, because the objects they name may not be built yet. The list loader extends
 * ctx.path as it goes down, restores it on success and leaves it on the failing element, so the
 * caller can name the place. Copying an action list remaps its object references through the clone
 * map.
 */
#include "engine/core/FieldCodecs.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/LoaderDetail.h"
#include "engine/core/Registry.h"

namespace engine {

namespace {

// Words a JSON value's type for the "got ..." part of a message. The three number types read the
// same, and binary or discarded values end in the default.
std::string Kind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "a number";
        default: return "an unreadable value";
    }
}

// Reads a list of exactly `n` numbers (or between n and m) into out[0..].
std::string Numbers(const Json& v, size_t n, size_t m, float* out, const char* expected) {
    // The size tests mean something only for a list. A list of the wrong length is reported by its
    // length: [1, 2, 3] for a Vector2 gives "expected [x, y], got a list of 3".
    if (!v.is_array() || v.size() < n || v.size() > m) {
        if (v.is_array()) return std::string("expected ") + expected + ", got a list of " + std::to_string(v.size());
        return detail::TypeMismatch(expected, v);
    }
    // Entries of `out` past the end of the list keep what the caller put there. That is how a
    // three-item colour keeps its alpha of 1.
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number())
            return std::string("expected ") + expected + ", item " + std::to_string(i) + " is " + Kind(v[i]);
        // Finiteness is tested after the conversion, since 1e39 is a finite double but not a
        // finite float. An error can leave `out` partly written, so callers pass a local array and
        // touch the field only when the result is empty.
        out[i] = v[i].get<float>();
        if (!std::isfinite(out[i]))
            return std::string("expected ") + expected + ", item " + std::to_string(i) + " " + v[i].dump() +
                   " is too large for a number";
    }
    return {};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHexColor(const std::string& s, Color& out) {
    // Seven characters are "#" and three pairs, nine add a pair for alpha. Testing the length
    // first keeps s[0] and each s[i + 1] inside the string.
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Alpha stays 1 when the text has only three pairs.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // For "#FF8000" the first pair gives 15 * 16 + 15 = 255, so 1.0, and the second gives 8 *
        // 16 + 0 = 128, so about 0.502.
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Reached only when every digit was valid, so a failed parse leaves the colour as it was.
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Component and Transform are matched directly, with no need of a registry entry. Any other type
// must be registered as a component; an unregistered one counts as not a component, and
// LoadObjectRef then asks for an asset of that very type.
bool IsComponentType(std::type_index t) {
    if (t == std::type_index(typeid(Component)) || t == std::type_index(typeid(Transform))) return true;
    const TypeInfo* info = Types::Find(t);
    return info && info->isComponent;
}

// Offers `go` itself, then each of its components in order, until `assign` takes one.
bool AssignFrom(GameObject* go, std::type_index type, const std::function<bool(Object*)>& assign) {
    // A field of type GameObject or Object takes the game object itself, so its components are
    // never tried.
    if (type == std::type_index(typeid(GameObject)) || type == std::type_index(typeid(Object))) return assign(go);
    for (auto& c : go->components())
        if (assign(c.get())) return true;
    // Nothing matched. With an empty component list `assign` has not run at all, so this call
    // makes sure the field ends up null and does not keep an older value.
    assign(nullptr);
    return false;
}

const char* KindName(ActionArg::Kind k) {
    switch (k) {
        case ActionArg::Kind::None: return "no argument";
        case ActionArg::Kind::Int: return "an integer";
        case ActionArg::Kind::Float: return "a number";
        case ActionArg::Kind::Bool: return "a boolean";
        case ActionArg::Kind::String: return "a string";
        case ActionArg::Kind::Object: return "an object reference";
    }
    return "?";
}

// A number as data files write it: 1000, 0.25, 1e+30.
std::string Number(double v) {
    char text[32];
    // Nine significant digits without trailing zeros: 1000.0 prints as "1000". The longest result,
    // such as -1.23456789e+308, has 16 characters and fits the buffer.
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

}  // namespace

// An infinite bound counts as absent. The short "low..high" form is used only when both ends are
// included; with aboveMin set, 0 and 100 read "above 0 and at most 100".
std::string Range::Text() const {
    const bool low = std::isfinite(min), high = std::isfinite(max);
    if (low && high && !aboveMin) return Number(min) + ".." + Number(max);
    std::string text;
    if (low) text = (aboveMin ? "above " : "at least ") + Number(min);
    if (high) text += (low ? " and at most " : "at most ") + Number(max);
    return text.empty() ? "any finite number" : text;
}

namespace detail {

std::string OutOfRange(double v, const Json& written, const Range& r) {
    // Holds alone would accept infinity when the range has no upper bound, so finiteness is tested
    // first.
    if (std::isfinite(v) && r.Holds(v)) return {};
    // The file's own number is quoted where there is one, because a float widened to double shows
    // rounding: 0.1f would print as 0.100000001. RangeCheck passes a null `written` when it has no
    // matching item, and then the value itself is printed.
    return (written.is_number() ? written.dump() : Number(v)) + " is out of range " + r.Text();
}

std::string TypeMismatch(const char* expected, const Json& v) {
    return std::string("expected ") + expected + ", got " + Kind(v);
}

// `assign` stores an object into the field and returns false when the type does not fit; given
// null, it clears the field. It may run long after this function returns, so for a "#" reference
// the field must keep its address until the fixups have run.
std::string LoadObjectRef(const Json& v, LoadContext& ctx, std::type_index type,
                          std::function<bool(Object*)> assign, const char* typeName) {
    if (v.is_null()) {
        assign(nullptr);
        return {};
    }
    if (!v.is_string()) return TypeMismatch("a reference (\"#id\"), an asset path or null", v);
    const std::string& text = v.get_ref<const std::string&>();
    (void)typeName;
    if (text.starts_with("#")) {
        // Resolved once every object of the file exists. The type's name is for the error only.
        auto find = ctx.findObject;
        // The closure owns copies of the text and the callbacks, and the fixup stores the path as
        // it is now. By the time it runs, ctx.path has moved on to other fields.
        ctx.fixups.push_back({ctx.path, [text, type, assign = std::move(assign), find = std::move(find)]() -> std::string {
                                  std::string error;
                                  GameObject* go = find ? find(text, error) : nullptr;
                                  if (!go) return error.empty() ? "\"" + text + "\" does not resolve" : error;
                                  if (!AssignFrom(go, type, assign))
                                      return "\"" + text + "\" has no " + TypeDisplayName(type);
                                  return {};
                              }});
        return {};
    }
    if (text.empty()) return "an empty reference: use null for none";
    if (!ctx.loadAsset) return "asset paths cannot be used here";
    std::string error;
    // A component cannot be loaded as an asset by itself, so a component field loads the prefab as
    // a GameObject and then picks from it.
    bool viaPrefab = type == std::type_index(typeid(GameObject)) || IsComponentType(type);
    Object* asset = ctx.loadAsset(text, viaPrefab ? std::type_index(typeid(GameObject)) : type, error);
    if (!asset) return error.empty() ? "no asset \"" + text + "\"" : error;
    if (viaPrefab) {
        auto* root = dynamic_cast<GameObject*>(asset);
        // Only the prefab's root and its own components are offered, and the first component that
        // `assign` accepts wins.
        if (!root || !AssignFrom(root, type, assign)) return "the prefab \"" + text + "\" has no " + TypeDisplayName(type);
        return {};
    }
    // For other assets `assign` does the type check: a Ref field uses a dynamic_cast and refuses
    // an object of another class.
    if (!assign(asset)) return "the asset \"" + text + "\" is not a " + TypeDisplayName(type);
    return {};
}

std::string LoadActionList(ActionList& list, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) return TypeMismatch("a list of actions", v);
    // Clearing before the resize gives default entries, so nothing from an earlier load of the
    // same list survives.
    list.actions.clear();
    list.actions.resize(v.size());  // fixups write into these entries by index
    const std::string listPath = ctx.path;
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        ctx.path = listPath + "/" + std::to_string(i);
        if (!e.is_object()) return TypeMismatch("an action object", e);
        // Unknown keys are refused before any field is read, so a misspelt "methd" is reported by
        // its own name and not as a missing method.
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            if (k != "target" && k != "component" && k != "method" && k != "arg") {
                ctx.path += "/" + k;
                return "unknown field \"" + k + "\"";
            }
        }
        auto target = e.find("target");
        if (target == e.end() || !target->is_string() || !target->get<std::string>().starts_with("#")) {
            // A missing target is reported at the action itself, since there is no element below
            // it to point to.
            if (target != e.end()) ctx.path += "/target";
            return target == e.end() ? "an action needs a \"target\" (\"#id\")"
                                     : "expected a reference (\"#id\"), got " +
                                           (target->is_string() ? "\"" + target->get<std::string>() + "\"" : Kind(*target));
        }
        auto method = e.find("method");
        if (method == e.end() || !method->is_string()) {
            if (method != e.end()) ctx.path += "/method";
            return method == e.end() ? "an action needs a \"method\"" : TypeMismatch("a method name", *method);
        }
        const TypeInfo* type = nullptr;
        auto component = e.find("component");
        if (component != e.end()) {
            if (!component->is_string()) {
                ctx.path += "/component";
                return TypeMismatch("a component type name", *component);
            }
            type = Types::Find(component->get<std::string>());
            if (!type || !type->isComponent) {
                ctx.path += "/component";
                return "unknown component type \"" + component->get<std::string>() + "\"";
            }
        } else {
            // Without a "component" the method is looked up on GameObject's own registered type,
            // and the fixup below then targets the game object itself.
            type = Types::Find(std::type_index(typeid(GameObject)));
            if (!type) return "an action needs a \"component\"";
        }
        const std::string methodName = method->get<std::string>();
        // The method is looked up now, from the type alone, so a wrong name fails the load at
        // once. Only finding the target object has to wait for the fixups.
        const MethodInfo* m = type->FindMethod(methodName);
        if (!m) {
            ctx.path += "/method";
            return type->name + " has no action method \"" + methodName + "\"";
        }
        Action& action = list.actions[i];
        action.method = m;
        action.arg.kind = m->arg;
        auto arg = e.find("arg");
        // A missing "arg" and an explicit null are treated alike. Both are fine for a method
        // without an argument and for an object argument, which then stays null; the other kinds
        // need a value.
        if (arg == e.end() || arg->is_null()) {
            if (m->arg != ActionArg::Kind::None && m->arg != ActionArg::Kind::Object)
                return methodName + " takes " + std::string(KindName(m->arg)) + " \"arg\"";
        } else {
            ctx.path += "/arg";
            ActionArg& a = action.arg;
            switch (m->arg) {
                case ActionArg::Kind::None: return methodName + " takes no argument";
                case ActionArg::Kind::Int:
                    if (!arg->is_number_integer()) return TypeMismatch("an integer", *arg);
                    if (arg->get<int64_t>() < INT_MIN || arg->get<int64_t>() > INT_MAX) return "the integer is out of range";
                    a.i = arg->get<int>();
                    break;
                case ActionArg::Kind::Float:
                    if (!arg->is_number()) return TypeMismatch("a number", *arg);
                    a.f = arg->get<float>();
                    if (!std::isfinite(a.f)) return "the number " + arg->dump() + " is too large";
                    break;
                case ActionArg::Kind::Bool:
                    if (!arg->is_boolean()) return TypeMismatch("a boolean", *arg);
                    a.b = arg->get<bool>();
                    break;
                case ActionArg::Kind::String:
                    if (!arg->is_string()) return TypeMismatch("a string", *arg);
                    a.s = arg->get<std::string>();
                    break;
                case ActionArg::Kind::Object: {
                    ActionList* owner = &list;
                    // The lambda can accept whatever it is given, because asking for the
                    // GameObject type already limits what is offered. ctx.path ends in "/arg"
                    // here, so a deferred error names the argument.
                    std::string err = LoadObjectRef(*arg, ctx, std::type_index(typeid(GameObject)),
                                                    [owner, i](Object* o) {
                                                        owner->actions[i].arg.object = o;
                                                        return true;
                                                    },
                                                    "GameObject");
                    if (!err.empty()) return err;
                    break;
                }
            }
            // Steps back from "/arg" so that the target's fixup is queued under "/target" of the
            // action.
            ctx.path = listPath + "/" + std::to_string(i);
        }
        // The target: the game object itself, or its component of the named type.
        ActionList* owner = &list;
        auto find = ctx.findObject;
        std::string ref = target->get<std::string>();
        // The fixup holds the list's address and an index, so the ActionList must stay in place
        // and keep its entries until the fixups have run. `component` is captured as a plain flag,
        // since the JSON iterator is not needed later.
        ctx.fixups.push_back({ctx.path + "/target", [owner, i, find, ref, type, component = component != e.end()]() -> std::string {
                                  std::string error;
                                  GameObject* go = find ? find(ref, error) : nullptr;
                                  if (!go) return error.empty() ? "\"" + ref + "\" does not resolve" : error;
                                  if (!component) {
                                      owner->actions[i].target = go;
                                      return {};
                                  }
                                  for (auto& c : go->components()) {
                                      const TypeInfo* t = Types::Of(*c);
                                      // Takes the first component whose registered type passes IsA
                                      // for the named type. Components without a registered type
                                      // are passed over.
                                      if (t && t->IsA(type)) {
                                          owner->actions[i].target = c.get();
                                          return {};
                                      }
                                  }
                                  return "\"" + ref + "\" has no " + type->name;
                              }});
    }
    ctx.path = listPath;
    return {};
}

// Copies methods and plain arguments as they are, then remaps the object references. An object in
// the clone map is replaced by its copy, while one outside it, such as a shared asset, stays the
// same. The map must already hold the copies, or the clone would go on pointing at the source's
// objects.
void CopyActionList(const ActionList& src, ActionList& dst, CloneContext& ctx) {
    dst.actions = src.actions;
    for (Action& a : dst.actions) {
        if (Object* t = a.target.get()) a.target = ctx.Mapped(t);
        if (Object* o = a.arg.object.get()) a.arg.object = ctx.Mapped(o);
    }
}

}  // namespace detail

std::string FieldCodec<bool>::Load(bool& out, const Json& v, LoadContext&) {
    if (!v.is_boolean()) return detail::TypeMismatch("a boolean", v);
    out = v.get<bool>();
    return {};
}

std::string FieldCodec<int>::Load(int& out, const Json& v, LoadContext&) {
    if (v.is_number_float()) {
        double d = v.get<double>();
        // 3.0 is an integer written loosely; 3.5 is not.
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) {
            // The range test above has to come first, because converting a double outside the
            // range of int is undefined behaviour.
            out = static_cast<int>(d);
            return {};
        }
        return "expected an integer, got " + v.dump();
    }
    if (!v.is_number_integer()) return detail::TypeMismatch("an integer", v);
    // Unsigned values are compared as uint64_t. Read as int64_t, 18446744073709551615 would turn
    // into -1 and pass the test.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)
                               : v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX)
        return "the integer " + v.dump() + " is out of range";
    out = static_cast<int>(v.get<int64_t>());
    return {};
}

std::string FieldCodec<float>::Load(float& out, const Json& v, LoadContext&) {
    if (!v.is_number()) return detail::TypeMismatch("a number", v);
    // Beyond float range the value would become infinite, which nothing in the game can use.
    float f = v.get<float>();
    if (!std::isfinite(f)) return "the number " + v.dump() + " is too large";
    out = f;
    return {};
}

std::string FieldCodec<std::string>::Load(std::string& out, const Json& v, LoadContext&) {
    if (!v.is_string()) return detail::TypeMismatch("a string", v);
    out = v.get<std::string>();
    return {};
}

std::string FieldCodec<Vector2>::Load(Vector2& out, const Json& v, LoadContext&) {
    float n[2];
    std::string err = Numbers(v, 2, 2, n, "[x, y]");
    if (err.empty()) out = Vector2(n[0], n[1]);
    return err;
}

std::string FieldCodec<Vector3>::Load(Vector3& out, const Json& v, LoadContext&) {
    float n[3];
    std::string err = Numbers(v, 3, 3, n, "[x, y, z]");
    if (err.empty()) out = Vector3(n[0], n[1], n[2]);
    return err;
}

std::string FieldCodec<Quaternion>::Load(Quaternion& out, const Json& v, LoadContext&) {
    // The file holds three angles, not the four parts of a quaternion, so a list of four is
    // refused.
    float n[3];
    std::string err = Numbers(v, 3, 3, n, "Euler degrees [x, y, z]");
    if (err.empty()) out = Euler(n[0], n[1], n[2]);
    return err;
}

std::string FieldCodec<Color>::Load(Color& out, const Json& v, LoadContext&) {
    if (v.is_string()) {
        // ParseHexColor writes to the field only on success, so no local copy is needed here.
        if (!ParseHexColor(v.get<std::string>(), out))
            return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + v.get<std::string>() + "\"";
        return {};
    }
    // The fourth entry starts at 1, so [1, 0, 0] loads as opaque red.
    float n[4] = {1, 1, 1, 1};
    std::string err = Numbers(v, 3, 4, n, "a colour [r, g, b(, a)] or \"#RRGGBB\"");
    if (err.empty()) out = Color(n[0], n[1], n[2], n[3]);
    return err;
}

std::string FieldCodec<LayerMask>::Load(LayerMask& out, const Json& v, LoadContext&) {
    if (v.is_number_integer()) {
        // A signed -1 is the usual way to write "everything".
        int64_t bits = v.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), 1ull << 33))
                                              : v.get<int64_t>();
        // Huge unsigned values were cut to 2^33 above, which is still beyond UINT32_MAX, so they
        // fail here and do not wrap to a negative number that would pass.
        if (bits < INT32_MIN || bits > static_cast<int64_t>(UINT32_MAX)) return "the layer mask " + v.dump() + " is out of range";
        // The conversion is modulo 2^32: -1 becomes 0xFFFFFFFF, the same mask as 4294967295.
        out.value = static_cast<uint32_t>(bits);
        return {};
    }
    if (!v.is_array()) return detail::TypeMismatch("a layer mask (a number or a list of layers)", v);
    uint32_t bits = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& layer = v[i];
        if (!layer.is_number_integer() || layer.get<int64_t>() < 0 || layer.get<int64_t>() > 31)
            return "expected layers 0..31, item " + std::to_string(i) + " is " + layer.dump();
        // Each layer sets one bit, so [0, 3] gives 1 | 8 = 9. Repeated layers change nothing and
        // an empty list gives mask 0. The check above keeps the shift within 0..31, where it is
        // defined for 32 bits.
        bits |= 1u << layer.get<int>();
    }
    out.value = bits;
    return {};
}

}  // namespace engine
