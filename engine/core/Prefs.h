#pragma once
// Persistent integer settings in prefs.json inside the data folder. Every write replaces the
// file atomically (write, flush, rename) before returning; an unreadable file is moved aside to
// prefs.json.corrupt with one error line and play goes on from the defaults.
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static bool HasKey(const std::string& key);
    /// `fallback` when the key is absent.
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    /// Reads prefs.json from this folder (created if missing); keys live in memory until then.
    static void Open(const std::string& dataDir);
    /// Forgets the folder and every key (test teardown).
    static void Close();
    static const std::string& dataDir();
};

}  // namespace engine
