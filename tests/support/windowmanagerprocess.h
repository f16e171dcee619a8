// A window manager (openbox) on a test's X server, for the tests that must see windows as a
// desktop frames and places them. Where openbox is not installed, IsRunning is false and Why
// says so, for the test's skip message. The test waits for it to take the screen.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TWindowManagerProcess {
public:
    explicit TWindowManagerProcess(std::string const& display) {
        mPid = fork();
        if (mPid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (mPid < 0) mWhy = "cannot start openbox";
    }
    ~TWindowManagerProcess() {
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    TWindowManagerProcess(TWindowManagerProcess const&) = delete;
    TWindowManagerProcess& operator=(TWindowManagerProcess const&) = delete;

    // False once it has ended (127: it is not installed).
    bool IsRunning() {
        int status = 0;
        if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            mWhy = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "openbox is not installed (apt-get install openbox)"
                                                                   : "openbox ended";
        }
        return mPid > 0;
    }
    std::string const& Why() const { return mWhy; }

private:
    pid_t mPid = -1;
    std::string mWhy;
};
