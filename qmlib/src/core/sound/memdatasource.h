// TMemDataSource: a sound decoded whole into memory at load, so that playing it costs no
// decoding. Short effects are held this way.
#pragma once

#include <memory>

#include "sound/sounddatasource.h"

class TMemDataSource : public TSoundDataSource {
public:
    // Decodes the whole of the source; bytes it does not deliver stay zero.
    explicit TMemDataSource(std::shared_ptr<TSoundDataSource> const& source);
    ~TMemDataSource() override;
    TMemDataSource(TMemDataSource const&) = delete;
    TMemDataSource& operator=(TMemDataSource const&) = delete;

    unsigned Read(void* buffer, unsigned position, unsigned length) override;
    uint64_t GetRawLength() override { return mSize; }
    int GetBitRate() override { return mRate; }
    int GetChannels() override { return mChannels; }
    double GetSeconds() override { return mSeconds; }

    // False when the block could not be allocated (a damaged file may claim any length).
    bool IsValid() const { return mBlock != nullptr || mSize == 0; }

    // The source decoded into memory, or the source itself when it is too large to hold.
    static std::shared_ptr<TSoundDataSource> Decode(std::shared_ptr<TSoundDataSource> source);

private:
    unsigned char* mBlock = nullptr;
    uint32_t mSize = 0;
    int mChannels = 0;
    int mRate = 0;
    double mSeconds = 0;
};
