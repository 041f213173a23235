#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <sstream>

#include "engine/core/LoaderLimits.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Store {
    std::map<std::string, int> values;
    std::string dataDir;  // empty until Open: keys stay in memory only
};

Store& S() {
    static Store store;
    return store;
}

fs::path FilePath() { return fs::path(S().dataDir) / "prefs.json"; }

// Reads prefs.json into `out`; false with `why` when the file exists but cannot be used at all.
// Keys that are not integers are named in `unreadable` and leave the others alone.
bool ReadFile(const fs::path& file, std::map<std::string, int>& out, std::vector<std::string>& unreadable,
              std::string& why) {
    std::string text, path;
    nlohmann::json doc;
    if (!ReadDataFile(file.string(), DataFile::Settings, text, why)) return false;
    if (!ParseDataJson(text, doc, path, why)) {
        if (!path.empty()) why = path + ": " + why;
        return false;
    }
    if (!doc.is_object()) {
        why = "not a JSON object";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        bool isInt = v.is_number_integer() &&
                     (v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                             : v.get<int64_t>() >= INT_MIN && v.get<int64_t>() <= INT_MAX);
        if (isInt) out[it.key()] = static_cast<int>(v.get<int64_t>());
        else unreadable.push_back(it.key());
    }
    return true;
}

// Gives the file a second name, prefs.json.corrupt, or .corrupt.2, .3... when that is taken:
// an earlier corrupt copy is never replaced. "" when no name could be given.
std::string KeepCopy(const fs::path& file) {
    for (int n = 1; n <= 10000; ++n) {
        fs::path aside = file;
        aside += n == 1 ? ".corrupt" : ".corrupt." + std::to_string(n);
        if (::link(file.c_str(), aside.c_str()) == 0) return aside.filename().string();
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string Serialise(const std::map<std::string, int>& values) {
    std::string text = "{";
    bool first = true;
    for (auto& [key, value] : values) {
        if (!first) text += ", ";
        first = false;
        text += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += ": " + std::to_string(value);
    }
    return text + "}\n";
}

// Write a temp file, flush it to the disk, then rename it over prefs.json: a crash at any point
// leaves either the old file or the new one, never half of one.
bool WriteAtomically(const fs::path& file, const std::string& text, std::string& why) {
    fs::path temp = file;
    temp += ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    if (!ok) why = std::strerror(errno);
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) {
        std::error_code ec;
        fs::remove(temp, ec);
        return false;
    }
    // The rename itself is durable once the folder is synced.
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void Save() {
    if (S().dataDir.empty()) return;
    std::string why;
    if (!WriteAtomically(FilePath(), Serialise(S().values), why))
        Log::Error("prefs.json cannot be written in " + S().dataDir + ": " + why);
}

}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) { return S().values.count(key) != 0; }

int PlayerPrefs::GetInt(const std::string& key, int fallback) {
    auto it = S().values.find(key);
    return it == S().values.end() ? fallback : it->second;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    S().values[key] = value;
    Save();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    if (S().values.erase(key)) Save();
}

void PlayerPrefs::DeleteAll() {
    S().values.clear();
    Save();
}

void PlayerPrefs::Open(const std::string& dataDir) {
    Store& s = S();
    s.values.clear();
    s.dataDir = dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    fs::path file = FilePath();
    fs::path temp = file;
    temp += ".tmp";
    fs::remove(temp, ec);  // left by a crash before its rename: prefs.json is still the good copy
    if (!fs::exists(file, ec)) return;
    std::string why;
    std::map<std::string, int> read;
    std::vector<std::string> unreadable;
    if (ReadFile(file, read, unreadable, why)) {
        s.values = std::move(read);
        if (unreadable.empty()) return;
        // The readable keys stay; the whole old file is kept under a second name first, so the
        // keys dropped from prefs.json are still on disk.
        std::string names;
        for (const std::string& key : unreadable) names += (names.empty() ? "\"" : ", \"") + key + "\"";
        std::string aside = KeepCopy(file);
        if (aside.empty()) {
            Log::Error("prefs.json: not an integer: " + names + "; the file cannot be copied aside (" +
                       std::strerror(errno) + "); it is left as it is");
            s.dataDir.clear();  // writing would drop those keys: they stay on disk, play goes on in memory
            return;
        }
        Log::Error("prefs.json: not an integer: " + names + "; the file is kept as " + aside +
                   " and the other keys are read");
        Save();
        return;
    }
    std::string aside = KeepCopy(file);
    if (!aside.empty() && ::unlink(file.c_str()) == 0) {
        Log::Error("prefs.json is unreadable, moved aside to " + aside + ": " + why);
    } else {
        Log::Error("prefs.json is unreadable and cannot be moved aside (" + std::string(std::strerror(errno)) +
                   "): " + why);
        s.dataDir.clear();  // never write over the only copy of what was stored
    }
}

void PlayerPrefs::Close() {
    S().values.clear();
    S().dataDir.clear();
}

const std::string& PlayerPrefs::dataDir() { return S().dataDir; }

}  // namespace engine
