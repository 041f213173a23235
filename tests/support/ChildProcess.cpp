/*
 * Forks and execs a program beside the test and turns its end into a single exit code. A pid_
 * above zero means a child not yet reaped; whichever of Running and Stop reaps it sets pid_ to -1
 * and leaves the result in status_, so later calls answer from there and send no signal to a pid
 * the system may have reused. Wait is built on those two. The free functions start an X server
 * through the same class, run shell commands and read files.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

using Clock = std::chrono::steady_clock;

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd,
                         int childFd, const std::string& errFile) {
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        for (const std::string& e : env) {
            // Splits at the first '=', so a value may hold more of them: "ASAN_OPTIONS=a=1" sets
            // ASAN_OPTIONS to "a=1".
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        if (outFd >= 0 && outFd != childFd) dup2(outFd, childFd);
        int null = open("/dev/null", O_WRONLY);
        // When outFd was placed on descriptor 1, it stays the child's standard output; otherwise
        // that output is dropped.
        if (childFd != 1) dup2(null, 1);
        int err = errFile.empty() ? null : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err < 0 ? null : err, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and unflushed buffers that
        // fork copied from the test program; 127 is the shell's code for a command not found.
        _exit(127);
    }
    return true;
}

int ChildProcess::Wait(double seconds) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Running() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Asked again because the child may have ended during the last sleep before the deadline; its
    // own code then counts.
    if (!Running()) return status_;
    Stop();
    return -1;
}

int ChildProcess::Stop(double seconds) {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon, and it leaves no zombie.
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return status_ = -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    // A child that handles SIGTERM and exits gives its code; one that the signal itself ends gives
    // -1.
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

std::string StartXvfb(ChildProcess& server) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    bool started =
        server.Start({"Xvfb", "-displayfd", "3", "-screen", "0", "540x960x24", "-nolisten", "tcp"}, {}, fds[1], 3);
    // With the parent's write end closed, a server that dies ends the read at once instead of
    // leaving poll to its timeout.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 15 seconds apply to each byte, not to the whole number. "99" and a newline give ":99".
    while (started && poll(&p, 1, 15000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WithoutLeakChecks() {
    const char* options = std::getenv("ASAN_OPTIONS");
    // The sanitizer lets a later option override an earlier one, so detect_leaks=0 goes last. The
    // result is in the form Start takes in env.
    return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") + "detect_leaks=0";
}

}  // namespace testing_support
