// TSpeexDataSource: an Ogg-encapsulated Speex file (the spoken lines) decoded strictly in
// sequence: reads continue where the last one stopped, and a read from position 0 starts the
// file again. The length comes from an extra header packet "WAVESIZE:<bytes>".
#pragma once

#include <ogg/ogg.h>
#include <speex/speex_bits.h>

#include "files/file.h"
#include "sound/sounddatasource.h"

struct SpeexStereoState;

class TSpeexDataSource : public TSoundDataSource {
public:
    TSpeexDataSource();
    ~TSpeexDataSource() override;
    TSpeexDataSource(TSpeexDataSource const&) = delete;
    TSpeexDataSource& operator=(TSpeexDataSource const&) = delete;

    unsigned Read(void* buffer, unsigned position, unsigned length) override;
    uint64_t GetRawLength() override { return mRawLength; }
    int GetBitRate() override { return mRate; }
    int GetChannels() override { return mChannels; }
    double GetSeconds() override;

    // Opens the file (the name, else the name with ".spx") and reads its headers. The flag is
    // not used.
    bool InitFromFile(str name, bool stream);
    // Back to the start of the file; the headers are read again by the next fill.
    void Reset();
    // Decodes the next packet; false at the end of the data or on an error.
    bool FillBuffer();
    // Takes the next page from the file into the stream state; false when the file is spent.
    bool ReadPage();
    // Accepts the Speex header packet and makes the decoder.
    void ProcessHeader(ogg_packet* packet);

    // Registers the builder for "spx" with the factory.
    static void Register();

private:
    bool NextSpeexPacket(ogg_packet* packet);
    bool DecodeAudio(ogg_packet* packet);
    void ReadExtraHeader(ogg_packet const* packet);

    uint64_t mRequested = 0;  // bytes asked for since the last rewind
    int mPacketCount = 0;
    int mExtraHeaders = 0;
    bool mEndOfStream = false;
    bool mPageReady = false;
    int mSpeexSerial = -1;
    SpeexStereoState* mStereo = nullptr;
    int mFramesPerPacket = 2;
    bool mStreamStarted = false;
    SpeexBits mBits;
    ogg_sync_state mSync;
    ogg_stream_state mStream;
    void* mDecoder = nullptr;
    int mRate = 0;
    int mChannels = 1;
    int mFrameSize = 0;
    TFile mFile;
    unsigned char* mOutput = nullptr;
    int mOutputSize = 0;
    int mOutputPosition = 0;
    bool mOutputReady = false;
    unsigned mRawLength = 2147483647u;
};

class TSpeexDataSourceBuilder : public TSoundDataSourceBuilder {
public:
    std::shared_ptr<TSoundDataSource> Create(str name, bool stream) override;
};

extern TSpeexDataSourceBuilder gSpeexBuilder;

// The game's entry for registering the Speex builder.
class TSpeex {
public:
    static void Register() { TSpeexDataSource::Register(); }
};
