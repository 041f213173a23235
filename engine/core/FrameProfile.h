#pragma once
// Where the frames' time goes, phase by phase (--profile). While it is on, every frame's real
// seconds in each phase are kept; Table() sums them up as the median, the 95th and 99th
// percentiles and the maximum per frame. Off (the default), a scope costs one flag test.
//   FrameProfile::Scope timing(FrameProfile::Phase::Physics);
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FrameProfile {
public:
    enum class Phase : uint8_t { Physics, Scripts, Routines, Animation, Interface, BuildFrame, Drawing, Count };

    static void Enable(bool on);
    static bool enabled() { return enabled_; }
    /// Forgets every frame kept so far.
    static void Reset();

    /// Times its phase from construction to destruction. A phase timed inside another one is
    /// taken out of the outer one, so that each frame's phases add up to no more than the frame.
    class Scope {
    public:
        explicit Scope(Phase phase) {
            if (enabled_) Open(phase);
        }
        ~Scope() {
            if (open_) Close();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void Open(Phase phase);
        void Close();
        int64_t start_ = 0;
        Phase phase_ = Phase::Count;
        bool open_ = false;
    };

    /// Frame begins and ends (World::Frame calls them): the phases timed between go to one frame.
    static void BeginFrame();
    static void EndFrame();

    struct Row {
        std::string name;                     // "physics", ..., "frame"
        double median = 0, p95 = 0, p99 = 0, max = 0;  // microseconds per frame
    };
    /// One row per phase in the order of Phase, then "frame" for whole frames.
    static std::vector<Row> Rows();
    static int frames();
    /// The rows as a table for the log: a header line, then one line per row.
    static std::string Table();
    static const char* NameOf(Phase phase);

private:
    static inline bool enabled_ = false;
};

}  // namespace engine
