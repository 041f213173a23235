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
#include <sstream>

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

// Reads prefs.json into `out`; false with `why` when the file exists but cannot be used.
bool ReadFile(const fs::path& file, std::map<std::string, int>& out, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        why = "read failed";
        return false;
    }
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        why = "not valid JSON";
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
        if (!isInt) {
            why = "\"" + it.key() + "\" is not an integer";
            return false;
        }
        out[it.key()] = static_cast<int>(v.get<int64_t>());
    }
    return true;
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
    if (ReadFile(file, read, why)) {
        s.values = std::move(read);
        return;
    }
    fs::path aside = file;
    aside += ".corrupt";
    if (std::rename(file.c_str(), aside.c_str()) == 0) {
        Log::Error("prefs.json is unreadable, moved aside to prefs.json.corrupt: " + why);
    } else {
        Log::Error("prefs.json is unreadable and cannot be moved aside (" + std::string(std::strerror(errno)) +
                   "): " + why);
    }
}

void PlayerPrefs::Close() {
    S().values.clear();
    S().dataDir.clear();
}

const std::string& PlayerPrefs::dataDir() { return S().dataDir; }

}  // namespace engine
