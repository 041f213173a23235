#include "engine/core/LoaderLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

size_t DataLimits::BytesFor(DataFile kind) {
    switch (kind) {
        case DataFile::Scene: return kSceneBytes;
        case DataFile::Asset: return kAssetBytes;
        case DataFile::Settings: return kSettingsBytes;
        case DataFile::Taps: return kTapsBytes;
        case DataFile::Replay: return kReplayBytes;
    }
    return kSettingsBytes;
}

const char* DataLimits::NameOf(DataFile kind) {
    switch (kind) {
        case DataFile::Scene: return "scene and prefab";
        case DataFile::Asset: return "asset";
        case DataFile::Settings: return "settings";
        case DataFile::Taps: return "taps";
        case DataFile::Replay: return "replay";
    }
    return "data";
}

namespace {

std::string Size(size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string TooLarge(DataFile kind) {
    return "is larger than the " + Size(DataLimits::BytesFor(kind)) + " limit of " + DataLimits::NameOf(kind) + " files";
}

}  // namespace

bool ReadDataFile(const std::string& file, DataFile kind, std::string& text, std::string& why) {
    struct stat st{};
    if (::stat(file.c_str(), &st) != 0) {
        why = errno == ENOENT ? "the file does not exist" : std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        why = "is a folder, not a file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        return false;
    }
    const size_t limit = DataLimits::BytesFor(kind);
    if (static_cast<unsigned long long>(st.st_size) > limit) {
        why = TooLarge(kind);
        return false;
    }
    // Non-blocking, in case the path was swapped for a FIFO since the check above.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "the file cannot be opened";
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "is not a regular file";
        return false;
    }
    // Read at most one byte past the limit: a file that grows while it is read is still refused.
    text.clear();
    std::vector<char> buffer(64 * 1024);
    while (true) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("read failed: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer.data(), static_cast<size_t>(n));
        if (text.size() > limit) {
            ::close(fd);
            why = TooLarge(kind);
            text.clear();
            return false;
        }
    }
    ::close(fd);
    return true;
}

namespace {

// One open list or object met while scanning.
struct Open {
    bool isArray;
    size_t items;     // separators seen + 1 once a value started
    std::string key;  // the object's latest key
};

std::string PathOf(const std::vector<Open>& stack) {
    std::string path;
    for (const Open& o : stack) {
        if (o.isArray) path += "/" + std::to_string(o.items == 0 ? 0 : o.items - 1);
        else path += "/" + o.key;
    }
    return path;
}

// Walks the text once, outside strings, counting depth and items: nothing deep or long is ever
// handed to the parser. Malformed text is left for the parser to describe.
bool ScanLimits(const std::string& text, std::string& path, std::string& why) {
    std::vector<Open> stack;
    bool inString = false, escaped = false, readingKey = false;
    std::string key;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') {
                inString = false;
                if (readingKey && !stack.empty()) stack.back().key = key;
                readingKey = false;
            } else if (readingKey && key.size() < 256) key += c;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                // A string right after '{' or ',' inside an object is a key.
                readingKey = !stack.empty() && !stack.back().isArray && stack.back().key.empty();
                key.clear();
                if (!stack.empty() && stack.back().items == 0) stack.back().items = 1;
                break;
            case '[':
            case '{':
                if (!stack.empty() && stack.back().items == 0) stack.back().items = 1;
                if (static_cast<int>(stack.size()) >= DataLimits::kJsonDepth) {
                    path = PathOf(stack);
                    why = "lists and objects are nested deeper than the limit of " +
                          std::to_string(DataLimits::kJsonDepth);
                    return false;
                }
                stack.push_back({c == '[', 0, {}});
                break;
            case ']':
            case '}':
                if (!stack.empty()) stack.pop_back();
                break;
            case ',':
                if (stack.empty()) break;
                ++stack.back().items;
                stack.back().key.clear();
                if (stack.back().items > DataLimits::kJsonLength) {
                    path = PathOf(stack);
                    why = std::string(stack.back().isArray ? "the list" : "the object") + " has more than the limit of " +
                          std::to_string(DataLimits::kJsonLength) + " items";
                    return false;
                }
                break;
            case ' ': case '\t': case '\r': case '\n': case ':':
                break;
            default:
                if (!stack.empty() && stack.back().items == 0) stack.back().items = 1;
                break;
        }
    }
    return true;
}

}  // namespace

bool ParseDataJson(const std::string& text, nlohmann::json& doc, std::string& path, std::string& why) {
    path.clear();
    if (!ScanLimits(text, path, why)) return false;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        if (size_t close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
            what.erase(0, close + 2);
        why = "malformed JSON: " + what;
        return false;
    }
    return true;
}

}  // namespace engine
