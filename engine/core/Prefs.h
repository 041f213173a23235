#pragma once
// Persistent integer settings in prefs.json inside the data folder. Every write replaces the
// file atomically (write, flush, rename) before returning. An unreadable file is moved aside to
// prefs.json.corrupt (.corrupt.2, .3... when earlier ones are there; none is ever replaced) with
// one error line and play goes on from the defaults; keys that are not integers leave the
// readable ones alone, and the old file is kept aside the same way.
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
