// The Ogg Speex source: Ogg pages from the file, Speex packets from the pages, frames from the
// packets.
#include "sound/speexdatasource.h"

#include <speex/speex.h>
#include <speex/speex_callbacks.h>
#include <speex/speex_header.h>
#include <speex/speex_stereo.h>

#include <cstdlib>
#include <cstring>

#include "foundation/debug.h"
#include "sound/memdatasource.h"

// Turns an Ogg Speex file into 16-bit PCM as it is asked for. Read calls FillBuffer, which takes
// one packet from NextSpeexPacket, itself fed by the pages ReadPage collects, and treats it as
// header, extra header or audio by its place in the stream. A decoded packet waits in mOutput
// until Read has copied it out. InitFromFile runs the same path over the headers, so the format is
// known before the first Read. Reading goes forwards; a request for position 0 starts again
// through Reset.
TSpeexDataSourceBuilder gSpeexBuilder;

namespace {

constexpr double kDecodeAtLoadSeconds = 2.0;
constexpr int kPageReadBytes = 200;
char const kWaveSize[] = "WAVESIZE:";
// Counts the nine characters without the terminating zero, which the comparison must leave out.
constexpr int kWaveSizeLength = 9;

bool BeginsWith(ogg_packet const* packet, char const* text, int length) {
    // The length is checked first, so memcmp does not run past the end of a short packet.
    return packet->bytes >= length && memcmp(packet->packet, text, length) == 0;
}

// The decimal digits after the prefix, as atoi reads them, without reading past the packet.
unsigned ReadDecimal(unsigned char const* bytes, long length) {
    str text(reinterpret_cast<char const*>(bytes), static_cast<unsigned long>(length));
    return static_cast<unsigned>(atoi(text.c_str()));
}

}  // namespace

void TSpeexDataSource::Register() { TSoundDataSourceFactory::Register("spx", &gSpeexBuilder); }

std::shared_ptr<TSoundDataSource> TSpeexDataSourceBuilder::Create(str name, bool stream) {
    auto source = std::make_shared<TSpeexDataSource>();
    if (!source->InitFromFile(name, stream)) return nullptr;
    // A source of exactly 2.0 seconds is returned as it is; only shorter ones, when streaming was
    // not asked for, go through TMemDataSource.
    if (stream || source->GetSeconds() >= kDecodeAtLoadSeconds) return source;
    return TMemDataSource::Decode(source);
}

TSpeexDataSource::TSpeexDataSource() {
    mStereo = speex_stereo_state_init();
    speex_bits_init(&mBits);
    ogg_sync_init(&mSync);
    // Only zeroed here: ogg_stream_init needs a serial number, which ReadPage has once the first
    // page arrives.
    memset(&mStream, 0, sizeof mStream);
}

TSpeexDataSource::~TSpeexDataSource() {
    // Reset frees the decoder, the output and the Ogg stream, but it also sets up mSync again and
    // seeks in the file, so those two are cleared and closed after it.
    Reset();
    ogg_sync_clear(&mSync);
    speex_stereo_state_destroy(mStereo);
    speex_bits_destroy(&mBits);
    mFile.Close();
}

double TSpeexDataSource::GetSeconds() {
    // The 2 is the bytes per sample: 88200 bytes of mono at 22050 frames per second give 88200 /
    // 44100 = 2 seconds.
    return static_cast<float>(mRawLength) / static_cast<float>(2 * mChannels * mRate);
}

bool TSpeexDataSource::InitFromFile(str name, bool) {
    if (!mFile.Open(name, kFileRead) && !mFile.Open(name + ".spx", kFileRead)) return false;
    while (FillBuffer()) {
        // Stops once the headers have told all they can: none are extra, a length was stored, or
        // the extra ones are used up. With one extra header that is at a count of 3, before any
        // audio packet is decoded.
        if (mExtraHeaders == 0 || mRawLength != 2147483647u || mPacketCount > mExtraHeaders + 1)
            return true;
    }
    return false;
}

void TSpeexDataSource::Reset() {
    mPageReady = false;
    if (mDecoder) speex_decoder_destroy(mDecoder);
    mDecoder = nullptr;
    // Clearing the sync state drops bytes buffered from the old file position, which must not be
    // joined to those read after the seek.
    ogg_sync_clear(&mSync);
    ogg_sync_init(&mSync);
    if (mStreamStarted) ogg_stream_clear(&mStream);
    mStreamStarted = false;
    delete[] mOutput;
    mOutput = nullptr;
    mEndOfStream = false;
    if (mFile.IsValid()) mFile.Seek(0, kSeekStart);
    // A count of 0 makes FillBuffer treat the next packet as the header, which builds the decoder
    // and output buffer freed above.
    mPacketCount = 0;
    mRequested = 0;
    mOutputReady = false;
    mSpeexSerial = -1;
}

bool TSpeexDataSource::ReadPage() {
    while (!mPageReady) {
        char* region = ogg_sync_buffer(&mSync, kPageReadBytes);
        if (!region) return false;
        long got = static_cast<long>(mFile.Read(region, kPageReadBytes));
        ogg_sync_wrote(&mSync, got);
        ogg_page page;
        while (ogg_sync_pageout(&mSync, &page) == 1) {
            mPageReady = true;
            if (!mStreamStarted) {
                ogg_stream_init(&mStream, ogg_page_serialno(&page));
                mStreamStarted = true;
            }
            // One stream state serves whichever logical stream the page belongs to. It must take
            // on the page's serial number first, as ogg_stream_pagein refuses a page with a
            // different one.
            if (ogg_page_serialno(&page) != mStream.serialno)
                ogg_stream_reset_serialno(&mStream, ogg_page_serialno(&page));
            ogg_stream_pagein(&mStream, &page);
        }
        // Tested after the page loop, so complete pages still in the sync buffer are taken even
        // when the file has no more bytes.
        if (got == 0) break;
    }
    return mPageReady;
}

// The next packet of the Speex logical stream. A packet that continues on a later page is
// completed from the pages that follow.
bool TSpeexDataSource::NextSpeexPacket(ogg_packet* packet) {
    for (;;) {
        bool fromNewPage = false;
        if (!mPageReady || ogg_stream_packetout(&mStream, packet) != 1) {
            mPageReady = false;
            int got = 0;
            while (got != 1) {
                if (!ReadPage()) return false;
                got = ogg_stream_packetout(&mStream, packet);
                // No whole packet yet: clearing the flag makes ReadPage fetch another page instead
                // of returning at once.
                if (got != 1) mPageReady = false;
            }
            fromNewPage = true;
        }
        // Until a packet starting with "Speex" has set the serial number, it is -1 and no packet
        // is returned to the caller.
        if (packet->bytes > 4 && BeginsWith(packet, "Speex", 5))
            mSpeexSerial = mStream.serialno;
        if (mSpeexSerial != -1 && mStream.serialno == mSpeexSerial) return true;
        if (fromNewPage) return false;
        mPageReady = false;  // not our stream: go on with the next page
    }
}

bool TSpeexDataSource::FillBuffer() {
    if (mEndOfStream) return false;
    ogg_packet packet;
    if (!NextSpeexPacket(&packet)) return false;
    // The packet count decides the role. With one extra header, packet 0 is the header, packet 1
    // is passed over, packet 2 is the extra header and audio starts at packet 3; with none, audio
    // starts at packet 2.
    if (mPacketCount == 0) {
        ProcessHeader(&packet);
        if (!mDecoder) return false;
    } else if (mPacketCount >= 2 && mPacketCount <= mExtraHeaders + 1) {
        ReadExtraHeader(&packet);
    } else if (mPacketCount > mExtraHeaders + 1) {
        if (!DecodeAudio(&packet)) return false;
    }
    ++mPacketCount;
    return true;
}

void TSpeexDataSource::ReadExtraHeader(ogg_packet const* packet) {
    // "WAVESIZE:88200" is 14 bytes, so the 5 after the prefix are read and mRawLength becomes
    // 88200. Other extra headers leave it unchanged.
    if (BeginsWith(packet, kWaveSize, kWaveSizeLength))
        mRawLength = ReadDecimal(packet->packet + kWaveSizeLength, packet->bytes - kWaveSizeLength);
}

bool TSpeexDataSource::DecodeAudio(ogg_packet* packet) {
    // The last packet is still decoded; the flag only makes the next FillBuffer return false.
    if (packet->e_o_s && mStream.serialno == mSpeexSerial) mEndOfStream = true;
    speex_bits_read_from(&mBits, reinterpret_cast<char*>(packet->packet),
                         static_cast<int>(packet->bytes));
    int frameBytes = mFrameSize * mChannels * 2;
    for (int j = 0; j < mFramesPerPacket; ++j) {
        // Frames lie one after another in mOutput: 160 samples of mono take 320 bytes, so frame 1
        // starts at byte 320.
        auto* out = reinterpret_cast<spx_int16_t*>(mOutput + j * frameBytes);
        int result = speex_decode_int(mDecoder, &mBits, out);
        if (result == -1) mEndOfStream = true;
        if (result == -2) {
            WriteDbg("Decoding error: corrupted stream?");
            return false;
        }
        mOutputReady = true;
        if (speex_bits_remaining(&mBits) < 0) {
            WriteDbg("Decoding overflow: corrupted stream?");
            return false;
        }
        // The decoder has written one channel. This spreads it in place to two interleaved ones,
        // for which frameBytes already leaves room.
        if (mChannels == 2) speex_decode_stereo_int(out, mFrameSize, mStereo);
    }
    return true;
}

void TSpeexDataSource::ProcessHeader(ogg_packet* packet) {
    SpeexHeader* header = speex_packet_to_header(reinterpret_cast<char*>(packet->packet),
                                                 static_cast<int>(packet->bytes));
    if (!header) return;
    // The mode is checked before it is used to look up the decoder. Every rejected header leaves
    // mDecoder null, which FillBuffer reports as failure.
    if (header->mode >= SPEEX_NB_MODES || header->mode < 0 || header->speex_version_id > 1) {
        speex_header_free(header);
        return;
    }
    SpeexMode const* mode =
        header->mode == 0 ? &speex_nb_mode : speex_lib_get_mode(header->mode);
    if (mode->bitstream_version < header->mode_bitstream_version) {
        WriteDbg("The file was encoded with a newer version of Speex. You need to upgrade in "
                 "order to play it.");
    } else if (mode->bitstream_version > header->mode_bitstream_version) {
        WriteDbg("The file was encoded with an older version of Speex. You need to upgrade "
                 "your encoder before it will work with Tinderloft.");
    } else {
        mDecoder = speex_decoder_init(mode);
        if (!mDecoder) WriteDbg("Decoder initialization failed.");
    }
    if (mDecoder) {
        int enhance = 1;
        speex_decoder_ctl(mDecoder, SPEEX_SET_ENH, &enhance);
        // The frame size is in samples per channel, hence the factors for channels and bytes
        // below: one frame of 160 samples needs 320 bytes in mono and 640 in stereo.
        speex_decoder_ctl(mDecoder, SPEEX_GET_FRAME_SIZE, &mFrameSize);
        mFramesPerPacket = header->frames_per_packet == 0 ? 1 : header->frames_per_packet;
        mRate = header->rate;
        mChannels = header->nb_channels == 1 ? 1 : 2;
        // Sized for the channels decoded, whatever count a damaged header claims.
        mOutputSize = mFramesPerPacket * mFrameSize * mChannels * 2;
        delete[] mOutput;
        mOutput = new unsigned char[mOutputSize > 0 ? mOutputSize : 1]();
        // The handler stores in-band stereo data in mStereo, which DecodeAudio uses to spread each
        // frame over two channels.
        if (mChannels == 2) {
            SpeexCallback callback;
            callback.callback_id = SPEEX_INBAND_STEREO;
            callback.func = speex_std_stereo_request_handler;
            callback.data = mStereo;
            callback.reserved1 = nullptr;
            callback.reserved2 = 0;
            speex_decoder_ctl(mDecoder, SPEEX_SET_HANDLER, &callback);
        }
        mExtraHeaders = header->extra_headers;
    }
    speex_header_free(header);
}

unsigned TSpeexDataSource::Read(void* buffer, unsigned position, unsigned length) {
    // The first read finds mRequested at 0 and goes on after the headers InitFromFile has
    // consumed. Other positions do not move the source, so callers must read in order.
    if (position == 0 && mRequested != 0) Reset();
    mRequested += length;
    if (length == 0) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    unsigned delivered = 0;
    while (delivered < length) {
        // Header packets also make FillBuffer succeed without producing sound, so it is repeated
        // until PCM is ready.
        while (!mOutputReady) {
            mOutputPosition = 0;
            if (!FillBuffer()) return delivered;
        }
        unsigned left = static_cast<unsigned>(mOutputSize - mOutputPosition);
        unsigned wanted = length - delivered;
        unsigned n = wanted < left ? wanted : left;
        // With 320 bytes per packet, a request for 500 copies 320, decodes again and copies 180.
        // When left equals wanted the flag stays set, and the next read copies 0 bytes before it
        // decodes on.
        if (left < wanted) mOutputReady = false;
        memcpy(out + delivered, mOutput + mOutputPosition, n);
        mOutputPosition += static_cast<int>(n);
        delivered += n;
    }
    return delivered;
}
