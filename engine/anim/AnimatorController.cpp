/*
 * Turns a JSON description of parameters, clips and layered states into an AnimatorController, and
 * samples its curves at a given time. A short-lived parser walks the document from the top down,
 * appends to the controller it was given and stops at the first value it can't accept, keeping
 * that value's JSON path for the error text. Names are resolved to indices while parsing, so
 * parameters must be read before clips, and both before layers; later code can then follow plain
 * indices. A failed parse throws the half-filled controller away, so callers get a complete one or
 * null. Loading from disk adds the file reading and names the object after the file.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/LoaderLimits.h"

namespace engine {

// Finds the two keys around `t` and blends them according to the property. `times` must be
// ascending and `values` must have the same length; the parser guarantees both for the curves it
// builds.
Vector4 AnimationCurve::Sample(AnimatedProperty property, float t) const {
    if (times.empty()) return Vector4(0);
    // These two clamps also settle a curve with a single key, and they leave `t` strictly between
    // the first and last key, so both neighbours looked up below exist.
    if (t <= times.front()) return values.front();
    if (t >= times.back()) return values.back();
    // `hi` is the first key later than `t`. With keys at 0, 0.5 and 1 and t = 0.6, hi is 2, lo is
    // 1 and u is 0.1 / 0.5 = 0.2. A `t` exactly on an inner key makes that key `lo`, with u = 0.
    size_t hi = std::upper_bound(times.begin(), times.end(), t) - times.begin();
    size_t lo = hi - 1;
    float span = times[hi] - times[lo];
    float u = span > 0 ? (t - times[lo]) / span : 1.0f;
    const Vector4& a = values[lo];
    const Vector4& b = values[hi];
    switch (property) {
        case AnimatedProperty::Rotation: {
            // The stored order is x, y, z, w, but the quaternion constructor takes w first, so the
            // components are reordered on the way in and put back on the way out.
            Quaternion q = Slerp(Quaternion(a.w, a.x, a.y, a.z), Quaternion(b.w, b.x, b.y, b.z), u);
            return Vector4(q.x, q.y, q.z, q.w);
        }
        case AnimatedProperty::Active:
            return u < 1.0f ? a : b;  // steps: a key holds until the next one
        default:
            // Position and scale blend per component: from x = 2 to x = 6 at u = 0.25 gives 3.
            return a + (b - a) * u;
    }
}

// Linear search for an exact, case-sensitive match. Conditions store the index it returns, so the
// order of `parameters` must not change once transitions have been parsed.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// An out-of-range layer gives the same -1 as an unknown name, so callers needn't check the layer
// first.
int AnimatorController::FindState(int layer, std::string_view stateName) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[layer].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

namespace {

// Parsing keeps the JSON path of what it reads so that an error names the exact value.
struct Parser {
    // Put in front of every message so that the reader knows which document failed; LoadFile
    // passes the file path here.
    std::string label;
    std::string error;
    // The controller being filled, owned by FromJson. After a failure it holds whatever was read
    // up to that point and must not be used.
    AnimatorController& out;

    // Returns false so that a caller can record the error and leave in one statement. Every caller
    // passes the false on at once, so the message of the first failure is the one that survives.
    bool Fail(const std::string& path, const std::string& what) {
        error = label + ": " + path + ": " + what;
        return false;
    }

    // The parameter `out` hides the controller member of the same name. On failure it is left
    // untouched; on success it replaces the default the caller's field started with.
    bool Number(const Json& v, const std::string& path, float& out) {
        if (!v.is_number()) return Fail(path, "expected a number");
        out = v.get<float>();
        return true;
    }

    bool Vec(const Json& v, const std::string& path, Vector3& out) {
        if (!v.is_array() || v.size() != 3) return Fail(path, "expected [x, y, z]");
        for (int i = 0; i < 3; ++i) {
            if (!v[i].is_number()) return Fail(path + "/" + std::to_string(i), "expected a number");
            out[i] = v[i].get<float>();
        }
        return true;
    }

    // Appends each parameter only after it has been fully checked, which lets the duplicate test
    // search the ones already accepted.
    bool Parameters(const Json& list) {
        if (!list.is_array()) return Fail("/parameters", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string path = "/parameters/" + std::to_string(i);
            const Json& p = list[i];
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
                return Fail(path, "a parameter needs a \"name\"");
            AnimatorControllerParameter param;
            param.name = p["name"].get<std::string>();
            if (out.FindParameter(param.name) >= 0) return Fail(path + "/name", "duplicate parameter \"" + param.name + "\"");
            std::string type = p.value("type", std::string("bool"));
            // A missing default and an explicit null both become a null value here, so in every
            // branch below they mean "use the type's own default": false, 0 or, for a trigger,
            // nothing at all.
            const Json def = p.contains("default") ? p["default"] : Json();
            if (type == "bool") {
                param.type = AnimatorControllerParameterType::Bool;
                if (!def.is_null() && !def.is_boolean()) return Fail(path + "/default", "expected true or false");
                param.defaultBool = def.is_boolean() && def.get<bool>();
            } else if (type == "int") {
                param.type = AnimatorControllerParameterType::Int;
                // Only a JSON integer is accepted: 3 passes, 3.0 is refused even though it's a
                // whole number.
                if (!def.is_null() && !def.is_number_integer()) return Fail(path + "/default", "expected an integer");
                param.defaultInt = def.is_null() ? 0 : def.get<int>();
            } else if (type == "float") {
                param.type = AnimatorControllerParameterType::Float;
                if (!def.is_null() && !Number(def, path + "/default", param.defaultFloat)) return false;
            } else if (type == "trigger") {
                param.type = AnimatorControllerParameterType::Trigger;
                if (!def.is_null()) return Fail(path + "/default", "a trigger has no default");
            } else {
                return Fail(path + "/type", "unknown parameter type \"" + type + "\" (bool, int, float, trigger)");
            }
            out.parameters.push_back(std::move(param));
        }
        return true;
    }

    // Returns the index shared by every curve that animates this property of this node, adding an
    // entry at first use. Two clips that rotate "Armature/Hips" get the same index, while a
    // position curve on that node gets another. Indices stay valid because entries are only
    // appended.
    int Binding(const std::string& nodePath, AnimatedProperty property) {
        for (size_t i = 0; i < out.bindings.size(); ++i)
            if (out.bindings[i].path == nodePath && out.bindings[i].property == property) return static_cast<int>(i);
        out.bindings.push_back({nodePath, property});
        return static_cast<int>(out.bindings.size()) - 1;
    }

    // Reads one [time, value] pair into the common four-component form. The expected JSON value
    // depends on the property: a boolean for the active flag, three numbers for the rest.
    bool Key(const Json& key, const std::string& path, AnimatedProperty property, float& time, Vector4& value) {
        if (!key.is_array() || key.size() != 2) return Fail(path, "a key is [time, value]");
        if (!Number(key[0], path + "/0", time)) return false;
        const Json& v = key[1];
        std::string vpath = path + "/1";
        if (property == AnimatedProperty::Active) {
            if (!v.is_boolean()) return Fail(vpath, "expected true or false");
            value = Vector4(v.get<bool>() ? 1.0f : 0.0f, 0, 0, 0);
            return true;
        }
        Vector3 e;
        if (!Vec(v, vpath, e)) return false;
        if (property == AnimatedProperty::Rotation) {
            // Euler angles are converted once, at load time, so Sample can interpolate quaternions
            // directly.
            Quaternion q = Euler(e);
            value = Vector4(q.x, q.y, q.z, q.w);
        } else {
            value = Vector4(e, 0);
        }
        return true;
    }

    // Reads one curve, binds it, and extends the clip's length to cover its last key. The curve
    // joins the clip only when all its keys are good.
    bool Curve(const Json& c, const std::string& path, AnimationClip& clip) {
        if (!c.is_object()) return Fail(path, "expected an object");
        std::string nodePath = c.value("path", std::string());
        if (!c.contains("property") || !c["property"].is_string()) return Fail(path, "a curve needs a \"property\"");
        std::string prop = c["property"].get<std::string>();
        AnimatedProperty property;
        if (prop == "position") property = AnimatedProperty::Position;
        else if (prop == "rotation") property = AnimatedProperty::Rotation;
        else if (prop == "scale") property = AnimatedProperty::Scale;
        else if (prop == "active") property = AnimatedProperty::Active;
        else return Fail(path + "/property", "unknown property \"" + prop + "\" (position, rotation, scale, active)");
        if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
            return Fail(path + "/keys", "expected a list of keys");
        AnimationCurve curve;
        curve.binding = Binding(nodePath, property);
        // Comparing indices is enough, since Binding gives the same path and property the same
        // number. Different clips may still share a binding; only a repeat within one clip is
        // refused.
        for (const AnimationCurve& other : clip.curves)
            if (other.binding == curve.binding) return Fail(path, "the clip animates \"" + nodePath + "\" " + prop + " twice");
        const Json& keys = c["keys"];
        for (size_t k = 0; k < keys.size(); ++k) {
            float t;
            Vector4 value;
            std::string kpath = path + "/keys/" + std::to_string(k);
            if (!Key(keys[k], kpath, property, t, value)) return false;
            // Equal times are refused as well as descending ones: keys at 0, 0.5, 0.5 fail at the
            // third. Sample depends on this for its binary search and for a time span above zero
            // between neighbours.
            if (!curve.times.empty() && t <= curve.times.back()) return Fail(kpath + "/0", "key times must increase");
            curve.times.push_back(t);
            curve.values.push_back(value);
        }
        // The longest curve decides: curves ending at 0.5 and 1.2 give a clip of 1.2 seconds,
        // unless the file sets a longer one.
        clip.length = std::max(clip.length, curve.times.back());
        clip.curves.push_back(std::move(curve));
        return true;
    }

    bool Clips(const Json& map) {
        if (!map.is_object()) return Fail("/clips", "expected an object of clips by name");
        for (auto it = map.begin(); it != map.end(); ++it) {
            std::string path = "/clips/" + it.key();
            const Json& c = it.value();
            if (!c.is_object()) return Fail(path, "expected an object");
            AnimationClip clip;
            clip.name = it.key();
            // Curves are optional, so a clip may animate nothing and still have a length.
            if (c.contains("curves")) {
                if (!c["curves"].is_array()) return Fail(path + "/curves", "expected a list");
                for (size_t i = 0; i < c["curves"].size(); ++i)
                    if (!Curve(c["curves"][i], path + "/curves/" + std::to_string(i), clip)) return false;
            }
            if (c.contains("length")) {
                float length;
                if (!Number(c["length"], path + "/length", length)) return false;
                // Checked after the curves, when clip.length already holds the last key time. It
                // starts at 0, so a negative length is refused here even for a clip without
                // curves. A longer length is accepted, and Sample then holds the last key over the
                // remainder.
                if (length < clip.length) return Fail(path + "/length", "shorter than the clip's last key");
                clip.length = length;
            }
            out.clips.push_back(std::move(clip));
        }
        return true;
    }

    // Gives useful answers only once Clips has run, because it searches the clips already stored
    // in the controller.
    int ClipIndex(const std::string& name) const {
        for (size_t i = 0; i < out.clips.size(); ++i)
            if (out.clips[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Adds one state to a layer still being built. Names must be unique within that layer, as
    // transitions and the default state refer to them by name, but another layer may reuse them.
    // `touches` stays empty until the end of Document.
    bool State(const Json& s, const std::string& path, AnimatorControllerLayer& layer) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return Fail(path, "a state needs a \"name\"");
        AnimatorState state;
        state.name = s["name"].get<std::string>();
        for (const AnimatorState& other : layer.states)
            if (other.name == state.name) return Fail(path + "/name", "duplicate state \"" + state.name + "\"");
        if (s.contains("clip")) {
            if (!s["clip"].is_string()) return Fail(path + "/clip", "expected a clip name");
            // Without a "clip" key the index keeps its default of -1, a valid state that animates
            // nothing. A name that can't be found is an error instead, so a misspelling doesn't
            // turn into an empty state.
            state.clip = ClipIndex(s["clip"].get<std::string>());
            if (state.clip < 0) return Fail(path + "/clip", "unknown clip \"" + s["clip"].get<std::string>() + "\"");
        }
        if (s.contains("speed") && !Number(s["speed"], path + "/speed", state.speed)) return false;
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) return Fail(path + "/loop", "expected true or false");
            state.loop = s["loop"].get<bool>();
        }
        layer.states.push_back(std::move(state));
        return true;
    }

    // Resolves the parameter first, because its type decides both the default mode and which modes
    // are allowed.
    bool Condition(const Json& c, const std::string& path, AnimatorCondition& cond) {
        if (!c.is_object() || !c.contains("parameter") || !c["parameter"].is_string())
            return Fail(path, "a condition needs a \"parameter\"");
        std::string name = c["parameter"].get<std::string>();
        cond.parameter = out.FindParameter(name);
        if (cond.parameter < 0) return Fail(path + "/parameter", "unknown parameter \"" + name + "\"");
        auto type = out.parameters[cond.parameter].type;
        using T = AnimatorControllerParameterType;
        // The fallback suits triggers and bools only. An int or float condition that omits its
        // mode gets "true" and is then refused below as not fitting, so those must spell the mode
        // out.
        std::string mode = c.value("mode", std::string(type == T::Trigger ? "trigger" : "true"));
        struct ModeName {
            const char* name;
            AnimatorConditionMode mode;
            bool fits[4];  // Float, Int, Bool, Trigger
        };
        // The columns of `fits` are indexed by the numeric value of
        // AnimatorControllerParameterType, so a change to the order of that enum has to be
        // repeated in every row.
        static const ModeName kModes[] = {
            {"true", AnimatorConditionMode::If, {false, false, true, false}},
            {"false", AnimatorConditionMode::IfNot, {false, false, true, false}},
            {"equals", AnimatorConditionMode::Equals, {false, true, false, false}},
            {"notEquals", AnimatorConditionMode::NotEqual, {false, true, false, false}},
            {"greater", AnimatorConditionMode::Greater, {true, true, false, false}},
            {"less", AnimatorConditionMode::Less, {true, true, false, false}},
            {"trigger", AnimatorConditionMode::Trigger, {false, false, false, true}},
        };
        const ModeName* found = nullptr;
        for (const ModeName& m : kModes)
            if (mode == m.name) found = &m;
        if (!found) return Fail(path + "/mode", "unknown condition mode \"" + mode + "\"");
        if (!found->fits[static_cast<int>(type)])
            return Fail(path + "/mode", "mode \"" + mode + "\" does not fit parameter \"" + name + "\"");
        cond.mode = found->mode;
        // The comparing modes need a number to compare with. For the others a "value" in the file
        // is not read and the threshold stays 0.
        bool needsValue = cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual ||
                          cond.mode == AnimatorConditionMode::Greater || cond.mode == AnimatorConditionMode::Less;
        if (needsValue) {
            if (!c.contains("value")) return Fail(path, "mode \"" + mode + "\" needs a \"value\"");
            if (!Number(c["value"], path + "/value", cond.threshold)) return false;
        }
        return true;
    }

    // Reads one transition and files it by source: those from "any" go to anyStateTransitions, the
    // others to transitions. Both lists keep file order. All states of the layer must have been
    // parsed already, since both ends are looked up by name.
    bool Transition(const Json& t, const std::string& path, AnimatorControllerLayer& layer) {
        if (!t.is_object()) return Fail(path, "expected an object");
        AnimatorStateTransition tr;
        auto stateRef = [&](const char* key, int& index) {
            if (!t.contains(key) || !t[key].is_string()) return Fail(path, std::string("a transition needs \"") + key + "\"");
            std::string name = t[key].get<std::string>();
            // "any" is reserved as a source and wins even over a state with that name. As a
            // destination it's looked up like every other name.
            if (std::string(key) == "from" && name == "any") {
                index = -1;
                return true;
            }
            index = -1;
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name) index = static_cast<int>(i);
            // Failing here keeps -1 unambiguous: a source index below zero that gets past this
            // point can only mean "any".
            if (index < 0) return Fail(path + "/" + key, "unknown state \"" + name + "\"");
            return true;
        };
        if (!stateRef("from", tr.from) || !stateRef("to", tr.to)) return false;
        if (t.contains("conditions")) {
            const Json& list = t["conditions"];
            if (!list.is_array()) return Fail(path + "/conditions", "expected a list");
            for (size_t i = 0; i < list.size(); ++i) {
                AnimatorCondition cond;
                if (!Condition(list[i], path + "/conditions/" + std::to_string(i), cond)) return false;
                tr.conditions.push_back(cond);
            }
        }
        // An explicit null counts as no exit time. The separate flag is needed because 0 is a
        // legitimate exit time and can't double as "not set".
        if (t.contains("exitTime") && !t["exitTime"].is_null()) {
            if (!Number(t["exitTime"], path + "/exitTime", tr.exitTime)) return false;
            tr.hasExitTime = true;
        }
        if (t.contains("duration")) {
            if (!Number(t["duration"], path + "/duration", tr.duration)) return false;
            if (tr.duration < 0) return Fail(path + "/duration", "must not be negative");
        }
        if (t.contains("canTransitionToSelf")) {
            if (!t["canTransitionToSelf"].is_boolean()) return Fail(path + "/canTransitionToSelf", "expected true or false");
            tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
        }
        // Without a condition or an exit time a transition would fire every frame.
        if (tr.conditions.empty() && !tr.hasExitTime) return Fail(path, "a transition needs conditions or an exit time");
        (tr.from < 0 ? layer.anyStateTransitions : layer.transitions).push_back(std::move(tr));
        return true;
    }

    // Reads states, then the default state, then transitions, because the last two refer to states
    // by name. The layer is built locally and appended at the end.
    bool Layer(const Json& l, const std::string& path) {
        if (!l.is_object()) return Fail(path, "expected an object");
        AnimatorControllerLayer layer;
        // The layer isn't in the list yet, so the size is its own zero-based index: an unnamed
        // first layer becomes "Layer 0".
        layer.name = l.value("name", std::string("Layer ") + std::to_string(out.layers.size()));
        if (l.contains("weight") && !Number(l["weight"], path + "/weight", layer.defaultWeight)) return false;
        // A weight outside the range is corrected, not reported: 1.5 in the file becomes 1.
        layer.defaultWeight = Clamp01(layer.defaultWeight);
        if (!l.contains("states") || !l["states"].is_array() || l["states"].empty())
            return Fail(path + "/states", "a layer needs a list of states");
        for (size_t i = 0; i < l["states"].size(); ++i)
            if (!State(l["states"][i], path + "/states/" + std::to_string(i), layer)) return false;
        // When the key is absent the index stays 0, the first state, which exists because an empty
        // state list was refused above.
        if (l.contains("defaultState")) {
            if (!l["defaultState"].is_string()) return Fail(path + "/defaultState", "expected a state name");
            std::string name = l["defaultState"].get<std::string>();
            layer.defaultState = -1;
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == name) layer.defaultState = static_cast<int>(i);
            if (layer.defaultState < 0) return Fail(path + "/defaultState", "unknown state \"" + name + "\"");
        }
        if (l.contains("transitions")) {
            if (!l["transitions"].is_array()) return Fail(path + "/transitions", "expected a list");
            for (size_t i = 0; i < l["transitions"].size(); ++i)
                if (!Transition(l["transitions"][i], path + "/transitions/" + std::to_string(i), layer)) return false;
        }
        out.layers.push_back(std::move(layer));
        return true;
    }

    // Controls the order of the whole parse: conditions need the parameters, states need the
    // clips, and the final pass needs every binding and layer in place.
    bool Document(const Json& doc) {
        if (!doc.is_object()) return Fail("", "expected an object");
        // Unknown top-level keys are refused, so a misspelt section is named instead of silently
        // skipped. Deeper objects get no such check.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "parameters" && it.key() != "clips" && it.key() != "layers")
                return Fail("/" + it.key(), "unknown key (parameters, clips, layers)");
        if (doc.contains("parameters") && !Parameters(doc["parameters"])) return false;
        if (doc.contains("clips") && !Clips(doc["clips"])) return false;
        if (!doc.contains("layers") || !doc["layers"].is_array() || doc["layers"].empty())
            return Fail("/layers", "a controller needs at least one layer");
        for (size_t i = 0; i < doc["layers"].size(); ++i)
            if (!Layer(doc["layers"][i], "/layers/" + std::to_string(i))) return false;
        // Which bindings each state writes, so evaluation needs no lookups.
        for (auto& layer : out.layers)
            for (auto& state : layer.states) {
                // Sized only now, when no more bindings can be added. With three bindings and a
                // clip that animates 0 and 2, the result is 1, 0, 1; a state without a clip gets
                // all zeros.
                state.touches.assign(out.bindings.size(), 0);
                if (state.clip >= 0)
                    for (const AnimationCurve& c : out.clips[state.clip].curves) state.touches[c.binding] = 1;
            }
        return true;
    }
};

}  // namespace

// The unique_ptr owns the controller during parsing, so every failure path frees it. On success
// ownership passes to the caller as a raw pointer and `error` is left as it was.
AnimatorController* AnimatorController::FromJson(const Json& doc, const std::string& label, std::string& error) {
    auto controller = std::make_unique<AnimatorController>();
    Parser parser{label, {}, *controller};
    // A value of the wrong type where the parser reads with a default ("path": 3) throws; it is
    // the file's error like any other, not the end of the program.
    bool parsed = false;
    try {
        parsed = parser.Document(doc);
    } catch (const Json::exception& e) {
        // The throw skips the assignment, so `parsed` is still false and the code below returns
        // null. This message carries the library's own text in place of a path built by the
        // parser.
        parser.error = label + ": a value has the wrong type: " + e.what();
    }
    if (!parsed) {
        error = parser.error;
        return nullptr;
    }
    return controller.release();
}

// Returns a controller owned by the caller, or null with `error` set, whether the reading, the
// JSON syntax or the content was at fault.
AnimatorController* AnimatorController::LoadFile(const std::string& file, std::string& error) {
    // Within the asset limits of size, depth and length, like every file read from outside.
    std::string text, path, why;
    Json doc;
    if (!ReadDataFile(file, DataFile::Asset, text, why) || !ParseDataJson(text, doc, path, why)) {
        // The path is still empty when the file couldn't be read at all; leaving it out then
        // avoids a stray separator in the message.
        error = file + ": " + (path.empty() ? "" : path + ": ") + why;
        return nullptr;
    }
    AnimatorController* controller = FromJson(doc, file, error);
    if (controller) {
        // With no slash, find_last_of returns npos and adding 1 wraps to 0, so the whole string is
        // kept. "assets/animators/Hero.json" yields "Hero"; only the last extension is cut, so
        // "Hero.v2.json" yields "Hero.v2".
        std::string base = file.substr(file.find_last_of('/') + 1);
        controller->name(base.substr(0, base.find_last_of('.')));
    }
    return controller;
}

}  // namespace engine
