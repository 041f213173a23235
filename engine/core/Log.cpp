#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::vector<LogLine> lines;
    FILE* file = nullptr;
    bool echo = false;
    bool suppressed = false;
};

LogState& State() {
    static LogState s;
    return s;
}

constexpr size_t kMaxKept = 10000;

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.suppressed) return;
    if (s.lines.size() >= kMaxKept) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxKept / 10);
    s.lines.push_back({level, std::string(text)});
    const char* tag = level == LogLevel::Info ? "INFO " : "ERROR ";
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
    if (s.echo) std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
const std::vector<LogLine>& Log::Lines() { return State().lines; }
void Log::Clear() { State().lines.clear(); }

int Log::Count(LogLevel level, std::string_view fragment) {
    int n = 0;
    for (const LogLine& l : State().lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool Log::OpenFile(const std::string& path) {
    CloseFile();
    if (path.empty()) return true;
    State().file = std::fopen(path.c_str(), "w");
    return State().file != nullptr;
}

void Log::CloseFile() {
    if (State().file) std::fclose(State().file);
    State().file = nullptr;
}

void Log::EchoToStderr(bool on) { State().echo = on; }
void Log::Suppress(bool on) { State().suppressed = on; }

}  // namespace engine
