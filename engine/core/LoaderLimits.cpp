#include "engine/core/LoaderLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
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
    // Read straight into the text, sized by the file, and at most one byte past the limit: a
    // file that grows while it is read is still refused.
    size_t have = 0;
    text.resize(std::min(static_cast<size_t>(st.st_size), limit) + 1);
    while (true) {
        if (have == text.size()) {
            if (have > limit) break;
            text.resize(std::min(have * 2, limit + 1));
        }
        ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("read failed: ") + std::strerror(errno);
            ::close(fd);
            text.clear();
            return false;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (have > limit) {
        why = TooLarge(kind);
        text.clear();
        return false;
    }
    text.resize(have);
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

// Reads well-formed JSON within the limits in one pass, straight into the document. It knows
// only what the game's files use: whatever else it meets (a malformed spot, a limit passed,
// a \u escape, bytes outside ASCII in a string, a byte order mark, a number too large for
// its kind) makes it give up, and the careful road below reads the text again, so every
// document and every error is exactly what the JSON library itself makes of the text.
class QuickReader {
public:
    explicit QuickReader(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Read(nlohmann::json& doc) {
        SkipSpace();
        if (!Value(doc, 0)) return false;
        SkipSpace();
        return p_ == end_;
    }

private:
    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\t' || *p_ == '\r')) ++p_;
    }

    bool Value(nlohmann::json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return Object(out, depth + 1);
            case '[': return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': return Literal("true", 4) && (out = true, true);
            case 'f': return Literal("false", 5) && (out = false, true);
            case 'n': return Literal("null", 4) && (out = nullptr, true);
            default: return Number(out);
        }
    }

    bool Literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    bool Object(nlohmann::json& out, int depth) {
        if (depth > DataLimits::kJsonDepth) return false;
        ++p_;
        out = nlohmann::json::object();
        auto& members = *out.get_ptr<nlohmann::json::object_t*>();
        SkipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (size_t items = 1;; ++items) {
            if (items > DataLimits::kJsonLength) return false;
            SkipSpace();
            if (p_ == end_ || *p_ != '"' || !String(key)) return false;
            SkipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            SkipSpace();
            // A key written twice keeps its last value, as the library's own reading does.
            auto [it, fresh] = members.try_emplace(std::move(key));
            if (!fresh) it->second = nullptr;
            if (!Value(it->second, depth)) return false;
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
        }
    }

    // Items gather in a list kept per depth and go into the document's list at its final size:
    // most lists are a vector's three numbers, which grown item by item took three allocations.
    bool Array(nlohmann::json& out, int depth) {
        if (depth > DataLimits::kJsonDepth) return false;
        ++p_;
        out = nlohmann::json::array();
        SkipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        std::vector<nlohmann::json>& items = gathered_[depth];
        items.clear();
        while (true) {
            if (items.size() >= DataLimits::kJsonLength) return false;
            SkipSpace();
            items.emplace_back();
            if (!Value(items.back(), depth)) return false;
            SkipSpace();
            if (p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                break;
            }
            if (*p_ != ',') return false;
            ++p_;
        }
        auto& list = *out.get_ptr<nlohmann::json::array_t*>();
        list.reserve(items.size());
        for (nlohmann::json& item : items) list.push_back(std::move(item));
        items.clear();
        return true;
    }

    // At the opening quote.
    bool String(std::string& out) {
        ++p_;
        out.clear();
        while (true) {
            const char* start = p_;
            while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            out.append(start, p_);
            if (p_ == end_) return false;
            if (*p_ == '"') {
                ++p_;
                return true;
            }
            if (*p_ != '\\' || end_ - p_ < 2) return false;
            char e = p_[1];
            switch (e) {
                case '"': case '\\': case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false;
            }
            p_ += 2;
        }
    }

    bool Digits() {
        const char* start = p_;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ != start;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: whole numbers keep their sign's kind.
    bool Number(nlohmann::json& out) {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        if (*p_ == '0') ++p_;
        else Digits();
        bool whole = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!Digits()) return false;
            whole = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!Digits()) return false;
            whole = false;
        }
        if (whole && negative) {
            std::int64_t v = 0;
            auto [ptr, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || ptr != p_) return false;
            out = static_cast<nlohmann::json::number_integer_t>(v);
        } else if (whole) {
            std::uint64_t v = 0;
            auto [ptr, ec] = std::from_chars(start, p_, v);
            if (ec != std::errc() || ptr != p_) return false;
            out = static_cast<nlohmann::json::number_unsigned_t>(v);
        } else {
            // strtod, as the JSON library reads its floats, so both make the same double (and the
            // browser build's library has no from_chars for floats). The text ends in a NUL.
            char* end = nullptr;
            const double v = std::strtod(start, &end);
            if (end != p_ || !std::isfinite(v)) return false;
            out = v;
        }
        return true;
    }

    const char* p_;
    const char* end_;
    // One per depth a list can start at; made up front, so a nested list never moves an outer one's.
    std::vector<std::vector<nlohmann::json>> gathered_ =
        std::vector<std::vector<nlohmann::json>>(DataLimits::kJsonDepth + 1);
};

}  // namespace

bool ParseDataJson(const std::string& text, nlohmann::json& doc, std::string& path, std::string& why) {
    path.clear();
    {
        nlohmann::json quick;
        if (QuickReader(text).Read(quick)) {
            doc = std::move(quick);
            return true;
        }
    }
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
