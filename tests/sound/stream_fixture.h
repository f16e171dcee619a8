// Streams over sources of known bytes, made the way a sound's playback makes them.
#pragma once

#include "sound_fixture.h"
#include "sound/soundstream.h"
#include "sound/soundstreamdata.h"
#include "sound/streamspooler.h"

// Counts the reports a stream makes to it.
class CountingNotify : public TStreamNotify {
public:
    void StreamFinished(TSoundStream*) override { ++mReports; }
    int mReports = 0;
};

inline std::shared_ptr<TSoundStream> StartStream(TSoundManager* manager, uint64_t bytes, int group,
                                                 bool loop,
                                                 std::shared_ptr<TStreamNotify> notify = nullptr,
                                                 int rate = 22050, int channels = 1) {
    auto source = std::make_shared<PatternSource>(bytes, rate, channels);
    auto stream = std::make_shared<TSoundStream>(manager, new TStreamSpooler(source), loop, group,
                                                 notify);
    if (stream->Init(rate, channels)) stream->Play();
    return stream;
}
