#pragma once
// The game's log: information and error lines, one per call. Tests read the lines back; the
// program mirrors them to stderr and, with --log FILE, to a file.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    /// Writes one information line.
    static void Info(std::string_view text);
    /// Writes one error line.
    static void Error(std::string_view text);

    /// Every line written since the last Clear (kept for tests; bounded to the newest 10,000).
    static const std::vector<LogLine>& Lines();
    static void Clear();
    /// Makes room now for the lines to come (a scene load calls it), so that writing lines of up
    /// to 160 characters in play allocates nothing.
    static void Prepare();
    /// Number of kept lines of `level` that contain `fragment`.
    static int Count(LogLevel level, std::string_view fragment = {});
    static int Errors(std::string_view fragment = {}) { return Count(LogLevel::Error, fragment); }

    /// Also appends every line as "INFO <text>" / "ERROR <text>" to this file; empty path stops.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    /// Mirror lines to stderr (on in the program, off in tests).
    static void EchoToStderr(bool on);
    /// Drops every line while on: for a probe that would repeat a line already written.
    static void Suppress(bool on);
};

}  // namespace engine
