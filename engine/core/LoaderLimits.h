#pragma once
// Limits on everything the program reads from outside. A file that breaks one is refused with
// one message naming the limit, before anything of it is built: bad data never crashes the
// game, hangs it or exhausts the machine.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// The kinds of file read from outside; each has its own size limit.
enum class DataFile { Scene, Asset, Settings, Taps, Replay };

struct DataLimits {
    /// Bytes per file. The largest scene today is under 200 KB.
    static constexpr size_t kSceneBytes = 8u << 20;
    static constexpr size_t kAssetBytes = 8u << 20;
    static constexpr size_t kSettingsBytes = 1u << 20;
    static constexpr size_t kTapsBytes = 1u << 20;
    static constexpr size_t kReplayBytes = 16u << 20;
    /// Nested lists and objects in one JSON document (the deepest asset today is 19).
    static constexpr int kJsonDepth = 128;
    /// Items of one list or members of one object (the longest list today has under 500).
    static constexpr size_t kJsonLength = 100000;
    /// Levels of children below a root object in one file.
    static constexpr int kObjectDepth = 48;
    /// Prefabs loading inside prefabs loading inside a scene.
    static constexpr int kPrefabNesting = 12;

    static size_t BytesFor(DataFile kind);
    static const char* NameOf(DataFile kind);  // "scene", "settings", ...
};

/// Reads a whole regular file no larger than the limit of its kind. False with `why` ("is not
/// a regular file", "is larger than the 1 MiB limit of settings files") otherwise; a folder,
/// a device or a FIFO is never opened for reading in a way that could block.
bool ReadDataFile(const std::string& file, DataFile kind, std::string& text, std::string& why);

/// Parses JSON text within the depth and length limits. False with `path` (the JSON path where
/// a limit was passed, "" otherwise) and `why` (malformed JSON says its line and column).
bool ParseDataJson(const std::string& text, nlohmann::json& doc, std::string& path, std::string& why);

}  // namespace engine
