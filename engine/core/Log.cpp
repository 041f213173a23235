/*
 * Keeps log lines in memory in one shared state and copies each to the open file and to stderr
 * when those are on. Info and Error both go through Write, which takes its string from a spare
 * pool; trimming and Clear hand strings back through Recycle. Prepare fills that pool, so it has
 * to run before the stretch that must not allocate.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::vector<LogLine> lines;
    std::vector<std::string> spare;  // texts of dropped lines, kept for their capacity
    FILE* file = nullptr;
    bool echo = false;
    bool suppressed = false;
};

LogState& State() {
    static LogState s;
    return s;
}

constexpr size_t kMaxKept = 10000;
// Lines written between two loads take their texts from here, so that logging in play does not
// allocate: a level writes a handful.
constexpr size_t kSpareLines = 64;
constexpr size_t kSpareLength = 160;

// Empties the text, so it is only for lines about to be dropped. Smaller buffers are refused, so
// that a spare can take 160 characters without growing.
void Recycle(LogState& s, std::string& text) {
    if (text.capacity() < kSpareLength || s.spare.size() >= kSpareLines) return;
    text.clear();
    s.spare.push_back(std::move(text));
}

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.suppressed) return;
    // At 10,000 lines the oldest 1,000 go in one erase, so the remaining 9,000 are shifted once
    // per 1,000 writes, not on each one.
    if (s.lines.size() >= kMaxKept) {
        for (size_t i = 0; i < kMaxKept / 10; ++i) Recycle(s, s.lines[i].text);
        s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxKept / 10);
    }
    std::string kept;
    if (!s.spare.empty()) {
        kept = std::move(s.spare.back());
        s.spare.pop_back();
    }
    kept.assign(text.data(), text.size());
    s.lines.push_back({level, std::move(kept)});
    const char* tag = level == LogLevel::Info ? "INFO " : "ERROR ";
    if (s.file) {
        // A string_view need not end in a null, so the length bounds the print.
        std::fprintf(s.file, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
    if (s.echo) std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
const std::vector<LogLine>& Log::Lines() { return State().lines; }
void Log::Clear() {
    LogState& s = State();
    for (LogLine& l : s.lines) Recycle(s, l.text);
    s.lines.clear();
}

void Log::Prepare() {
    LogState& s = State();
    // Write trims before it adds, so the array never outgrows this reservation.
    if (s.lines.capacity() < kMaxKept) s.lines.reserve(kMaxKept);
    s.spare.reserve(kSpareLines);
    while (s.spare.size() < kSpareLines) {
        std::string text;
        text.reserve(kSpareLength);
        s.spare.push_back(std::move(text));
    }
}

int Log::Count(LogLevel level, std::string_view fragment) {
    int n = 0;
    for (const LogLine& l : State().lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

bool Log::OpenFile(const std::string& path) {
    // After a failed open the handle is null, and Write skips the file.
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
