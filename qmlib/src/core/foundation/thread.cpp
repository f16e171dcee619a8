// TThread on std::thread, with the stop flag shared between the object and its thread.
#include "foundation/thread.h"

#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

struct TThread::TThreadData {
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
};

TThread::TThread() : mData(new TThreadData) {}

TThread::~TThread() {
    StopTask();
    delete mData;
}

int TThread::StartTask() {
    if (mData->thread.joinable())
        return EBUSY;
    // The thread keeps its own reference to the flag, so the flag outlives the call to Task
    // even while the object is being destroyed.
    std::shared_ptr<std::atomic<bool>> stop = mData->stop;
    try {
        mData->thread = std::thread([this, stop] { Task(stop.get()); });
    } catch (std::system_error const& error) {
        return error.code().value();
    }
    return 0;
}

void TThread::StopTask() {
    if (!mData->thread.joinable())
        return;
    *mData->stop = true;
    mData->thread.join();
    *mData->stop = false;
}
