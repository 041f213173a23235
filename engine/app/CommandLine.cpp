/*
 * Turns argv into ProgramOptions and the text of a taps file into a list of ScriptedTap sorted by
 * time. CLI11 splits the command line and fills the flags and text options directly; numeric
 * options arrive as text and go through a second pass that converts and range-checks them. Rules
 * between options come last, once every value is known. Both parsers stop at the first fault with
 * false and a message, and may have filled part of their output by then, so it is only meaningful
 * after true.
 */
#include "engine/app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include <CLI/CLI.hpp>

namespace engine {
namespace {

// The whole text must be the number: "60fps" stops at "f" and fails, although out already holds 60
// by then. Empty text, a leading space and a leading "+" fail too.
bool ToInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Plain decimal only ("12", "0.5", "1e3"): no hexadecimal "0x10", no "inf" or "nan".
bool ToDouble(const std::string& s, double& out) {
    // The filter comes first because from_chars would itself accept "inf" and "nan". Text that
    // passes it can still fail below, such as "1-2", which leaves "-2" unread, or "1e999", which
    // is out of range.
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

// The defaults are written out here by hand; 60 and 540x960 repeat the initial values in
// ProgramOptions, so change them together.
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
           "  --careless SEED        with --autoplay: it taps late and misses one tap in five, drawn from SEED\n"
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
    // CLI11 finds the options and their values; the checks of each value and the words of every
    // message stay ours, so the command line reads as it always did.
    CLI::App app{"Tetherline", "tetherline"};
    // Removes CLI11's own help flag, which would end the parse with an exception; the --help added
    // below only sets o.help.
    app.set_help_flag();
    // Unknown words are collected instead of thrown, so that the check after the parse can word
    // the message.
    app.allow_extras();
    // Applies only to options added after it, so it must stay above them. A repeated option then
    // takes its last value instead of being an error: "--fps 30 --fps 50" gives 50.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--help,-h", o.help);
    app.add_flag("--headless", o.headless);
    app.add_flag("--fullscreen", o.fullscreen);
    app.add_flag("--until-finished", o.untilFinished);
    app.add_flag("--autoplay", o.autoplay);
    app.add_flag("--no-analytics", o.noAnalytics);
    app.add_flag("--check-scenes", o.checkScenes);
    app.add_flag("--mute", o.mute);
    app.add_flag("--profile", o.profile);
    // The list's type is deduced from the first pair, the only one that spells it out, so a new
    // entry can be a bare pair anywhere but in first place. An option that is not given leaves its
    // field untouched.
    for (auto [name, field] : {std::pair<const char*, std::string*>{"--data-dir", &o.dataDir},
                               {"--assets", &o.assetsDir},
                               {"--scene", &o.scene},
                               {"--taps", &o.tapsFile},
                               {"--report", &o.reportFile},
                               {"--log", &o.logFile},
                               {"--screenshot", &o.screenshotFile},
                               {"--record", &o.recordFile},
                               {"--replay", &o.replayFile},
                               {"--trace", &o.traceFile},
                               {"--frames", &o.framesDir}})
        app.add_option(name, *field);
    // Numbers are read as text and checked below, in the order they were given.
    std::string fps, size, seconds, level, careless;
    app.add_option("--careless", careless);
    app.add_option("--fps", fps);
    app.add_option("--size", size);
    app.add_option("--seconds", seconds);
    app.add_option("--level", level);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // "--fps: 1 required TEXT missing": an option at the end of the line without its value.
        std::string what = e.what();
        // For the text above, the colon is at 5 and the message becomes "--fps needs a value". Any
        // message that does not start with an option name is passed on whole.
        size_t colon = what.find(':');
        error = colon != std::string::npos && what.rfind("--", 0) == 0 ? what.substr(0, colon) + " needs a value"
                                                                        : what;
        return false;
    }
    if (std::vector<std::string> extra = app.remaining(); !extra.empty()) {
        error = "unknown option \"" + extra.front() + "\" (see --help)";
        return false;
    }
    std::string replayed;  // the last flag given that a replay decides itself
    // Only options that were given appear here, so defaults are not checked. Of two bad values the
    // earlier is reported: "--level 0 --fps 0" complains about --level.
    for (const CLI::Option* opt : app.parse_order()) {
        const std::string a = opt->get_name();
        // --careless needs no place in this list: it is refused without --autoplay, which is in
        // it.
        if (a == "--taps" || a == "--autoplay" || a == "--level" || a == "--scene" || a == "--size") replayed = a;
        if (a == "--fps") {
            if (!ToInt(fps, o.fps) || o.fps < 1 || o.fps > 1000) {
                error = "--fps needs a whole number from 1 to 1000, not \"" + fps + "\"";
                return false;
            }
        } else if (a == "--size") {
            // "540x960" splits at 3 into "540" and "960". "540x" leaves an empty height and
            // "540x960x2" a height of "960x2", both refused by ToInt. The test for a missing "x"
            // must come first, since the cuts rely on x.
            size_t x = size.find('x');
            if (x == std::string::npos || !ToInt(size.substr(0, x), o.width) || !ToInt(size.substr(x + 1), o.height) ||
                o.width < 16 || o.height < 16 || o.width > 16384 || o.height > 16384) {
                error = "--size needs WxH in pixels (16 to 16384), not \"" + size + "\"";
                return false;
            }
        } else if (a == "--seconds") {
            double v;
            if (!ToDouble(seconds, v) || v < 0) {
                error = "--seconds needs a number of seconds, not \"" + seconds + "\"";
                return false;
            }
            o.seconds = v;
        } else if (a == "--careless") {
            unsigned long long seed = 0;
            // Read into a type wider than 32 bits so that a seed too large is refused instead of
            // wrapped: 4294967296 would become 0 in the cast below. A minus sign fails because the
            // type is unsigned.
            auto [p, ec] = std::from_chars(careless.data(), careless.data() + careless.size(), seed);
            if (careless.empty() || ec != std::errc() || p != careless.data() + careless.size() || seed > UINT32_MAX) {
                error = "--careless needs a seed, a whole number from 0 to 4294967295, not \"" + careless + "\"";
                return false;
            }
            o.careless = static_cast<uint32_t>(seed);
        } else if (a == "--level") {
            int n;
            if (!ToInt(level, n) || n < 1) {
                error = "--level needs a level number from 1, not \"" + level + "\"";
                return false;
            }
            o.level = n;
        }
    }
    // Tests whether a seed was given, not its value, so seed 0 needs --autoplay as well. After the
    // loop, the order of the two options does not matter.
    if (o.careless && !o.autoplay) {
        error = "--careless needs --autoplay, whose taps it makes careless";
        return false;
    }
    // A replay brings its own input and what it was played on; more of either would not replay it.
    if (!o.replayFile.empty() && !replayed.empty()) {
        error = replayed + " cannot go with --replay, which plays the level, scene, size and input of its file";
        return false;
    }
    return true;
}

// Appends to out without clearing it. On failure the taps of the lines before the bad one stay
// there, unsorted.
bool ParseTaps(const std::string& file, const std::string& text, std::vector<ScriptedTap>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Always returns false, so a caller can set the message and leave in one statement. It reads
    // number when called, which gives the line just read.
    auto fail = [&](const std::string& what) {
        error = "taps " + file + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // A word read by >> is not empty, so its first character exists. "#" starts a comment only
        // as the first thing on a line; after a tap it counts as more words and the line is
        // refused.
        if (w.empty() || w[0][0] == '#') continue;
        ScriptedTap tap;
        if (!ToDouble(w[0], tap.time) || tap.time < 0) return fail("\"" + w[0] + "\" is not a time in seconds");
        // "1.5 @Play" gives time 1.5 and target "Play", with x and y left at 0. A name cannot
        // contain spaces: "1.5 @Big Door" has three words and fails as a pixel position.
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
    // Lines may stand in any order in the file; the stable sort keeps file order for taps with
    // equal times.
    std::stable_sort(out.begin(), out.end(), [](const ScriptedTap& a, const ScriptedTap& b) { return a.time < b.time; });
    return true;
}

}  // namespace engine
