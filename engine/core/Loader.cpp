/*
 * Turns JSON scene, prefab and data asset files into objects, copies object trees, and checks a
 * whole assets folder. ReadJson parses a file, then BuildObject walks it, recursing through
 * BuildChildren and reaching prefabs through BuildInstance and Assets::Load, which leads back to
 * LoadPrefab by the loader registered in RegisterCoreTypes. One FileBuild holds a file's ids,
 * roots and deferred references, and RunFixups resolves those references once the file's objects
 * exist. Steps return null on success or a Failure with a JSON path, and a failed scene or prefab
 * has its objects discarded. During a check, collectRanges gathers out-of-range values in a list
 * instead of stopping the build.
 */
#include "engine/core/Loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include "engine/core/Assets.h"
#include "engine/core/LoaderLimits.h"
#include "engine/core/LoaderDetail.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// Joins the parts with ": " and leaves out an empty path, for example "a.json: /objects/0/layer: a
// layer is 0..31, got 40".
std::string LoadError::Text() const {
    std::string text = file;
    if (!path.empty()) text += ": " + path;
    return text + ": " + what;
}

// The main error comes first, then one line for each entry of `others`. The list is flat: an
// entry's own `others` are not followed.
std::vector<std::string> LoadError::Lines() const {
    std::vector<std::string> lines{Text()};
    for (const LoadError& e : others) lines.push_back(e.Text());
    return lines;
}

namespace {

// A failed step: where in the file and what is wrong.
struct Failure {
    std::string path;
    std::string what;
};
using Result = std::unique_ptr<Failure>;  // null when the step succeeded

// Makes a non-null Result, which callers treat as true. That is why steps are chained as "if (auto
// r = Step()) return r;".
Result Fail(std::string path, std::string what) { return std::make_unique<Failure>(Failure{std::move(path), std::move(what)}); }

// Set while --check-scenes walks the assets: every file built then lists all its out-of-range
// values instead of stopping at the first.
bool collectRanges = false;
// Prefab files loading inside one another right now.
int prefabNesting = 0;

// One file being built: its ids, its deferred references and what it has made so far.
struct FileBuild {
    std::string file;
    // Ids count within one file only. A prefab is built with a FileBuild of its own, so its inner
    // ids cannot clash with, or be seen from, the scene that uses it.
    std::map<std::string, GameObject*> ids;
    LoadContext ctx;
    // Only parentless objects are listed; the rest hang below them, so destroying the roots
    // removes the whole build.
    std::vector<GameObject*> roots;
    std::vector<LoadContext::Problem> rangeProblems;
    int depth = 0;  // levels of children below the root being built
    // Set only when the document belongs to the loader. LoadSceneJson is given its caller's
    // document, which has to stay intact.
    bool spendJson = false;

    // Ties the context to this build: references are resolved among its ids and assets go through
    // Assets. Outside a check ctx.rangeProblems is not set here, and that null is what makes a
    // range error fatal.
    explicit FileBuild(std::string label) : file(std::move(label)) {
        ctx.file = file;
        if (collectRanges) ctx.rangeProblems = &rangeProblems;
        ctx.findObject = [this](const std::string& ref, std::string& error) { return Resolve(ref, error); };
        ctx.loadAsset = [](const std::string& path, std::type_index type, std::string& error) {
            return Assets::Load(path, type, error);
        };
    }
    // The context holds a lambda that captured `this` and may point at rangeProblems, so a copy
    // would go on using the first object's ids and list.
    FileBuild(const FileBuild&) = delete;
    FileBuild& operator=(const FileBuild&) = delete;

    // "#id" or "#id/Child/Path" among this file's objects.
    GameObject* Resolve(const std::string& ref, std::string& error) const {
        // The reference must not be empty, since substr(1) drops the '#' and throws on an empty
        // string. "#gate/Door/Handle" gives the id "gate" and the child path "Door/Handle";
        // "#gate" has no slash, so substr(0, npos) keeps the whole id.
        std::string body = ref.substr(1);
        size_t slash = body.find('/');
        std::string id = body.substr(0, slash);
        auto it = ids.find(id);
        if (it == ids.end()) {
            error = "no object with id \"" + id + "\" in this file";
            return nullptr;
        }
        if (slash == std::string::npos) return it->second;
        std::string rest = body.substr(slash + 1);
        Transform* t = it->second->transform()->Find(rest);
        if (!t) {
            error = "\"#" + id + "\" has no child \"" + rest + "\"";
            return nullptr;
        }
        return t->gameObject();
    }

    // Frees an object's JSON once the object is built, when the document is the loader's own and
    // nothing reads it again: the new scene's objects then reuse that memory, and the load's peak
    // (the old scene, the new one and the document at once) stays lower, which is also what the
    // memory handed back after a load must fault in again at the next one. Only ever given a value
    // of that document, which is not const itself.
    void Spend(const Json& built) const {
        // Sets the value to null in place, so the array around it keeps its size and the caller's
        // loop stays valid. Fixups run after this, so a fixup must hold its own copy of what it
        // needs and not a reference into the JSON.
        if (spendJson) const_cast<Json&>(built) = nullptr;
    }

    // Deletes everything built so far; detached trees have had no callbacks and get none.
    void Discard() {
        // FileBuild has no destructor that does this, so whoever gives up on a build must call it.
        // Clearing the list makes a second call harmless.
        World& w = World::Current();
        for (GameObject* root : roots) w.DestroyNow(root);
        roots.clear();
    }
};

// Parses a file within the size, depth and length limits; malformed JSON reports its line and
// column.
bool ReadJson(const std::string& file, Json& doc, LoadError& error, DataFile kind = DataFile::Scene) {
    // A file's text is needed only while it is parsed, and files never load inside one another's
    // reading, so one buffer serves every read: a level load does not fault a fresh copy of its
    // file into memory. It keeps at most a megabyte between reads.
    static std::string text;
    std::string path, why;
    // The outcome is kept rather than returned at once, so the buffer is trimmed after a failed
    // read or parse as well. Parsing is skipped when the read fails.
    const bool read = ReadDataFile(file, kind, text, why) && ParseDataJson(text, doc, path, why);
    // Swapping with a temporary gives the memory back; clear() would leave the capacity as it is.
    if (text.capacity() > (1u << 20)) std::string().swap(text);
    if (!read) {
        error = {file, path, why};
        return false;
    }
    return true;
}

// Keys and the names looked up are string views: a scene's objects are looked up thousands of
// times a load, and each look-up by a bare C string measured its length at every comparison.
Result CheckKeys(const Json& o, const std::string& path, std::initializer_list<std::string_view> allowed) {
    // Stops at the first key outside the list, so a misspelt field is an error instead of being
    // silently ignored. The value must already be known to be an object.
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (std::string_view k : allowed) known = known || it.key() == k;
        if (!known) return Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\"");
    }
    return nullptr;
}

// Reads one value through a field codec, reporting the path the codec ended on.
template <class F>
Result Read(F& out, const Json& v, const std::string& path, LoadContext& ctx) {
    // The path is set before the codec runs because a codec may extend it, and the failure then
    // names the inner value instead of the whole field.
    ctx.path = path;
    std::string err = FieldCodec<F>::Load(out, v, ctx);
    if (!err.empty()) return Fail(ctx.path, err);
    return nullptr;
}

// Positions stay where floats still tell points apart; a scale of 0 or below has no inverse and
// turns colliders inside out.
constexpr Range kPositionRange = Range::Between(-1e6, 1e6);
constexpr Range kScaleRange = Range::Above(0, 1e5);

// Returns null in two cases: the value is in range, or a check is running and the problem has been
// listed. In the second case the caller goes on and applies the out-of-range value.
Result InRange(const Vector3& v, const Json& written, const Range& range, const std::string& path, LoadContext& ctx) {
    std::string err = detail::RangeCheck<Vector3>::Check(v, written, range);
    if (err.empty()) return nullptr;
    if (!ctx.rangeProblems) return Fail(path, err);
    ctx.rangeProblems->push_back({path, err});
    return nullptr;
}

// A missing key leaves that part of the transform as it was. An instance that gives only
// "position" therefore keeps the rotation and scale copied from its prefab.
Result ApplyTransform(Transform* t, const Json& v, const std::string& path, LoadContext& ctx) {
    if (!v.is_object()) return Fail(path, detail::TypeMismatch("an object", v));
    if (auto r = CheckKeys(v, path, {"position", "rotation", "scale"})) return r;
    if (auto it = v.find("position"sv); it != v.end()) {
        Vector3 p;
        if (auto r = Read(p, *it, path + "/position", ctx)) return r;
        if (auto r = InRange(p, *it, kPositionRange, path + "/position", ctx)) return r;
        t->localPosition(p);
    }
    if (auto it = v.find("rotation"sv); it != v.end()) {
        Quaternion q;
        if (auto r = Read(q, *it, path + "/rotation", ctx)) return r;
        t->localRotation(q);
    }
    if (auto it = v.find("scale"sv); it != v.end()) {
        Vector3 s;
        if (auto r = Read(s, *it, path + "/scale", ctx)) return r;
        if (auto r = InRange(s, *it, kScaleRange, path + "/scale", ctx)) return r;
        t->localScale(s);
    }
    return nullptr;
}

// name, active, layer, tag and transform: shared by objects, instances and overrides.
Result ApplyCommon(GameObject* go, const Json& o, const std::string& path, LoadContext& ctx) {
    // Each key is optional and a missing one changes nothing, which lets the same code fill a new
    // object and adjust a copied one. Unknown keys are for the caller to refuse through CheckKeys
    // first.
    if (auto it = o.find("name"sv); it != o.end()) {
        std::string name;
        if (auto r = Read(name, *it, path + "/name", ctx)) return r;
        go->name(name);
    }
    if (auto it = o.find("active"sv); it != o.end()) {
        bool active = true;
        if (auto r = Read(active, *it, path + "/active", ctx)) return r;
        go->SetActive(active);  // detached: no callbacks
    }
    if (auto it = o.find("layer"sv); it != o.end()) {
        int layer = 0;
        if (auto r = Read(layer, *it, path + "/layer", ctx)) return r;
        // Returned as a failure directly, without going through the range list, so a bad layer
        // ends the file's build even during a check.
        if (layer < 0 || layer > 31) return Fail(path + "/layer", "a layer is 0..31, got " + std::to_string(layer));
        go->layer(layer);
    }
    if (auto it = o.find("tag"sv); it != o.end()) {
        std::string tag;
        if (auto r = Read(tag, *it, path + "/tag", ctx)) return r;
        go->tag(tag);
    }
    if (auto it = o.find("transform"sv); it != o.end())
        if (auto r = ApplyTransform(go->transform(), *it, path + "/transform", ctx)) return r;
    return nullptr;
}

// The fields of one component ("type" and "enabled" are not fields).
Result ApplyFields(Component* c, const TypeInfo* type, const Json& data, const std::string& path, LoadContext& ctx) {
    // Values are applied as they are met, so a failure leaves the component partly filled. That is
    // acceptable because the build that owns it is then discarded.
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type"sv) continue;
        // Each field's path is written into the context's own string, whose room is kept from
        // field to field (`path` is never that string).
        ctx.path.assign(path).append("/").append(key);
        if (key == "enabled"sv) {
            bool enabled = true;
            if (auto r = Read(enabled, it.value(), ctx.path, ctx)) return r;
            c->enabled(enabled);  // detached: no callbacks
            continue;
        }
        const FieldInfo* field = type->FindField(key);
        if (!field) return Fail(ctx.path, "unknown field \"" + key + "\" of " + type->name);
        // The loader receives the whole context, so it can put off a reference as a fixup or move
        // ctx.path to an inner value. The failure below is therefore reported at ctx.path and not
        // at a path saved earlier.
        std::string err = field->load(*c, it.value(), ctx);
        if (!err.empty()) return Fail(ctx.path, err);
    }
    return nullptr;
}

// Adds the listed components in order, checking each type before creating anything: it must be
// registered, be a component, not be Transform, and have a create function. The path uses the list
// index, as in "/objects/2/components/0/type".
Result AddComponents(GameObject* go, const Json& list, const std::string& path, LoadContext& ctx) {
    if (!list.is_array()) return Fail(path, detail::TypeMismatch("a list of components", list));
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& data = list[i];
        std::string cpath = path + "/" + std::to_string(i);
        if (!data.is_object()) return Fail(cpath, detail::TypeMismatch("a component object", data));
        auto typeIt = data.find("type"sv);
        if (typeIt == data.end()) return Fail(cpath, "a component needs a \"type\"");
        if (!typeIt->is_string()) return Fail(cpath + "/type", detail::TypeMismatch("a type name", *typeIt));
        std::string typeName = typeIt->get<std::string>();
        const TypeInfo* type = Types::Find(typeName);
        if (!type || !type->isComponent) return Fail(cpath + "/type", "unknown component type \"" + typeName + "\"");
        if (type->cppType == std::type_index(typeid(Transform)))
            return Fail(cpath + "/type", "every object has its Transform: use \"transform\"");
        if (!type->create) return Fail(cpath + "/type", typeName + " is abstract and cannot be added");
        auto* c = dynamic_cast<Component*>(type->create());
        if (!c) return Fail(cpath + "/type", typeName + " is not a component");
        // Attached before its fields are read, so that if a field fails the component already
        // belongs to the object and goes away with it in Discard.
        go->AddComponentObject(c);
        if (auto r = ApplyFields(c, type, data, cpath, ctx)) return r;
    }
    return nullptr;
}

// Declared ahead because BuildObject and BuildChildren call each other.
Result BuildObject(const Json& o, const std::string& path, Transform* parent, FileBuild& b, GameObject*& out);

Result BuildChildren(GameObject* go, const Json& list, const std::string& path, FileBuild& b) {
    if (!list.is_array()) return Fail(path, detail::TypeMismatch("a list of objects", list));
    // With a limit of 2, a root, its child and its grandchild can load; a grandchild that has a
    // "children" list fails, even when the list is empty. A prefab starts again from 0 in its own
    // FileBuild, and prefabNesting bounds that direction.
    if (b.depth >= DataLimits::kObjectDepth)
        return Fail(path, "children are nested deeper than the limit of " + std::to_string(DataLimits::kObjectDepth) +
                              " levels");
    ++b.depth;
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* child = nullptr;
        if (auto r = BuildObject(list[i], path + "/" + std::to_string(i), go->transform(), b, child)) return r;
        // The child is complete here, its own children included, so nothing in the build reads
        // this element again.
        b.Spend(list[i]);
    }
    // Skipped when a child fails, which does no harm: the failure travels to the top and the
    // FileBuild is not used for more objects.
    --b.depth;
    return nullptr;
}

// Changes one object inside a prefab copy. Unlike an object's own "components", which is a list
// that adds, the one here is an object keyed by type name and only changes components that are
// already there.
Result ApplyOverride(GameObject* go, const Json& data, const std::string& path, LoadContext& ctx) {
    if (!data.is_object()) return Fail(path, detail::TypeMismatch("an object", data));
    if (auto r = CheckKeys(data, path, {"name", "active", "layer", "tag", "transform", "components"})) return r;
    if (auto r = ApplyCommon(go, data, path, ctx)) return r;
    auto comps = data.find("components"sv);
    if (comps == data.end()) return nullptr;
    std::string cpath = path + "/components";
    if (!comps->is_object()) return Fail(cpath, detail::TypeMismatch("an object of component types", *comps));
    for (auto it = comps->begin(); it != comps->end(); ++it) {
        std::string tpath = cpath + "/" + it.key();
        const TypeInfo* type = Types::Find(it.key());
        if (!type || !type->isComponent) return Fail(tpath, "unknown component type \"" + it.key() + "\"");
        if (!it.value().is_object()) return Fail(tpath, detail::TypeMismatch("an object of fields", it.value()));
        Component* target = nullptr;
        for (auto& c : go->components()) {
            const TypeInfo* t = Types::Of(*c);
            // A base type's name matches a component of a derived type, and the first match in
            // component order wins. With two components of the same type, only the first can be
            // overridden this way.
            if (t && t->IsA(type)) {
                target = c.get();
                break;
            }
        }
        if (!target) return Fail(tpath, "'" + go->name() + "' has no " + it.key() + " to override");
        // ApplyFields skips "type" silently because component lists need it. Here the key already
        // names the type, so it is refused before that call.
        if (it.value().contains("type"sv)) return Fail(tpath + "/type", "unknown field \"type\"");
        // Fields are looked up on the component's actual type, so an override written under a base
        // type's name can still set fields of the derived type.
        if (auto r = ApplyFields(target, Types::Of(*target), it.value(), tpath, ctx)) return r;
    }
    return nullptr;
}

// Builds an object from a prefab in layers: copy the tree, apply the instance's own name and
// transform, then the overrides, then extra components and children. Overrides come before the
// additions, so their paths and type names can only reach what the prefab itself contains.
Result BuildInstance(const Json& o, const std::string& path, Transform* parent, FileBuild& b, GameObject*& out) {
    if (auto r = CheckKeys(o, path,
                           {"prefab", "id", "name", "active", "layer", "tag", "transform", "overrides", "components", "children"}))
        return r;
    // BuildObject calls this only after finding "prefab", which the const subscript depends on,
    // since it cannot insert a missing key.
    const Json& ref = o["prefab"];
    if (!ref.is_string()) return Fail(path + "/prefab", detail::TypeMismatch("a prefab path", ref));
    std::string error;
    auto* prefab = dynamic_cast<GameObject*>(Assets::Load(ref.get<std::string>(), std::type_index(typeid(GameObject)), error));
    if (!prefab) {
        std::string what = error.empty() ? "no prefab \"" + ref.get<std::string>() + "\"" : error;
        if (!b.ctx.rangeProblems) return Fail(path + "/prefab", what);
        // Checking: the broken prefab is listed and an empty object stands in for it, so the
        // rest of the file is still looked at.
        b.ctx.rangeProblems->push_back({path + "/prefab", what});
        // BuildObject still registers the instance's id on this empty object, so a plain "#id"
        // reference elsewhere in the file resolves. The instance's own overrides, components and
        // children are passed over.
        out = GameObject::CreateDetached("GameObject");
        if (parent) out->transform()->SetParent(parent, false);
        else b.roots.push_back(out);
        return nullptr;
    }
    // Assets hands out the loaded prefab itself, so the changes below must go to a copy or they
    // would show in later instances.
    GameObject* go = SceneLoader::CloneTree(prefab);
    if (!go) return Fail(path + "/prefab", "the prefab \"" + ref.get<std::string>() + "\" cannot be copied");
    if (parent) go->transform()->SetParent(parent, false);
    else b.roots.push_back(go);
    out = go;
    if (auto r = ApplyCommon(go, o, path, b.ctx)) return r;
    if (auto it = o.find("overrides"sv); it != o.end()) {
        std::string opath = path + "/overrides";
        if (!it->is_object()) return Fail(opath, detail::TypeMismatch("an object of child paths", *it));
        for (auto ov = it->begin(); ov != it->end(); ++ov) {
            const std::string& childPath = ov.key();
            GameObject* target = go;
            // An empty path or "." means the instance's root. Any other key is a child path such
            // as "Body/Head", searched from that root.
            if (!childPath.empty() && childPath != ".") {
                Transform* t = go->transform()->Find(childPath);
                if (!t) return Fail(opath + "/" + childPath, "the prefab has no child \"" + childPath + "\"");
                target = t->gameObject();
            }
            if (auto r = ApplyOverride(target, ov.value(), opath + "/" + childPath, b.ctx)) return r;
        }
    }
    if (auto it = o.find("components"sv); it != o.end())
        if (auto r = AddComponents(go, *it, path + "/components", b.ctx)) return r;
    if (auto it = o.find("children"sv); it != o.end())
        if (auto r = BuildChildren(go, *it, path + "/children", b)) return r;
    return nullptr;
}

// Records the object under its "id", if it has one, for "#id" references. References run as fixups
// after the whole file is built, so an object may refer to one that comes later in the file.
Result RegisterId(GameObject* go, const Json& o, const std::string& path, FileBuild& b) {
    auto it = o.find("id"sv);
    if (it == o.end()) return nullptr;
    if (!it->is_string() || it->get<std::string>().empty())
        return Fail(path + "/id", detail::TypeMismatch("a non-empty id string", *it));
    std::string id = it->get<std::string>();
    // Resolve cuts a reference at its first '/', so an id "a/b" could never be found: "#a/b" would
    // look for the child "b" of "a".
    if (id.find('/') != std::string::npos || id.starts_with("#"))
        return Fail(path + "/id", "an id cannot contain '/' or start with '#'");
    // emplace leaves an existing entry alone and returns false, which makes a repeated id an error
    // instead of redirecting earlier references.
    if (!b.ids.emplace(id, go).second) return Fail(path + "/id", "the id \"" + id + "\" is used twice");
    return nullptr;
}

// Builds one object and everything below it. `out` is set as soon as the object exists, so it can
// be non-null even when a failure is returned; the object belongs to the build, not to the caller.
Result BuildObject(const Json& o, const std::string& path, Transform* parent, FileBuild& b, GameObject*& out) {
    out = nullptr;
    if (!o.is_object()) return Fail(path, detail::TypeMismatch("an object", o));
    if (o.contains("prefab"sv)) {
        if (auto r = BuildInstance(o, path, parent, b, out)) return r;
        return RegisterId(out, o, path, b);
    }
    if (auto r = CheckKeys(o, path, {"name", "id", "active", "layer", "tag", "transform", "components", "children"}))
        return r;
    GameObject* go = GameObject::CreateDetached("GameObject");
    // Attached to its parent or listed as a root before any step that can fail, so that Discard
    // can reach it from the start.
    if (parent) go->transform()->SetParent(parent, false);
    else b.roots.push_back(go);
    out = go;
    if (auto r = RegisterId(go, o, path, b)) return r;
    if (auto r = ApplyCommon(go, o, path, b.ctx)) return r;
    if (auto it = o.find("components"sv); it != o.end())
        if (auto r = AddComponents(go, *it, path + "/components", b.ctx)) return r;
    if (auto it = o.find("children"sv); it != o.end())
        if (auto r = BuildChildren(go, *it, path + "/children", b)) return r;
    return nullptr;
}

// What a check listed on its way through the file goes along with the failure that stopped it,
// or, when nothing stopped it, the first listed problem is the file's error.
Result WithListed(FileBuild& b, Result r, std::vector<LoadError>& others) {
    // Three outcomes: a failure keeps its place and every listed problem goes to `others`; with no
    // failure the first listed problem becomes the error and the rest follow; with neither the
    // result stays null. Three range problems and no failure give one error and two others.
    size_t first = 0;
    if (!r && !b.rangeProblems.empty()) {
        r = Fail(b.rangeProblems[0].path, b.rangeProblems[0].what);
        first = 1;
    }
    for (size_t i = first; i < b.rangeProblems.size(); ++i)
        others.push_back({b.file, b.rangeProblems[i].path, b.rangeProblems[i].what});
    return r;
}

// Runs the deferred steps in the order they were recorded and stops at the first error, reporting
// the path saved with that step. Call it only after the file's objects are built, or a reference
// to a later object would fail.
Result RunFixups(FileBuild& b) {
    // Fixups may add fixups of their own (none do today); index loop keeps that safe.
    for (size_t i = 0; i < b.ctx.fixups.size(); ++i) {
        std::string err = b.ctx.fixups[i].run();
        if (!err.empty()) return Fail(b.ctx.fixups[i].path, err);
    }
    b.ctx.fixups.clear();
    return nullptr;
}

// --- copying -------------------------------------------------------------------------------

struct ComponentPair {
    // Links a component to its copy so that CloneTree can fill the fields in a second pass. The
    // pointers are borrowed; the two trees own the components.
    const Component* source;
    Component* copy;
    const TypeInfo* type;
};

// Copies the shape of the tree with names, layers, tags and local transforms, but no registered
// fields. Those wait in `pairs` until the map knows every copied object.
GameObject* CopyNode(const GameObject* src, Transform* parent, CloneContext& ctx, std::vector<ComponentPair>& pairs) {
    GameObject* dst = GameObject::CreateDetached(src->name());
    if (parent) dst->transform()->SetParent(parent, false);
    dst->layer(src->layer());
    dst->tag(src->tag());
    dst->SetActive(src->activeSelf());  // detached: no callbacks
    const Transform* st = src->transform();
    Transform* dt = dst->transform();
    dt->localPosition(st->localPosition());
    dt->localRotation(st->localRotation());
    dt->localScale(st->localScale());
    // Both the object and its Transform are entered, since a field may refer to either one.
    ctx.map[src] = dst;
    ctx.map[st] = dt;
    // Starts at 1 because the first component is the Transform, which came with the new object and
    // has been copied above.
    for (size_t i = 1; i < src->components().size(); ++i) {
        const Component* c = src->components()[i].get();
        const TypeInfo* type = Types::Of(*c);
        // Without a registered type there is no way to create the copy. The component is left out
        // with an error in the log, and the rest of the tree is still copied.
        if (!type || !type->create) {
            Log::Error("Instantiate: a component of '" + src->name() + "' has the unregistered type " +
                       detail::Demangle(typeid(*c).name()) + " and is not copied");
            continue;
        }
        auto* copy = dynamic_cast<Component*>(type->create());
        if (!copy) continue;
        dst->AddComponentObject(copy);
        copy->enabled(c->enabled());
        ctx.map[c] = copy;
        pairs.push_back({c, copy, type});
    }
    // The returned child is not needed, as the call has already parented it to dt.
    for (const Transform* child : st->children()) CopyNode(child->gameObject(), dt, ctx, pairs);
    return dst;
}

// The files a check walks: every .json below `dir`, in name order.
std::vector<fs::path> JsonFilesUnder(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no fixed order, so the sort keeps the order of reported problems the
    // same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// A data asset file: {"type": "EnemyType", ...fields...}.
Object* LoadDataAsset(const std::string& file, std::string& error) {
    Json doc;
    LoadError le;
    if (!ReadJson(file, doc, le, DataFile::Asset)) {
        error = le.Text();
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("type"sv) || !doc["type"].is_string()) {
        error = file + ": a data asset is an object with a \"type\"";
        return nullptr;
    }
    std::string typeName = doc["type"].get<std::string>();
    const TypeInfo* type = Types::Find(typeName);
    const TypeInfo* base = Types::Find(std::type_index(typeid(DataAsset)));
    if (!type || !type->IsA(base) || !type->create) {
        error = file + ": /type: unknown data asset type \"" + typeName + "\"";
        return nullptr;
    }
    // Held by a unique_ptr, so the error returns below free the half-filled asset. It is given up
    // only by the release() at the end.
    std::unique_ptr<Object> asset(type->create());
    // The asset is named after its file without the extension: "types/Orc.json" gives "Orc".
    asset->name(fs::path(file).stem().string());
    LoadContext ctx;
    ctx.file = file;
    std::vector<LoadContext::Problem> rangeProblems;
    if (collectRanges) ctx.rangeProblems = &rangeProblems;
    // A data asset is loaded outside any scene, so there are no objects for a "#id" to mean. The
    // reference fails with a message instead of calling an empty function.
    ctx.findObject = [](const std::string&, std::string& err) -> GameObject* {
        err = "a data asset cannot refer to scene objects";
        return nullptr;
    };
    ctx.loadAsset = [](const std::string& path, std::type_index t, std::string& err) { return Assets::Load(path, t, err); };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "type") continue;
        const FieldInfo* field = type->FindField(it.key());
        if (!field) {
            error = file + ": /" + it.key() + ": unknown field \"" + it.key() + "\" of " + typeName;
            return nullptr;
        }
        ctx.path = "/" + it.key();
        std::string err = field->load(*asset, it.value(), ctx);
        if (!err.empty()) {
            error = file + ": " + ctx.path + ": " + err;
            return nullptr;
        }
    }
    for (auto& f : ctx.fixups) {
        std::string err = f.run();
        if (!err.empty()) {
            error = file + ": " + f.path + ": " + err;
            return nullptr;
        }
    }
    // The list is filled only during a check. All its problems are joined into one error, a line
    // for each, and the asset is refused, whereas LoadPrefab still returns a prefab in this
    // situation.
    if (!rangeProblems.empty()) {
        error = file + ": " + rangeProblems[0].path + ": " + rangeProblems[0].what;
        for (size_t i = 1; i < rangeProblems.size(); ++i)
            error += "\n" + file + ": " + rangeProblems[i].path + ": " + rangeProblems[i].what;
        return nullptr;
    }
    return asset.release();
}

}  // namespace

namespace {
bool BuildScene(const Json& doc, bool spend, const std::string& fileLabel, std::vector<GameObject*>& roots,
                LoadError& error);

struct SceneFailures {
    int count = 0;
    std::string last;
};
// Shared by every LoadScene call for the life of the program. The counter is never reset in this
// code, so a caller interested in one load must compare it before and after.
SceneFailures& Failures() {
    static SceneFailures f;
    return f;
}
}  // namespace

// Each failure, whether from reading or from building, is counted and its text kept for
// LastSceneFailure. CheckAll loads scenes through here too, so the bad scenes it finds are counted
// as well.
bool SceneLoader::LoadScene(const std::string& file, std::vector<GameObject*>& roots, LoadError& error) {
    Json doc;
    bool ok = ReadJson(file, doc, error) && BuildScene(doc, true, file, roots, error);
    if (!ok) {
        ++Failures().count;
        Failures().last = error.Text();
    }
    return ok;
}

int SceneLoader::FailedSceneLoads() { return Failures().count; }
const std::string& SceneLoader::LastSceneFailure() { return Failures().last; }

// Leaves the caller's document unchanged and does not touch the failure count.
bool SceneLoader::LoadSceneJson(const Json& doc, const std::string& fileLabel, std::vector<GameObject*>& roots,
                                LoadError& error) {
    return BuildScene(doc, false, fileLabel, roots, error);
}

namespace {

// `spend`: the document is the loader's own and read by nobody after this, so each object's JSON
// is freed once the object is built (see FileBuild::Spend).
bool BuildScene(const Json& doc, bool spend, const std::string& fileLabel, std::vector<GameObject*>& roots,
                LoadError& error) {
    // Emptied first and filled only on success, so after a failed build the caller holds no
    // objects. After a successful one the caller must see to the returned roots.
    roots.clear();
    if (!doc.is_object()) {
        error = {fileLabel, "", detail::TypeMismatch("a scene object", doc)};
        return false;
    }
    FileBuild b(fileLabel);
    b.spendJson = spend;
    // Each step below runs only while `r` is null, so the first problem found is the one reported.
    // "name" and "settings" are checked for their kind only.
    Result r = CheckKeys(doc, "", {"name", "settings", "objects"});
    if (!r)
        if (auto it = doc.find("name"sv); it != doc.end() && !it->is_string())
            r = Fail("/name", detail::TypeMismatch("a string", *it));
    if (!r)
        if (auto it = doc.find("settings"sv); it != doc.end() && !it->is_object())
            r = Fail("/settings", detail::TypeMismatch("an object", *it));
    if (!r)
        if (auto it = doc.find("objects"sv); it != doc.end()) {
            if (!it->is_array()) {
                r = Fail("/objects", detail::TypeMismatch("a list of objects", *it));
            } else {
                for (size_t i = 0; i < it->size() && !r; ++i) {
                    GameObject* go = nullptr;
                    r = BuildObject((*it)[i], "/objects/" + std::to_string(i), nullptr, b, go);
                    b.Spend((*it)[i]);
                }
            }
        }
    std::vector<LoadError> others;
    // Fixups wait until all objects are built and are skipped after a failure, when a missing id
    // might only mean that its object was never reached.
    if (!r) r = RunFixups(b);
    r = WithListed(b, std::move(r), others);
    if (r) {
        b.Discard();
        error = {fileLabel, r->path, r->what};
        error.others = std::move(others);
        return false;
    }
    roots = b.roots;
    return true;
}

}  // namespace

// Builds the file's single top object, so paths in its errors start at the root, as in
// "/children/0/name". Outside a check any error means null and nothing left behind; during a check
// a prefab can be returned with `error` filled in as well.
GameObject* SceneLoader::LoadPrefab(const std::string& file, LoadError& error) {
    // An instance inside this prefab loads its own prefab through Assets::Load and comes back
    // here, so the counter holds how many prefab builds are under way. The limit ends a chain of
    // prefabs before the recursion can grow without bound.
    if (prefabNesting >= DataLimits::kPrefabNesting) {
        error = {file, "", "prefabs are nested inside one another deeper than the limit of " +
                               std::to_string(DataLimits::kPrefabNesting)};
        return nullptr;
    }
    Json doc;
    if (!ReadJson(file, doc, error)) return nullptr;
    FileBuild b(file);
    GameObject* root = nullptr;
    ++prefabNesting;
    Result r = BuildObject(doc, "", nullptr, b, root);
    // Reached on failure too, since BuildObject returns its errors. A return placed between the
    // two counter lines would use up a level for good.
    --prefabNesting;
    std::vector<LoadError> others;
    if (!r) r = RunFixups(b);
    // Must be worked out before WithListed, which turns listed range problems into a failure;
    // after that the two cases look alike.
    const bool onlyRanges = !r && !b.rangeProblems.empty();
    r = WithListed(b, std::move(r), others);
    if (r) {
        error = {file, r->path, r->what};
        error.others = std::move(others);
        // A check goes on with a prefab whose only faults are values out of range: what the
        // scenes put inside and around its instances is looked at too, and the prefab's own
        // values are listed once, with the prefab's file.
        if (!onlyRanges) {
            b.Discard();
            return nullptr;
        }
    }
    World::Current().AssignScene(root, nullptr, true);
    return root;
}

// The first pass copies the objects and records old to new in ctx.map, the second copies the
// fields. If a parent's component refers to one in its child, copying in a single pass would meet
// that reference before the child's copy existed.
GameObject* SceneLoader::CloneTree(const GameObject* source) {
    if (!source) return nullptr;
    CloneContext ctx;
    std::vector<ComponentPair> pairs;
    GameObject* root = CopyNode(source, nullptr, ctx, pairs);
    // Fields after every node exists, so references inside the tree find their copies.
    for (const ComponentPair& p : pairs)
        for (const FieldInfo* f : p.type->AllFields())
            if (f->copy) f->copy(*p.source, *p.copy, ctx);
    return root;
}

// Names are gathered in a local list and handed over only when the whole file is valid, so a
// failure leaves `names` empty and not half filled.
bool SceneLoader::LoadBuildList(const std::string& file, std::vector<std::string>& names, LoadError& error) {
    names.clear();
    Json doc;
    if (!ReadJson(file, doc, error)) return false;
    if (!doc.is_object()) {
        error = {file, "", detail::TypeMismatch("an object with \"scenes\"", doc)};
        return false;
    }
    if (auto r = CheckKeys(doc, "", {"scenes"})) {
        error = {file, r->path, r->what};
        return false;
    }
    auto it = doc.find("scenes"sv);
    if (it == doc.end() || !it->is_array()) {
        error = {file, "/scenes", it == doc.end() ? "the build list needs \"scenes\"" : detail::TypeMismatch("a list of scene names", *it)};
        return false;
    }
    // An empty list is an error because the first entry is the start scene.
    if (it->empty()) {
        error = {file, "/scenes", "the build list has no scenes: it needs the start scene first"};
        return false;
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& n = (*it)[i];
        std::string path = "/scenes/" + std::to_string(i);
        if (!n.is_string() || n.get<std::string>().empty()) {
            error = {file, path, detail::TypeMismatch("a scene name", n)};
            return false;
        }
        std::string name = n.get<std::string>();
        // A scene name becomes a file name under scenes/: it may not climb out of it.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..") {
            error = {file, path, "a scene name cannot contain a path: \"" + name + "\""};
            return false;
        }
        out.push_back(name);
    }
    names = std::move(out);
    return true;
}

// Loads every scene and prefab under the folder and returns one line for each problem, so an empty
// result means none were found. Scenes of the build list are checked first, then the remaining
// scenes, then the prefabs.
std::vector<std::string> SceneLoader::CheckAll(const std::string& assetsDir) {
    RegisterCoreTypes();
    std::vector<std::string> problems;
    std::unique_ptr<World> own;
    // Building objects needs a current World. One is made only if there is none, and it lives
    // until this function returns.
    if (!World::TryCurrent()) own = std::make_unique<World>();
    World& w = World::Current();
    // The assets root and collectRanges are shared with all other loading, so both are put back
    // before returning. An early return added between here and the end would leave them changed.
    std::string savedRoot = Assets::Root();
    Assets::Root(assetsDir);
    collectRanges = true;

    fs::path scenes = fs::path(assetsDir) / "scenes";
    std::set<fs::path> checked;
    auto checkScene = [&](const fs::path& file) {
        // A scene named in the build list is met again when the folder is walked. Normalizing the
        // path lets the second visit be recognized, so its problems are not listed twice.
        if (!checked.insert(file.lexically_normal()).second) return;
        std::vector<GameObject*> roots;
        LoadError error;
        if (!LoadScene(file.string(), roots, error))
            for (std::string& line : error.Lines()) problems.push_back(std::move(line));
        for (GameObject* root : roots) w.DestroyNow(root);
    };

    std::vector<std::string> build;
    LoadError error;
    fs::path buildFile = scenes / "build.json";
    if (LoadBuildList(buildFile.string(), build, error)) {
        for (const std::string& name : build) checkScene(scenes / (name + ".json"));
    } else {
        // A broken build list is one problem among others: the scenes are still found by walking
        // the folder.
        problems.push_back(error.Text());
    }
    for (const fs::path& file : JsonFilesUnder(scenes))
        if (file.filename() != "build.json") checkScene(file);
    for (const fs::path& file : JsonFilesUnder(fs::path(assetsDir) / "prefabs")) {
        LoadError perr;
        GameObject* prefab = LoadPrefab(file.string(), perr);
        if (prefab) w.DestroyNow(prefab);
        // Looks at the error text and not at the pointer, because a prefab whose only problems are
        // range problems is returned together with its error.
        if (!perr.what.empty())
            for (std::string& line : perr.Lines()) problems.push_back(std::move(line));
    }

    collectRanges = false;
    Assets::Root(savedRoot);
    return problems;
}

// Safe to call again: the flag makes later calls return at once. It must have run before anything
// loads a prefab or data asset through Assets, because the loaders are registered here.
void SceneLoader::RegisterCoreTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Types::Add<GameObject>("GameObject").Method("SetActive", &GameObject::SetActive);
    Types::Add<Transform>("Transform");
    Types::Add<DataAsset>("DataAsset");
    // Prefabs and data assets share the ".json" extension, so the type asked for tells them apart.
    // The error is passed on only when no prefab comes back; range problems of a prefab that is
    // still returned are reported when CheckAll loads its file directly.
    Assets::RegisterLoader(std::type_index(typeid(GameObject)), {".json"},
                           [](const std::string& file, std::string& error) -> Object* {
                               LoadError le;
                               GameObject* prefab = LoadPrefab(file, le);
                               if (!prefab) error = le.Text();
                               return prefab;
                           });
    Assets::RegisterLoader(std::type_index(typeid(DataAsset)), {".json"}, LoadDataAsset);
}

}  // namespace engine
