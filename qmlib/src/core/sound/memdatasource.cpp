// The in-memory PCM source.
#include "sound/memdatasource.h"

#include <cstring>
#include <new>

#include "foundation/debug.h"
#include "sound/soundmutex.h"

// Decodes another source completely into one zeroed block on construction, after which Read only
// copies from that block under the sound mutex. Decode tries this and hands back the original
// source when the block could not be allocated.
TMemDataSource::TMemDataSource(std::shared_ptr<TSoundDataSource> const& source)
    : mSize(static_cast<uint32_t>(source->GetRawLength())),
      mChannels(source->GetChannels()),
      mRate(source->GetBitRate()),
      mSeconds(source->GetSeconds()) {
    if (mSize == 0) return;
    mBlock = new (std::nothrow) unsigned char[mSize]();
    if (mBlock) source->Read(mBlock, 0, mSize);
}

TMemDataSource::~TMemDataSource() { delete[] mBlock; }

unsigned TMemDataSource::Read(void* buffer, unsigned position, unsigned length) {
    TLockSoundMutex lock;
    if (!mBlock || position >= mSize) return 0;
    // Compared by subtraction because position + length could wrap. With 100 bytes held, a request
    // for 20 at position 90 is cut to 10.
    if (length > mSize - position) length = mSize - position;
    memcpy(buffer, mBlock + position, length);
    return length;
}

std::shared_ptr<TSoundDataSource> TMemDataSource::Decode(std::shared_ptr<TSoundDataSource> source) {
    auto decoded = std::make_shared<TMemDataSource>(source);
    if (decoded->IsValid()) return decoded;
    WriteDbg("Sound of %llu bytes is too large to hold in memory; it is decoded while it plays",
             static_cast<unsigned long long>(source->GetRawLength()));
    return source;
}
