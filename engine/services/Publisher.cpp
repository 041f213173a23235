/*
 * Holds the one installed publisher and records level events as JSON lines in a file. Each event's
 * text is put together by hand, with its strings passed through Quoted, then handed to WriteLine,
 * which opens the file when needed, appends and flushes. Failures are logged there and not
 * reported to the caller.
 */
#include "engine/services/Publisher.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::unique_ptr<Publisher>& Slot() {
    static std::unique_ptr<Publisher> instance;
    return instance;
}

// A JSON string literal; bytes that are not UTF-8 become U+FFFD rather than failing the line.
std::string Quoted(const std::string& s) {
    // The indent of -1 keeps the output on one line, and a newline inside `s` is escaped, so an
    // event cannot spill over several lines.
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

Publisher* Publisher::Instance() { return Slot().get(); }

void Publisher::SetInstance(std::unique_ptr<Publisher> publisher) { Slot() = std::move(publisher); }

FilePublisher::FilePublisher(const std::string& dataDir)
    : file_((std::filesystem::path(dataDir) / "analytics.jsonl").string()) {}

FilePublisher::~FilePublisher() {
    // Null when no event came or the last write failed; fclose must not be given null.
    if (out_) std::fclose(out_);
}

void FilePublisher::LevelStart(const std::string& levelId, bool measureFps, const std::string& skin,
                               const std::string& gameType) {
    WriteLine(std::string("{\"event\":\"level_start\",\"level_id\":") + Quoted(levelId) + ",\"fps\":" +
              Bool(measureFps) + ",\"skin\":" + Quoted(skin) + ",\"game_type\":" + Quoted(gameType) + "}");
}

void FilePublisher::LevelFinished(const std::string& levelId, int result, int time, const std::string& reason,
                                  const std::string& enemy, const std::string& gameType) {
    WriteLine(std::string("{\"event\":\"level_finished\",\"level_id\":") + Quoted(levelId) +
              ",\"result\":" + std::to_string(result) + ",\"time\":" + std::to_string(time) +
              ",\"reason\":" + Quoted(reason) + ",\"enemy\":" + Quoted(enemy) + ",\"game_type\":" +
              Quoted(gameType) + "}");
}

void FilePublisher::WriteLine(const std::string& line) {
    // Append mode keeps the lines of earlier runs.
    if (!out_) out_ = std::fopen(file_.c_str(), "a");
    if (!out_) {
        Log::Error("analytics: cannot open " + file_ + ": " + std::strerror(errno));
        return;
    }
    std::string text = line + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), out_) == text.size();
    // The flush comes before `&& ok` so that it runs even after a short write; buffered data may
    // fail only here.
    ok = std::fflush(out_) == 0 && ok;
    if (!ok) {
        // Logged before fclose, which may change errno.
        Log::Error("analytics: cannot write " + file_ + ": " + std::strerror(errno));
        std::fclose(out_);
        out_ = nullptr;  // try afresh with the next event
    }
}

}  // namespace engine
