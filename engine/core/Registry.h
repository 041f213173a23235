#pragma once
// The type registry: component and data types by the names the game uses, their data fields
// and the methods that action lists may call. Only registration code includes this header.
//
//   void RegisterRouteTypes() {
//       Types::Add<WalkPoint>("WalkPoint").Base<Waypoint>()
//           .Field("_speed", &WalkPoint::_speed)
//           .Method("EndWay", &WalkPoint::EndWay);
//       Types::AddEnum<ViewMode>("ViewMode", {{"ToNextPoint", ViewMode::ToNextPoint}, ...});
//   }
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Object.h"

namespace engine {

struct FieldInfo {
    std::string name;
    /// The values a number field may hold, where it was declared with one.
    std::optional<Range> range;
    /// Holds numbers (or vectors or lists of them): such a field is declared with its range.
    bool numeric = false;
    /// Sets the field from data; returns "" or what is wrong ("expected a number").
    std::function<std::string(Object&, const Json&, LoadContext&)> load;
    /// Copies the field for Instantiate, pointing references inside the copied tree into the copy.
    std::function<void(const Object&, Object&, CloneContext&)> copy;
};

struct MethodInfo {
    std::string name;
    ActionArg::Kind arg = ActionArg::Kind::None;
    std::function<void(Object&, const ActionArg&)> invoke;
};

class TypeInfo {
public:
    std::string name;
    std::type_index cppType{typeid(void)};
    const TypeInfo* base = nullptr;
    /// Makes a default instance; null for abstract types.
    std::function<Object*()> create;
    bool isComponent = false;
    bool isStruct = false;  // a plain data type stored by value inside fields

    /// Own and inherited fields, the base's first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(const std::string& field) const;
    const MethodInfo* FindMethod(const std::string& method) const;
    bool IsA(const TypeInfo* other) const;

    std::vector<std::unique_ptr<FieldInfo>> fields;
    std::map<std::string, MethodInfo> methods;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& Base();
    template <class F, class C>
    TypeBuilder& Field(const std::string& name, F C::*member);
    /// A number field (or vector or list of them) whose values must lie in `range`.
    template <class F, class C>
    TypeBuilder& Field(const std::string& name, F C::*member, Range range);
    /// A method action lists may call: void(), or void(one of int, float, bool, string, Object*).
    template <class C, class... A>
    TypeBuilder& Method(const std::string& name, void (C::*method)(A...));

private:
    TypeInfo& info_;
};

class Types {
public:
    /// Registers (or returns the existing registration of) a component or data type.
    template <class T>
    static TypeBuilder<T> Add(const std::string& name);
    /// A plain value type used inside fields (lists of settings and the like).
    template <class T>
    static TypeBuilder<T> AddStruct(const std::string& name);
    template <class E>
    static void AddEnum(const std::string& name, std::vector<std::pair<std::string, E>> values) {
        EnumTable<E>::name = name;
        EnumTable<E>::values = std::move(values);
    }

    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Find(std::type_index t);
    /// The registration of an object's most derived type; null when unregistered.
    static const TypeInfo* Of(const Object& o) { return Find(std::type_index(typeid(o))); }
    static std::vector<const TypeInfo*> All();

private:
    static TypeInfo& Slot(const std::string& name, std::type_index t);
};

// --- template bodies -----------------------------------------------------------------------

template <class T>
TypeBuilder<T> Types::Add(const std::string& name) {
    static_assert(std::is_base_of_v<Object, T>, "registered types derive from Object");
    TypeInfo& info = Slot(name, std::type_index(typeid(T)));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return static_cast<Object*>(new T()); };
    }
    info.isComponent = std::is_base_of_v<class Component, T>;
    return TypeBuilder<T>(info);
}

template <class T>
TypeBuilder<T> Types::AddStruct(const std::string& name) {
    TypeInfo& info = Slot(name, std::type_index(typeid(T)));
    info.isStruct = true;
    return TypeBuilder<T>(info);
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = Types::Find(std::type_index(typeid(B)));
    return *this;
}

template <class T>
template <class F, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(const std::string& name, F C::*member, Range range) {
    static_assert(detail::RangeCheck<F>::supported, "a range bounds numbers, vectors and lists of them");
    Field(name, member);
    FieldInfo& field = *info_.fields.back();
    field.range = range;
    using Codec = FieldCodec<F>;
    if constexpr (std::is_base_of_v<Object, T>) {
        field.load = [member, range](Object& o, const Json& v, LoadContext& ctx) {
            return detail::LoadInRange<F, Codec>(static_cast<T&>(o).*member, v, ctx, range);
        };
    } else {
        StructFields<T>::members.back().load = [member, range](T& t, const Json& v, LoadContext& ctx) {
            return detail::LoadInRange<F, Codec>(t.*member, v, ctx, range);
        };
    }
    return *this;
}

template <class T>
template <class F, class C>
TypeBuilder<T>& TypeBuilder<T>::Field(const std::string& name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    auto field = std::make_unique<FieldInfo>();
    field->name = name;
    field->numeric = detail::RangeCheck<F>::supported;
    if constexpr (std::is_base_of_v<Object, T>) {
        field->load = [member](Object& o, const Json& v, LoadContext& ctx) {
            return FieldCodec<F>::Load(static_cast<T&>(o).*member, v, ctx);
        };
        field->copy = [member](const Object& src, Object& dst, CloneContext& ctx) {
            FieldCodec<F>::Copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, ctx);
        };
    }
    info_.fields.push_back(std::move(field));
    if constexpr (!std::is_base_of_v<Object, T>) {
        // A struct type: its whole-value codecs walk the members registered so far.
        StructFields<T>::members.push_back(
            {name, [member](T& t, const Json& v, LoadContext& ctx) { return FieldCodec<F>::Load(t.*member, v, ctx); },
             [member](const T& s, T& d, CloneContext& ctx) { FieldCodec<F>::Copy(s.*member, d.*member, ctx); }});
    }
    return *this;
}

template <class T>
template <class C, class... A>
TypeBuilder<T>& TypeBuilder<T>::Method(const std::string& name, void (C::*method)(A...)) {
    static_assert(sizeof...(A) <= 1, "action methods take at most one argument");
    MethodInfo m;
    m.name = name;
    if constexpr (sizeof...(A) == 0) {
        m.invoke = [method](Object& o, const ActionArg&) { (dynamic_cast<C&>(o).*method)(); };
    } else {
        using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
        m.arg = detail::ArgKindOf<Arg>();
        m.invoke = [method](Object& o, const ActionArg& a) {
            (dynamic_cast<C&>(o).*method)(detail::ArgValue<Arg>(a));
        };
    }
    info_.methods[name] = std::move(m);
    return *this;
}

}  // namespace engine
