// An X server of the test's own (Xvfb on a free display, which it picks itself), for the tests
// that need a real window system, as the HTTP tests start their own server. Where no Xvfb can
// be run, IsRunning is false and Why says so, for the test's skip message.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TXvfbServer {
public:
    TXvfbServer() { Start(); }
    ~TXvfbServer() {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    TXvfbServer(TXvfbServer const&) = delete;
    TXvfbServer& operator=(TXvfbServer const&) = delete;

    bool IsRunning() const { return mPid > 0 && !mDisplay.empty(); }
    std::string const& Display() const { return mDisplay; }
    std::string const& Why() const { return mWhy; }

private:
    void Start() {
        int fds[2];
        if (pipe(fds) != 0) {
            mWhy = "no pipe for Xvfb";
            return;
        }
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (mPid < 0) {
            close(fds[0]);
            mWhy = "cannot start Xvfb";
            return;
        }
        // Xvfb writes its display number once it accepts connections.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            int status = 0;
            waitpid(mPid, &status, 0);
            mPid = -1;
            mWhy = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed (apt-get install xvfb)"
                                                                   : "Xvfb did not start";
            return;
        }
        mDisplay = ":" + number;
    }

    pid_t mPid = -1;
    std::string mDisplay;
    std::string mWhy;
};
