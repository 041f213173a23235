/*
 * Keeps one TypeInfo for each registered C++ type and answers look-ups by data name or by
 * type_index. Slot creates an entry and files it under both keys; the builder that the templates
 * return then fills in its base, fields and methods. Queries on an entry walk the chain of base
 * pointers from the derived type upwards. All the look-ups share the one table that T() returns.
 */
#include "engine/core/Registry.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/LoaderDetail.h"

namespace engine {

namespace {

// The vector owns the entries and both maps borrow pointers to them. Those pointers survive growth
// of the vector because each entry is a heap allocation of its own.
struct Table {
    std::vector<std::unique_ptr<TypeInfo>> types;  // registration order
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};

Table& T() {
    // Built on first use, so registration that runs during static initialisation elsewhere still
    // finds a constructed table.
    static Table table;
    return table;
}

}  // namespace

namespace detail {

std::string Demangle(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : mangled;
    // The demangler allocates its result with malloc, so it must go back through free, which also
    // accepts the null of a failed call.
    std::free(plain);
    return out;
}

std::string TypeDisplayName(std::type_index t) {
    if (const TypeInfo* info = Types::Find(t)) return info->name;
    std::string name = Demangle(t.name());
    // The prefix is 8 characters long: an unregistered engine::Foo is shown as Foo.
    if (name.starts_with("engine::")) name.erase(0, 8);
    return name;
}

}  // namespace detail

using detail::Demangle;

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    // Recursion puts the root type's fields first. A name registered at two levels is listed twice
    // here, while FindField returns only the derived one.
    std::vector<const FieldInfo*> out = base ? base->AllFields() : std::vector<const FieldInfo*>{};
    for (auto& f : fields) out.push_back(f.get());
    return out;
}

const FieldInfo* TypeInfo::FindField(const std::string& field) const {
    // The most derived registration wins when a subtype registers the same name again.
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f->name == field) return f.get();
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& method) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->methods.find(method);
        if (it != t->methods.end()) return &it->second;
    }
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    if (!other) return false;
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

TypeInfo& Types::Slot(const std::string& name, std::type_index t) {
    Table& table = T();
    // The C++ type is the identity: adding it again returns the same entry, so further fields join
    // the earlier ones.
    if (auto it = table.byType.find(t); it != table.byType.end()) {
        TypeInfo& existing = *it->second;
        assert(existing.name == name && "a C++ type is registered under two names");
        return existing;
    }
    if (auto it = table.byName.find(name); it != table.byName.end()) {
        // Two C++ types under one data name: the files could not say which they mean.
        Log::Error("type name \"" + name + "\" is registered twice (" + Demangle(it->second->cppType.name()) +
                   " and " + Demangle(t.name()) + "); the second registration replaces the first");
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = t;
    TypeInfo* raw = info.get();
    table.types.push_back(std::move(info));
    // After a name clash the older entry stays owned and can still be found by its C++ type; only
    // the name now leads to the new one.
    table.byName[name] = raw;
    table.byType[t] = raw;
    return *raw;
}

const TypeInfo* Types::Find(const std::string& name) {
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second;
}

const TypeInfo* Types::Find(std::type_index t) {
    auto it = T().byType.find(t);
    return it == T().byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Types::All() {
    std::vector<const TypeInfo*> out;
    for (auto& t : T().types) out.push_back(t.get());
    return out;
}

namespace detail {

const TypeInfo* StructTypeOf(std::type_index t) {
    const TypeInfo* info = Types::Find(t);
    return info && info->isStruct ? info : nullptr;
}

std::string UnregisteredStruct(const char* cppName) {
    return "the field's type " + Demangle(cppName) + " is not registered (Types::AddStruct)";
}

}  // namespace detail

}  // namespace engine
