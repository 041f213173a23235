/*
 * Turns a run into text that can be played again, reads such text back with strict checks, and
 * hashes assets and world state so that two runs can be compared. ReplayWriter and ParseReplay are
 * two halves of one line format, so a change to what Open, Frame or Close prints needs a matching
 * change in ParseReplay or ParseFrame. The writer goes Open, then Frame for each step, then Close,
 * whose end line tells a finished run from one cut short. StateTrace goes from AfterFrame through
 * Due to Write, which takes its hash from HashWorldState.
 */
#include "engine/app/Replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#ifndef TETHERLINE_VERSION
#define TETHERLINE_VERSION "unknown"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMagic = "tetherline replay 1";
// Pointer positions beyond this are no screen's; World positions keep the same bound.
constexpr double kMaxCoordinate = 1e6;

// A running byte hash: xor, then a multiply that wraps in 64 bits. The order of the calls counts
// as much as their data, so reordering them changes the result.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    // The length goes first so that neighbouring texts can't run together: "ab" then "c" feeds
    // other bytes than "a" then "bc".
    void Text(const std::string& s) {
        Int(static_cast<int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
};

std::string Hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Takes the whole word or nothing: "0.5x" stops short of its end and is refused. from_chars also
// reads "inf" and "nan", hence the finite check, and it ignores the locale.
bool ToDouble(std::string_view s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ToInt(std::string_view s, long long& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "540x960" splits at the x into 540 and 960. w and h are set only after both numbers pass, so a
// refused word leaves the caller's size as it was.
bool ToSize(std::string_view s, int& w, int& h) {
    size_t x = s.find('x');
    long long a = 0, b = 0;
    if (x == std::string_view::npos || !ToInt(s.substr(0, x), a) || !ToInt(s.substr(x + 1), b)) return false;
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The words are views into the line and live no longer than its text. No empty word is returned,
// which is what lets ParseFrame read t[0] unchecked.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// One frame line: "f DELTA [sWxH] [dX,Y] [uX,Y] [mX,Y] ...". "" when good, else what is wrong.
std::string ParseFrame(std::string_view line, ReplayFrame& f) {
    std::vector<std::string_view> w = Words(line);
    if (w.empty() || w[0] != "f") return "expected a frame line \"f DELTA EVENTS...\" or \"end N\"";
    if (w.size() < 2 || !ToDouble(w[1], f.delta) || f.delta < 0) return "the frame's delta is not a number of seconds";
    // Events keep the order they are written in. A size word applies to the whole frame wherever
    // it stands, and of two the later wins.
    for (size_t i = 2; i < w.size(); ++i) {
        std::string_view t = w[i];
        char kind = t[0];
        std::string_view rest = t.substr(1);
        if (kind == 's') {
            if (!ToSize(rest, f.width, f.height)) return "\"" + std::string(t) + "\" is not a screen size";
            continue;
        }
        PointerEvent e{};
        if (kind == 'd')
            e.phase = PointerPhase::Down;
        else if (kind == 'u')
            e.phase = PointerPhase::Up;
        else if (kind == 'm')
            e.phase = PointerPhase::Move;
        else
            return "\"" + std::string(t) + "\" is not a pointer event (d, u or m and X,Y)";
        size_t comma = rest.find(',');
        double x = 0, y = 0;
        if (comma == std::string_view::npos || !ToDouble(rest.substr(0, comma), x) ||
            !ToDouble(rest.substr(comma + 1), y) || std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate)
            return "\"" + std::string(t) + "\" has no pixel position";
        e.position = Vector2(static_cast<float>(x), static_cast<float>(y));
        f.events.push_back(e);
    }
    return {};
}

}  // namespace

const char* ProgramVersion() { return TETHERLINE_VERSION; }

std::string AssetsFingerprint(const std::string& assetsDir) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(assetsDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec && files.empty()) return "fnv1a64:" + Hex(0);
    // Directory iteration has no fixed order, so without the sort the same files could give
    // different fingerprints.
    std::sort(files.begin(), files.end());
    Fnv fnv;
    std::vector<char> buf(1 << 16);
    for (const fs::path& file : files) {
        // The path is taken relative to the folder, with forward slashes, so moving the whole
        // folder doesn't change the fingerprint.
        fnv.Text(file.lexically_relative(assetsDir).generic_string());
        std::ifstream in(file, std::ios::binary);
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            // A read that meets the end of the file fills only part of the buffer; gcount keeps
            // leftovers of earlier reads out of the hash.
            fnv.Bytes(buf.data(), static_cast<size_t>(in.gcount()));
        }
    }
    return "fnv1a64:" + Hex(fnv.h);
}

// Checks the header, then takes frame lines until the end line or the end of the text. out is
// filled on the way, so after a false return it may hold part of a replay.
bool ParseReplay(const std::string& file, const std::string& text, Replay& out, std::string& error) {
    out = Replay{};
    auto fail = [&](const std::string& what) {
        error = "replay " + file + ": " + what;
        return false;
    };
    if (text.empty()) return fail("is empty");
    std::vector<std::string_view> lines;
    // A closing newline adds no extra empty line. The views point into text, which must outlive
    // them.
    for (size_t i = 0; i < text.size();) {
        size_t nl = text.find('\n', i);
        if (nl == std::string::npos) nl = text.size();
        std::string_view line(text.data() + i, nl - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        i = nl + 1;
    }
    // A last line without its newline is where a run that was killed stopped writing.
    bool cutLast = text.back() != '\n';
    auto at = [&](size_t i) { return "line " + std::to_string(i + 1) + ": "; };

    const size_t kHeader = 6;
    if (lines[0] != kMagic) return fail("is not a replay (its first line is not \"" + std::string(kMagic) + "\")");
    // Six lines without a final newline are refused too, since the size line may be cut: "size
    // 540x96" would pass as a size when 540x960 was meant.
    if (lines.size() < kHeader || (cutLast && lines.size() == kHeader))
        return fail("ends inside its header, before the first frame");
    ReplayHeader& h = out.header;
    auto field = [&](size_t i, const char* key, std::string& value) {
        std::string_view l = lines[i];
        std::string prefix = std::string(key) + " ";
        // A key with nothing after it is refused, which is why Open writes "-" for a missing level
        // or scene.
        if (l.substr(0, prefix.size()) != prefix || l.size() == prefix.size()) return false;
        value = std::string(l.substr(prefix.size()));
        return true;
    };
    std::string level, size;
    if (!field(1, "version", h.version)) return fail(at(1) + "expected \"version V\"");
    if (!field(2, "assets", h.assets)) return fail(at(2) + "expected \"assets FINGERPRINT\"");
    if (!field(3, "level", level)) return fail(at(3) + "expected \"level N\" or \"level -\"");
    if (level != "-") {
        long long n = 0;
        if (!ToInt(level, n) || n < 1 || n > 2147483647) return fail(at(3) + "\"" + level + "\" is not a level number");
        h.level = static_cast<int>(n);
    }
    if (!field(4, "scene", h.scene)) return fail(at(4) + "expected \"scene NAME\" or \"scene -\"");
    if (h.scene == "-") h.scene.clear();
    if (!field(5, "size", size) || !ToSize(size, h.width, h.height))
        return fail(at(5) + "expected \"size WxH\" in pixels (16 to 16384)");

    for (size_t i = kHeader; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size();
        std::string_view l = lines[i];
        if (last && l.empty()) break;  // the newline that ends the file
        // A line the writer never finished may still read as a frame ("f 0.01" of "f 0.016..."),
        // with a delta it never had.
        if (last && cutLast) break;
        // An end line without its newline never gets here: "end 1" may be the start of "end 12",
        // so the file counts as truncated.
        if (l.substr(0, 4) == "end ") {
            long long n = -1;
            if (!ToInt(l.substr(4), n) || n != static_cast<long long>(out.frames.size()))
                return fail(at(i) + "the end line counts " + std::string(l.substr(4)) + " frames, the file holds " +
                            std::to_string(out.frames.size()));
            for (size_t j = i + 1; j < lines.size(); ++j)
                if (!(j + 1 == lines.size() && lines[j].empty())) return fail(at(j) + "something follows the end line");
            return true;
        }
        ReplayFrame f;
        std::string why = ParseFrame(l, f);
        if (!why.empty()) return fail(at(i) + why);
        out.frames.push_back(std::move(f));
    }
    out.truncated = true;
    return true;
}

std::string ReplayMismatch(const ReplayHeader& recorded, const std::string& version, const std::string& assets) {
    std::string what;
    if (recorded.version != version) what = "was recorded by version " + recorded.version + ", this is " + version;
    if (recorded.assets != assets)
        what += std::string(what.empty() ? "" : "; ") + "was recorded with other assets (" + recorded.assets +
                ", these are " + assets + ")";
    return what;
}

bool ReplayWriter::Open(const std::string& path, const ReplayHeader& h, std::string& error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = "--record " + path + ": cannot be written";
        return false;
    }
    out_ << kMagic << "\n"
         << "version " << h.version << "\n"
         << "assets " << h.assets << "\n"
         << "level " << (h.level ? std::to_string(*h.level) : "-") << "\n"
         << "scene " << (h.scene.empty() ? "-" : h.scene) << "\n"
         << "size " << h.width << "x" << h.height << "\n";
    // Frame writes a size word only when the size differs from these, so they start from the
    // header's.
    width_ = h.width;
    height_ = h.height;
    return static_cast<bool>(out_);
}

void ReplayWriter::Frame(double delta, int width, int height, const std::vector<PointerEvent>& events) {
    if (!out_.is_open()) return;
    char buf[64];
    // 17 significant digits bring a double back exactly, and the 9 used for positions are enough
    // for a float; with fewer, the replayed steps could drift from the recorded ones.
    std::snprintf(buf, sizeof buf, "f %.17g", delta);
    out_ << buf;
    if (width != width_ || height != height_) {
        out_ << " s" << width << "x" << height;
        width_ = width;
        height_ = height;
    }
    for (const PointerEvent& e : events) {
        char kind = e.phase == PointerPhase::Down ? 'd' : e.phase == PointerPhase::Up ? 'u' : 'm';
        std::snprintf(buf, sizeof buf, " %c%.9g,%.9g", kind, double(e.position.x), double(e.position.y));
        out_ << buf;
    }
    out_ << "\n";
    ++frames_;
}

// A stream error sticks, so a failed write in Open or Frame still shows here as false. With no
// file open the answer is true.
bool ReplayWriter::Close() {
    if (!out_.is_open()) return true;
    out_ << "end " << frames_ << "\n";
    out_.close();
    return !out_.fail();
}

namespace {

// Goes depth first, parent before children in their stored order, so reordering siblings changes
// the hash. An inactive object is left out with everything below it.
void HashTree(Fnv& fnv, const GameObject* go) {
    if (!go->activeSelf()) return;
    const Transform* t = go->transform();
    Vector3 p = t->position();
    Quaternion q = t->rotation();
    // q and -q are the same rotation.
    if (q.w < 0) q = -q;
    // Rounding lets runs that differ by tiny amounts agree: 1.00004 becomes 10000 like 1.0, while
    // 1.00006 becomes 10001. As integers, 0 and -0 also hash alike.
    auto rounded = [](float v) { return static_cast<int64_t>(std::llround(double(v) * 1e4)); };
    fnv.Text(go->name());
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) fnv.Int(rounded(v));
    for (const Transform* child : t->children()) HashTree(fnv, child->gameObject());
}

}  // namespace

uint64_t HashWorldState(World& world, const std::string& extra) {
    Fnv fnv;
    // The level's own objects: the ones kept across loads are the program's (the autoplay's
    // driver among them), which a replay does not make.
    if (SceneData* scene = world.activeScene()) {
        fnv.Text(scene->name);
        for (const GameObject* root : scene->roots) HashTree(fnv, root);
    }
    fnv.Int(static_cast<int64_t>(std::llround(double(world.clock().timeScale) * 1e4)));
    fnv.Text(extra);
    return fnv.h;
}

bool StateTrace::Open(const std::string& path, std::string& error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        error = "--trace " + path + ": cannot be written";
        return false;
    }
    return true;
}

bool StateTrace::Due(World& world) const { return std::floor(world.clock().time) > double(second_); }

void StateTrace::Write(World& world, const std::string& extra) {
    second_ = static_cast<long long>(std::floor(world.clock().time));
    out_ << second_ << " " << Hex(HashWorldState(world, extra)) << " frame " << world.clock().frameCount << "\n";
    ++lines_;
}

bool StateTrace::Close() {
    if (!out_.is_open()) return true;
    out_.close();
    return !out_.fail();
}

}  // namespace engine
