// Recording the quit signals for the event poll.
#include "linux/quitsignals.h"

#include <signal.h>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kQuitSignals / sizeof kQuitSignals[0];

volatile sig_atomic_t gQuitSignal = 0;
struct sigaction gPrevious[kSignalCount];
bool gInstalled = false;

void RecordQuitSignal(int) { gQuitSignal = 1; }

}  // namespace

void qmInstallQuitSignals() {
    if (gInstalled) return;
    struct sigaction action {};
    action.sa_handler = RecordQuitSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes back to the default after one signal: a second one ends the program.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kQuitSignals[i], &action, &gPrevious[i]);
    gQuitSignal = 0;
    gInstalled = true;
}

void qmRemoveQuitSignals() {
    if (!gInstalled) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kQuitSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
}

bool qmTakeQuitSignal() {
    if (!gQuitSignal) return false;
    gQuitSignal = 0;
    return true;
}
