// The sound thread's loop.
#include "sound/soundthread.h"

#include <unistd.h>

#include "sound/soundmanager.h"

// Loops over the manager's pass until the stop flag is set; destruction calls StopTask first.
SoundThread::~SoundThread() { StopTask(); }

void SoundThread::Task(std::atomic<bool>* stop) {
    while (!*stop) {
        mManager->InternalHandleNotifications();
        usleep(200);
    }
}
