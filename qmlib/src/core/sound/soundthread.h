// SoundThread: the sound thread. It runs the sound manager's sound-thread pass, which keeps
// every playing stream fed, then sleeps 200 microseconds, until it is stopped.
#pragma once

#include "foundation/thread.h"

class TSoundManager;

class SoundThread : public TThread {
public:
    explicit SoundThread(TSoundManager* manager) : mManager(manager) {}
    ~SoundThread() override;

protected:
    void Task(std::atomic<bool>* stop) override;

private:
    TSoundManager* mManager;
};
