// The spooler's buffer fill over its data source.
#include "sound/streamspooler.h"

#include <cstring>

#include "sound/sounddatasource.h"

// Serves PCM from a data source at a byte position of its own; a fill goes on where the last one
// ended, and SetPosition or Reset moves it. Without a source, fills give silence and the length is
// zero.
TStreamSpooler::TStreamSpooler(std::shared_ptr<TSoundDataSource> source)
    : mSource(std::move(source)) {}

bool TStreamSpooler::StreamToBuffer(int bytes, void* buffer, unsigned* got, bool loop) {
    auto* out = static_cast<unsigned char*>(buffer);
    if (bytes > 0) memset(out, 0, static_cast<size_t>(bytes));
    *got = 0;
    if (!mSource || bytes <= 0) return true;
    unsigned left = static_cast<unsigned>(bytes);
    // A looping fill that wraps twice without any data in between has nothing to loop over.
    bool dataSinceWrap = true;
    for (;;) {
        uint64_t raw = mSource->GetRawLength();
        // Reaching the end exactly does not count: with 100 bytes, position 90 and 10 wanted, the
        // fill returns true, and the next one gets nothing and stops or wraps.
        bool atEnd = raw < static_cast<uint64_t>(mPosition) + left;
        unsigned n = left;
        if (atEnd) n = raw > mPosition ? static_cast<unsigned>(raw - mPosition) : 0;
        unsigned read = n ? mSource->Read(out + *got, mPosition, n) : 0;
        // A short read counts as the end too, so a source that overstates its length still ends or
        // loops.
        if (read < n) {
            atEnd = true;
            n = read;
        }
        mPosition += n;
        *got += n;
        left -= n;
        if (n) dataSinceWrap = true;
        if (atEnd) {
            if (!loop || !dataSinceWrap) return false;
            mPosition = 0;
            dataSinceWrap = false;
        }
        if (left == 0) return true;
    }
}

void TStreamSpooler::SetPosition(float seconds) {
    if (!mSource) return;
    double frames = static_cast<double>(mSource->GetBitRate()) * seconds * mSource->GetChannels();
    // Doubling after truncation keeps the byte position even, on a 16-bit sample.
    mPosition = 2u * static_cast<uint32_t>(frames);
}

float TStreamSpooler::GetLength() {
    return mSource ? static_cast<float>(mSource->GetSeconds()) : 0.0f;
}

void TStreamSpooler::Destroy() { delete this; }

void TStreamSpooler::Reset() { SetPosition(0); }
