// TPlatform::OpenBrowser: posix_spawnp of the opener with the address as one argument, so no
// character of the address is interpreted by a shell or taken as an option of the opener.
#include "linux/browser.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <thread>

#include "foundation/debug.h"
#include "engine/platform.h"

extern char** environ;

namespace {

str& OpenerProgram() {
    static str program("xdg-open");
    return program;
}

bool IsWebAddress(char const* url) {
    if (!url || url[0] == '-') return false;
    return strncasecmp(url, "http:", 5) == 0 || strncasecmp(url, "https:", 6) == 0;
}

}  // namespace

void qmSetBrowserOpener(char const* program) { OpenerProgram() = program ? program : "xdg-open"; }

bool qmOpenUrl(char const* url, pid_t* child) {
    if (!IsWebAddress(url)) {
        WriteDbg("OpenBrowser: refused to open an address that is not http: or https:");
        return false;
    }
    str program = OpenerProgram();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    int status = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (status != 0) {
        WriteDbg("OpenBrowser: cannot start %s (error %d)", program.c_str(), status);
        return false;
    }
    if (child) {
        *child = pid;
    } else {
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    return true;
}

bool TPlatformBase::OpenBrowser(char const* url) { return qmOpenUrl(url, nullptr); }
