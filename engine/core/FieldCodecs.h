#pragma once
// How each kind of data field is read from a scene, prefab or asset file, and copied by
// Instantiate. Data loading is the only code that knows JSON: components see typed fields.
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

using Json = nlohmann::json;
class GameObject;
class Component;

/// The values a number field may hold (each item of a vector or list), both ends included
/// unless `aboveMin` (sizes and masses above 0). Declared once where the field is registered:
///   .Field("_startSize", &Pool::_startSize, Range::Between(0, 1000))
/// The loader refuses a value outside it; --check-scenes lists every such value.
struct Range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool aboveMin = false;

    static constexpr Range Between(double lo, double hi) { return {lo, hi, false}; }
    static constexpr Range AtLeast(double lo) { return {lo, std::numeric_limits<double>::infinity(), false}; }
    /// Above `lo` (not `lo` itself) and at most `hi`.
    static constexpr Range Above(double lo, double hi = std::numeric_limits<double>::infinity()) { return {lo, hi, true}; }
    bool Holds(double v) const { return (aboveMin ? v > min : v >= min) && v <= max; }
    /// "0..1000", "above 0", "at least 1", "above 0 and at most 100".
    std::string Text() const;
};

/// What a field loader may ask of the file being loaded.
struct LoadContext {
    std::string file;  // for messages: "assets/scenes/Level1.json"
    std::string path;  // JSON path of the value being read: "/objects/2/components/0/_speed"
    /// Resolves "#id" or "#id/Child/Path" among the objects of this file (after all are built).
    std::function<GameObject*(const std::string& ref, std::string& error)> findObject;
    /// Loads an asset by path for a field of this C++ type; null with an error when it fails.
    std::function<Object*(const std::string& path, std::type_index type, std::string& error)> loadAsset;
    /// Work that needs every object of the file built first (references). Each returns "" or an
    /// error; `path` is the JSON path to name in that error.
    struct Fixup {
        std::string path;
        std::function<std::string()> run;
    };
    std::vector<Fixup> fixups;
    /// When set (--check-scenes), out-of-range values are listed here and the load goes on, so
    /// one pass names every one of them; otherwise the first fails the load.
    struct Problem {
        std::string path;
        std::string what;
    };
    std::vector<Problem>* rangeProblems = nullptr;
};

/// Instantiate's map from source objects to their copies.
struct CloneContext {
    std::unordered_map<const Object*, Object*> map;
    Object* Mapped(const Object* o) const {
        auto it = map.find(o);
        return it == map.end() ? const_cast<Object*>(o) : it->second;
    }
};

template <class E>
struct EnumTable {
    static inline std::string name;
    static inline std::vector<std::pair<std::string, E>> values;
};

template <class T>
struct StructFields {
    struct Member {
        std::string name;
        std::function<std::string(T&, const Json&, LoadContext&)> load;
        std::function<void(const T&, T&, CloneContext&)> copy;
    };
    static inline std::vector<Member> members;
};

namespace detail {
/// "" when `v` is inside `r`, else what is wrong, naming the value as the file wrote it
/// (`written`): "1e+30 is out of range 0..10".
std::string OutOfRange(double v, const Json& written, const Range& r);

template <class F>
struct RangeCheck {
    static constexpr bool supported = false;
};
template <class F>
    requires(std::is_arithmetic_v<F> && !std::is_same_v<F, bool>)
struct RangeCheck<F> {
    static constexpr bool supported = true;
    static std::string Check(const F& v, const Json& written, const Range& r) {
        return OutOfRange(static_cast<double>(v), written, r);
    }
};
template <>
struct RangeCheck<Vector2> {
    static constexpr bool supported = true;
    static std::string Check(const Vector2& v, const Json& written, const Range& r) {
        for (int i = 0; i < 2; ++i)
            if (std::string e = OutOfRange(v[i], written.is_array() && written.size() > size_t(i) ? written[i] : Json(), r);
                !e.empty())
                return "item " + std::to_string(i) + ": " + e;
        return {};
    }
};
template <>
struct RangeCheck<Vector3> {
    static constexpr bool supported = true;
    static std::string Check(const Vector3& v, const Json& written, const Range& r) {
        for (int i = 0; i < 3; ++i)
            if (std::string e = OutOfRange(v[i], written.is_array() && written.size() > size_t(i) ? written[i] : Json(), r);
                !e.empty())
                return "item " + std::to_string(i) + ": " + e;
        return {};
    }
};
template <class F>
struct RangeCheck<std::vector<F>> {
    static constexpr bool supported = RangeCheck<F>::supported;
    static std::string Check(const std::vector<F>& v, const Json& written, const Range& r) {
        for (size_t i = 0; i < v.size(); ++i) {
            const Json item = written.is_array() && written.size() > i ? written[i] : Json();
            if (std::string e = RangeCheck<F>::Check(v[i], item, r); !e.empty()) return "item " + std::to_string(i) + ": " + e;
        }
        return {};
    }
};

/// Loads a value with its codec, then holds it to `range`: fails, or lists the problem and goes
/// on when the context collects them.
template <class F, class Codec>
std::string LoadInRange(F& out, const Json& v, LoadContext& ctx, const Range& range) {
    std::string err = Codec::Load(out, v, ctx);
    if (!err.empty()) return err;
    err = RangeCheck<F>::Check(out, v, range);
    if (err.empty() || !ctx.rangeProblems) return err;
    ctx.rangeProblems->push_back({ctx.path, err});
    return {};
}

std::string TypeMismatch(const char* expected, const Json& v);
/// Resolves a reference or asset path into an Object for a Ref<T> field (deferred for "#...").
std::string LoadObjectRef(const Json& v, LoadContext& ctx, std::type_index type,
                          std::function<bool(Object*)> assign, const char* typeName);
std::string LoadActionList(ActionList& list, const Json& v, LoadContext& ctx);
void CopyActionList(const ActionList& src, ActionList& dst, CloneContext& ctx);

template <class T>
std::string LoadStructMembers(T& value, const Json& v, LoadContext& ctx,
                              const std::vector<typename StructFields<T>::Member>& members) {
    if (!v.is_object()) return TypeMismatch("an object", v);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const typename StructFields<T>::Member* m = nullptr;
        for (auto& candidate : members)
            if (candidate.name == it.key()) m = &candidate;
        if (!m) {
            ctx.path += "/" + it.key();
            return "unknown field \"" + it.key() + "\"";
        }
        std::string saved = ctx.path;
        ctx.path += "/" + it.key();
        std::string err = m->load(value, it.value(), ctx);
        if (!err.empty()) return err;  // path stays on the failing member
        ctx.path = saved;
    }
    return {};
}

template <class A>
constexpr ActionArg::Kind ArgKindOf() {
    if constexpr (std::is_same_v<A, int>) return ActionArg::Kind::Int;
    else if constexpr (std::is_same_v<A, float>) return ActionArg::Kind::Float;
    else if constexpr (std::is_same_v<A, bool>) return ActionArg::Kind::Bool;
    else if constexpr (std::is_same_v<A, std::string>) return ActionArg::Kind::String;
    else return ActionArg::Kind::Object;
}
template <class A>
A ArgValue(const ActionArg& a) {
    if constexpr (std::is_same_v<A, int>) return a.i;
    else if constexpr (std::is_same_v<A, float>) return a.f;
    else if constexpr (std::is_same_v<A, bool>) return a.b;
    else if constexpr (std::is_same_v<A, std::string>) return a.s;
    else return dynamic_cast<A>(a.object.get());
}
}  // namespace detail

/// The primary template covers enums (by name) and registered struct types.
template <class F, class Enable = void>
struct FieldCodec {
    static std::string Load(F& out, const Json& v, LoadContext& ctx);
    static void Copy(const F& src, F& dst, CloneContext& ctx);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Load(E& out, const Json& v, LoadContext&) {
        if (!v.is_string()) return detail::TypeMismatch("an enum name", v);
        for (auto& [n, value] : EnumTable<E>::values)
            if (n == v.get<std::string>()) {
                out = value;
                return {};
            }
        return "unknown " + EnumTable<E>::name + " value \"" + v.get<std::string>() + "\"";
    }
    static void Copy(const E& s, E& d, CloneContext&) { d = s; }
};

template <>
struct FieldCodec<bool> {
    static std::string Load(bool& out, const Json& v, LoadContext&);
    static void Copy(const bool& s, bool& d, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<int> {
    static std::string Load(int& out, const Json& v, LoadContext&);
    static void Copy(const int& s, int& d, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<float> {
    static std::string Load(float& out, const Json& v, LoadContext&);
    static void Copy(const float& s, float& d, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<std::string> {
    static std::string Load(std::string& out, const Json& v, LoadContext&);
    static void Copy(const std::string& s, std::string& d, CloneContext&) { d = s; }
};
/// [x, y]
template <>
struct FieldCodec<Vector2> {
    static std::string Load(Vector2& out, const Json& v, LoadContext&);
    static void Copy(const Vector2& s, Vector2& d, CloneContext&) { d = s; }
};
/// [x, y, z]
template <>
struct FieldCodec<Vector3> {
    static std::string Load(Vector3& out, const Json& v, LoadContext&);
    static void Copy(const Vector3& s, Vector3& d, CloneContext&) { d = s; }
};
/// Euler degrees [x, y, z] (applied z, x, y).
template <>
struct FieldCodec<Quaternion> {
    static std::string Load(Quaternion& out, const Json& v, LoadContext&);
    static void Copy(const Quaternion& s, Quaternion& d, CloneContext&) { d = s; }
};
/// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static std::string Load(Color& out, const Json& v, LoadContext&);
    static void Copy(const Color& s, Color& d, CloneContext&) { d = s; }
};
/// A number (the bit mask) or a list of layer numbers.
template <>
struct FieldCodec<LayerMask> {
    static std::string Load(LayerMask& out, const Json& v, LoadContext&);
    static void Copy(const LayerMask& s, LayerMask& d, CloneContext&) { d = s; }
};
/// A list of {"target": "#id", "component": "Type", "method": "Name", "arg": value}.
template <>
struct FieldCodec<ActionList> {
    static std::string Load(ActionList& out, const Json& v, LoadContext& ctx) { return detail::LoadActionList(out, v, ctx); }
    static void Copy(const ActionList& s, ActionList& d, CloneContext& ctx) { detail::CopyActionList(s, d, ctx); }
};
/// "#id" or "#id/Child/Path" in the same file (its T component), an asset path ("prefabs/Enemy",
/// "Materials/Red"), or null.
template <class T>
struct FieldCodec<Ref<T>> {
    static std::string Load(Ref<T>& out, const Json& v, LoadContext& ctx) {
        return detail::LoadObjectRef(
            v, ctx, std::type_index(typeid(T)),
            [&out](Object* o) {
                if (!o) {
                    out = nullptr;
                    return true;
                }
                T* t = dynamic_cast<T*>(o);
                out = t;
                return t != nullptr;
            },
            typeid(T).name());
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, CloneContext& ctx) {
        T* src = s.get();
        d = src ? dynamic_cast<T*>(ctx.Mapped(src)) : nullptr;
    }
};
template <class F>
struct FieldCodec<std::vector<F>> {
    static std::string Load(std::vector<F>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) return detail::TypeMismatch("a list", v);
        out.clear();
        out.resize(v.size());  // elements keep their addresses: deferred references write into them
        std::string saved = ctx.path;
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.path = saved + "/" + std::to_string(i);
            std::string err = FieldCodec<F>::Load(out[i], v[i], ctx);
            if (!err.empty()) return err;
        }
        ctx.path = saved;
        return {};
    }
    static void Copy(const std::vector<F>& s, std::vector<F>& d, CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<F>::Copy(s[i], d[i], ctx);
    }
};

class TypeInfo;
namespace detail {
const TypeInfo* StructTypeOf(std::type_index t);
std::string UnregisteredStruct(const char* cppName);
}  // namespace detail

template <class F, class Enable>
std::string FieldCodec<F, Enable>::Load(F& out, const Json& v, LoadContext& ctx) {
    if (!detail::StructTypeOf(std::type_index(typeid(F)))) return detail::UnregisteredStruct(typeid(F).name());
    return detail::LoadStructMembers(out, v, ctx, StructFields<F>::members);
}

template <class F, class Enable>
void FieldCodec<F, Enable>::Copy(const F& src, F& dst, CloneContext& ctx) {
    dst = src;
    for (auto& m : StructFields<F>::members) m.copy(src, dst, ctx);
}

}  // namespace engine
