#include "engine/app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace engine {
namespace {

bool ToInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Plain decimal only ("12", "0.5", "1e3"): no hexadecimal "0x10", no "inf" or "nan".
bool ToDouble(const std::string& s, double& out) {
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::string HelpText() {
    return "usage: tetherline [options]\n"
           "  --help                 this text\n"
           "  --headless             no window; every frame advances real time by 1/fps s\n"
           "  --fps N                headless frames per real second (default 60)\n"
           "  --size WxH             screen size in pixels (default 540x960, portrait)\n"
           "  --fullscreen           fill the screen (window only)\n"
           "  --data-dir DIR         folder of prefs.json and analytics.jsonl\n"
           "                         (default $XDG_DATA_HOME/tetherline or ~/.local/share/tetherline)\n"
           "  --assets DIR           the assets folder (default: found beside the program or its source)\n"
           "  --scene NAME|FILE      start with that scene alone (a name under assets/scenes, or a file)\n"
           "  --level N              a test launch of level N: plays it and stores nothing\n"
           "  --taps FILE            scripted presses: lines 'T X Y' or 'T @Name' (T real seconds)\n"
           "  --seconds S            stop after S seconds of real time\n"
           "  --autoplay             a built-in player taps through the levels (with --until-finished: one result)\n"
           "  --until-finished       stop 1 s of real time after the level is won or lost\n"
           "  --report FILE          write a JSON report at exit: scene, frames, real_time, game_time,\n"
           "                         result, level_id, kills (enemies killed in the level)\n"
           "  --log FILE             write every log line to FILE\n"
           "  --screenshot FILE      write a PNG of the last frame at exit\n"
           "  --no-analytics         run without the publisher integration\n"
           "  --mute                 no sound (headless runs never play any)\n"
           "  --profile              at exit, log (and report) the median, p95, p99 and max time per\n"
           "                         frame of each phase of the frame and of the whole frame\n"
           "  --record FILE          write a replay of the run: version, assets, level, size, every\n"
           "                         frame's real delta and pointer events\n"
           "  --replay FILE          play a replay again, window or headless (its level, scene and size)\n"
           "  --trace FILE           one line per second of game time with a hash of the game's state\n"
           "  --frames DIR           write every frame as a numbered PNG (DIR/000001.png ...)\n"
           "  --check-scenes         load every scene and prefab without running them; list problems\n";
}

bool ParseCommandLine(int argc, char** argv, ProgramOptions& o, std::string& error) {
    std::string replayed;  // the last flag given that a replay decides itself
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--until-finished") o.untilFinished = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--no-analytics") o.noAnalytics = true;
        else if (a == "--check-scenes") o.checkScenes = true;
        else if (a == "--mute") o.mute = true;
        else if (a == "--profile") o.profile = true;
        else if (a == "--fps") {
            if (!value(v)) return false;
            if (!ToInt(v, o.fps) || o.fps < 1 || o.fps > 1000) {
                error = "--fps needs a whole number from 1 to 1000, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            if (x == std::string::npos || !ToInt(v.substr(0, x), o.width) || !ToInt(v.substr(x + 1), o.height) ||
                o.width < 16 || o.height < 16 || o.width > 16384 || o.height > 16384) {
                error = "--size needs WxH in pixels (16 to 16384), not \"" + v + "\"";
                return false;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            double s;
            if (!ToDouble(v, s) || s < 0) {
                error = "--seconds needs a number of seconds, not \"" + v + "\"";
                return false;
            }
            o.seconds = s;
        } else if (a == "--level") {
            if (!value(v)) return false;
            int n;
            if (!ToInt(v, n) || n < 1) {
                error = "--level needs a level number from 1, not \"" + v + "\"";
                return false;
            }
            o.level = n;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--taps") {
            if (!value(o.tapsFile)) return false;
        } else if (a == "--report") {
            if (!value(o.reportFile)) return false;
        } else if (a == "--log") {
            if (!value(o.logFile)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return false;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return false;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return false;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return false;
        } else if (a == "--frames") {
            if (!value(o.framesDir)) return false;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return false;
        }
        if (a == "--taps" || a == "--autoplay" || a == "--level" || a == "--scene" || a == "--size") replayed = a;
    }
    // A replay brings its own input and what it was played on; more of either would not replay it.
    if (!o.replayFile.empty() && !replayed.empty()) {
        error = replayed + " cannot go with --replay, which plays the level, scene, size and input of its file";
        return false;
    }
    return true;
}

bool ParseTaps(const std::string& file, const std::string& text, std::vector<ScriptedTap>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = "taps " + file + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty() || w[0][0] == '#') continue;
        ScriptedTap tap;
        if (!ToDouble(w[0], tap.time) || tap.time < 0) return fail("\"" + w[0] + "\" is not a time in seconds");
        if (w.size() == 2 && w[1][0] == '@') {
            tap.target = w[1].substr(1);
            if (tap.target.empty()) return fail("\"@\" needs an object name");
        } else if (w.size() == 3) {
            double x, y;
            if (!ToDouble(w[1], x) || !ToDouble(w[2], y)) return fail("\"" + w[1] + " " + w[2] + "\" is not a pixel position");
            tap.x = static_cast<float>(x);
            tap.y = static_cast<float>(y);
        } else {
            return fail("expected 'T X Y' or 'T @Name'");
        }
        out.push_back(tap);
    }
    std::stable_sort(out.begin(), out.end(), [](const ScriptedTap& a, const ScriptedTap& b) { return a.time < b.time; });
    return true;
}

}  // namespace engine
