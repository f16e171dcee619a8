// TSoundManagerData: the sound manager's private state: the live streams, the volumes, the
// delay-stopped streams and the sound thread. Its constructor opens the audio output (the
// default device and one context for the whole run) and its destructor closes it, after the
// streams. Implemented in qmlib/src/linux/openaldevice.cpp.
#pragma once

#include <map>
#include <memory>
#include <vector>

class SoundThread;
class TSoundStream;

struct TSoundManagerData {
    TSoundManagerData();
    ~TSoundManagerData();
    TSoundManagerData(TSoundManagerData const&) = delete;
    TSoundManagerData& operator=(TSoundManagerData const&) = delete;

    // The device's clock of mixed sound in seconds, -1 where there is none.
    double OutputTime() const;

    std::vector<std::shared_ptr<TSoundStream>> mStreams;
    float mMasterVolume = 1.0f;
    std::map<int, float> mTypeVolumes;
    std::vector<std::shared_ptr<TSoundStream>> mDelayedStops;
    SoundThread* mThread = nullptr;
    // Whether a device and a context were opened.
    bool mHasOutput = false;
};
