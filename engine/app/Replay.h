#pragma once
// Replays and traces of a run.
//
// A replay is a text file: a header of the program version, the fingerprint of the assets and
// the command line that decides what is played (level, scene, screen size), then one line per
// frame with its real delta and the pointer events handed to that frame, then an end line.
// Feeding the same deltas and events to the same world steps it exactly as it was stepped.
//
// A trace is one line per second of game time with a hash of the state that matters, so two
// runs can be compared line by line.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {

class World;

/// The version this program reports in its replays ("1.0.0+<commit>").
const char* ProgramVersion();

/// A hash of every file under the assets folder, names and contents, in sorted order:
/// "fnv1a64:<16 hex digits>". Sixteen zeros when the folder cannot be read.
std::string AssetsFingerprint(const std::string& assetsDir);

struct ReplayHeader {
    std::string version;
    std::string assets;  // AssetsFingerprint of the run's assets
    std::optional<int> level;
    std::string scene;  // "" = the build's start scene
    int width = 540, height = 960;
};

struct ReplayFrame {
    double delta = 0;           // real seconds, as handed to World::Frame (before its clamp)
    int width = 0, height = 0;  // the screen size from this frame on; 0 = unchanged
    std::vector<PointerEvent> events;
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    /// The file ended before its end line: `frames` holds every whole frame before the cut.
    bool truncated = false;
};

/// Reads a replay's text. False with "replay FILE: <what is wrong>" when it is malformed or
/// empty; a file cut short is not malformed, it is `truncated`.
bool ParseReplay(const std::string& file, const std::string& text, Replay& out, std::string& error);

/// What differs between a replay and this run, as one warning ("" when nothing does).
std::string ReplayMismatch(const ReplayHeader& recorded, const std::string& version, const std::string& assets);

/// Writes a replay frame by frame; the file is whole once Close wrote its end line.
class ReplayWriter {
public:
    /// False with `error` when the file cannot be written.
    bool Open(const std::string& path, const ReplayHeader& header, std::string& error);
    /// One frame: its real delta, the screen size it runs at and the pointer events it takes.
    void Frame(double delta, int width, int height, const std::vector<PointerEvent>& events);
    /// Writes the end line; false when anything failed to reach the file.
    bool Close();
    int frames() const { return frames_; }
    bool open() const { return out_.is_open(); }

private:
    std::ofstream out_;
    int frames_ = 0;
    int width_ = 0, height_ = 0;
};

/// Hashes a world's state: every active object of the loaded level (name, position and rotation
/// rounded to 1e-4), the time scale, and `extra` (what the game adds: route, enemies).
uint64_t HashWorldState(World& world, const std::string& extra);

/// Writes a line each time game time passes a whole second: "<second> <hash> frame <n>".
class StateTrace {
public:
    bool Open(const std::string& path, std::string& error);
    /// After each frame; `extra` is asked for only when a line is due.
    template <class Extra>
    void AfterFrame(World& world, Extra&& extra) {
        if (!out_.is_open() || !Due(world)) return;
        Write(world, extra());
    }
    bool Close();
    int lines() const { return lines_; }

private:
    bool Due(World& world) const;
    void Write(World& world, const std::string& extra);
    std::ofstream out_;
    long long second_ = 0;
    int lines_ = 0;
};

}  // namespace engine
