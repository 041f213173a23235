#pragma once
// The publisher (advertising and analytics) integration: one optional instance that the game
// tells when a level starts and ends. The built-in FilePublisher appends one JSON object per line
// to <dataDir>/analytics.jsonl.
#include <cstdio>
#include <memory>
#include <string>

namespace engine {

class Publisher {
public:
    virtual ~Publisher() = default;
    /// A level began; `measureFps` asks the publisher to sample the frame rate during it.
    virtual void LevelStart(const std::string& levelId, bool measureFps, const std::string& skin,
                            const std::string& gameType) = 0;
    /// A level ended: `result` is the game's result code, `time` whole seconds of play.
    virtual void LevelFinished(const std::string& levelId, int result, int time, const std::string& reason,
                               const std::string& enemy, const std::string& gameType) = 0;

    /// The installed publisher, or null when there is none.
    static Publisher* Instance();
    /// Installs (or, with null, removes) the publisher; the old one is deleted.
    static void SetInstance(std::unique_ptr<Publisher> publisher);
};

/// Appends {"event":"level_start",...} and {"event":"level_finished",...} lines, flushed one by
/// one; a failed write is one error line and the game goes on.
class FilePublisher : public Publisher {
public:
    explicit FilePublisher(const std::string& dataDir);
    ~FilePublisher() override;
    FilePublisher(const FilePublisher&) = delete;
    FilePublisher& operator=(const FilePublisher&) = delete;

    void LevelStart(const std::string& levelId, bool measureFps, const std::string& skin,
                    const std::string& gameType) override;
    void LevelFinished(const std::string& levelId, int result, int time, const std::string& reason,
                       const std::string& enemy, const std::string& gameType) override;

    const std::string& file() const { return file_; }

private:
    void WriteLine(const std::string& line);

    std::string file_;
    std::FILE* out_ = nullptr;  // opened on the first event, reopened after a failure
};

}  // namespace engine
