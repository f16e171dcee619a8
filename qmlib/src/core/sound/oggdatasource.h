// TOggDataSource: an Ogg Vorbis file decoded on demand, either from the open file (streamed) or
// from the file's bytes held in memory. TOggDataSourceBuilder decides, for the factory's "ogg"
// extension, whether a sound loaded for memory is instead decoded whole at load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/sounddatasource.h"

struct OggVorbis_File;
class TFile;

class TOggDataSource : public TSoundDataSource {
public:
    TOggDataSource() = default;
    ~TOggDataSource() override;
    TOggDataSource(TOggDataSource const&) = delete;
    TOggDataSource& operator=(TOggDataSource const&) = delete;

    unsigned Read(void* buffer, unsigned position, unsigned length) override;
    uint64_t GetRawLength() override { return mRawLength; }
    int GetBitRate() override { return mRate; }
    int GetChannels() override { return mChannels; }
    double GetSeconds() override { return mSeconds; }
    // Opens the file (the name, else the name with ".ogg") and reads its stream info.
    virtual bool InitFromFile(str name, bool stream);

    // Registers the builder for "ogg" with the factory.
    static void Register();

private:
    bool OpenDecoder(TFile* file, bool stream);

    int mRate = 0;
    int mChannels = 0;
    double mSeconds = 0;
    uint64_t mRawLength = 0;
    OggVorbis_File* mFile = nullptr;
    unsigned mPosition = 0;
};

class TOggDataSourceBuilder : public TSoundDataSourceBuilder {
public:
    std::shared_ptr<TSoundDataSource> Create(str name, bool stream) override;
};

extern TOggDataSourceBuilder gOggBuilder;

// A whole Ogg file held in memory, read by the decoder through the callbacks below.
struct TOggMem {
    unsigned char* mBlock = nullptr;
    int mSize = 0;
    int mPosition = 0;

    static size_t ogg_mem_read(void* ptr, size_t size, size_t count, void* mem);
    static int ogg_mem_seek(void* mem, int64_t offset, int whence);
    static int ogg_mem_close(void* mem);
    static long ogg_mem_tell(void* mem);
};

// The decoder's callbacks over a heap TFile (the file layer's qm_ API).
size_t qm_read_func(void* ptr, size_t size, size_t count, void* file);
int qm_seek_func(void* file, int64_t offset, int whence);
int qm_close_func(void* file);
long qm_tell_func(void* file);
