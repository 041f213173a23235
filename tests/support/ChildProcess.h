#pragma once
// Programs started beside a test (the game in a window, an X server of its own), stopped the way
// a desktop stops them, and the few shell helpers the window tests share.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

/// A program started with fork/exec; stopped with SIGTERM (SDL turns it into a quit) and reaped.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    /// Starts `argv` with `env` set ("NAME=value", or "NAME=" to unset); `outFd`, when >= 0,
    /// becomes the child's descriptor `childFd`; its standard error goes to `errFile` ("": nowhere).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd = -1,
               int childFd = -1, const std::string& errFile = "");
    /// The exit code once it ended by itself within `seconds`; -1 when it had to be stopped.
    int Wait(double seconds);
    /// The exit code after SIGTERM and a wait of up to `seconds`; -1 when it had to be killed.
    int Stop(double seconds = 10);
    bool Running();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

/// An X server of its own (540 x 960): Xvfb picks a free display and writes its number once it
/// takes clients. The display (":N"), or "" when it did not come up.
std::string StartXvfb(ChildProcess& server);

/// True when `tool` is on the PATH.
bool OnPath(const std::string& tool);
/// What `command` writes to its standard output.
std::string Shell(const std::string& command);
/// A file's bytes; "" when it cannot be read.
std::string ReadText(const std::filesystem::path& file);
/// ASAN_OPTIONS as the environment has them, with leak checks off: X11, D-Bus and Mesa keep
/// allocations at exit that LeakSanitizer cannot attribute (their libraries are unloaded by then).
/// No effect on a plain build.
std::string WithoutLeakChecks();

}  // namespace testing_support
