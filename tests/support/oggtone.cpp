// The tone encoders (Ogg Vorbis, and Speex in Ogg) shared by the sound and audio manager tests
// and the fuzz seeds.
#include "oggtone.h"

#include <ogg/ogg.h>
#include <speex/speex.h>
#include <speex/speex_header.h>
#include <speex/speex_stereo.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Adds one Ogg page as the format stores it, header bytes directly followed by body bytes.
void AppendPage(std::string& out, ogg_page const& page) {
    out.append(reinterpret_cast<char const*>(page.header), page.header_len);
    out.append(reinterpret_cast<char const*>(page.body), page.body_len);
}

// Moves finished pages from the stream to the end of out. Without flush, libogg holds packets back
// until it has enough for a page; with flush, it also closes a part-filled page, so nothing stays
// behind.
void DrainPages(ogg_stream_state* stream, std::string& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page))
        AppendPage(out, page);
}

// The phase comes from the absolute frame number, so the wave runs on unbroken from one block to
// the next. Values stay within -0.5 to 0.5.
float Tone(long frame, int channel, int rate) {
    return 0.5f * std::sin(2.0 * M_PI * (440.0 + 220.0 * channel) * frame / rate);
}

}  // namespace
std::string EncodeOggTone(double seconds, int rate, int channels) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    std::string out;
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    // Vorbis audio must begin on a fresh page, so the three header packets are flushed out first.
    DrainPages(&stream, out, true);

    long total = std::lround(seconds * rate);
    // The condition is <= so that one more pass follows the last samples, with n at 0. For 0.1
    // seconds at 22050 Hz, total is 2205 and the passes take 1024, 1024, 157 and 0.
    for (long done = 0; done <= total;) {
        long n = std::min<long>(1024, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = Tone(done + i, c, rate);
        }
        // A count of 0 tells the encoder that the input has ended, so it releases its last blocks
        // and marks the final packet.
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        done += n;
        // One write may complete no block or several, hence the loop.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                DrainPages(&stream, out, false);
            }
        }
        if (n == 0) break;
    }
    DrainPages(&stream, out, true);
    ogg_stream_clear(&stream);
    // The block and the analysis state refer to what was set up before them, so clearing goes in
    // reverse order, with info last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string EncodeSpeexTone(SpeexToneSpec const& spec) {
    // 8000 Hz selects narrowband, 16000 Hz wideband.
    SpeexMode const* mode = speex_lib_get_mode(spec.rate > 12500 ? SPEEX_MODEID_WB : SPEEX_MODEID_NB);
    void* encoder = speex_encoder_init(mode);
    int frameSize = 0;
    speex_encoder_ctl(encoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    SpeexHeader header;
    speex_init_header(&header, spec.rate, spec.channels, mode);
    header.frames_per_packet = spec.framesPerPacket;
    // Tells a decoder how many packets to skip between the comment and the audio.
    header.extra_headers = spec.waveSize >= 0 ? 1 : 0;
    ogg_stream_state stream;
    ogg_stream_init(&stream, 77);
    std::string out;
    long packetNo = 0;
    auto put = [&](unsigned char* bytes, long length, bool bos, bool eos, long granule) {
        ogg_packet packet;
        packet.packet = bytes;
        packet.bytes = length;
        packet.b_o_s = bos;
        packet.e_o_s = eos;
        packet.granulepos = granule;
        packet.packetno = packetNo++;
        // libogg copies the packet's bytes, so the caller may free or reuse its buffer right after
        // put.
        ogg_stream_packetin(&stream, &packet);
    };
    int headerBytes = 0;
    char* headerPacket = speex_header_to_packet(&header, &headerBytes);
    put(reinterpret_cast<unsigned char*>(headerPacket), headerBytes, true, false, 0);
    speex_header_free(headerPacket);
    DrainPages(&stream, out, true);
    // The text's length, 4, low byte first, then the text.
    unsigned char commentBytes[8] = {4, 0, 0, 0, 't', 'e', 's', 't'};
    put(commentBytes, 8, false, false, 0);
    std::string waveSize = "WAVESIZE:" + std::to_string(spec.waveSize);
    if (spec.waveSize >= 0)
        put(reinterpret_cast<unsigned char*>(waveSize.data()), static_cast<long>(waveSize.size()), false, false, 0);
    DrainPages(&stream, out, true);

    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<spx_int16_t> frame(frameSize * spec.channels);
    std::vector<char> packetBytes(4096);
    long sample = 0;
    // Rounded up, and each packet is filled: 50 frames at 3 per packet give 17 packets, 51 frames.
    int packets = (spec.frames + spec.framesPerPacket - 1) / spec.framesPerPacket;
    for (int p = 0; p < packets; ++p) {
        speex_bits_reset(&bits);
        for (int j = 0; j < spec.framesPerPacket; ++j) {
            for (int i = 0; i < frameSize; ++i)
                for (int c = 0; c < spec.channels; ++c)
                    frame[i * spec.channels + c] =
                        static_cast<spx_int16_t>(16000 * Tone(sample + i, c, spec.rate));
            sample += frameSize;
            // This must come before the encoding: it writes the stereo side data and mixes the
            // frame down to mono in place, which is what the encoder then reads.
            if (spec.channels == 2) speex_encode_stereo_int(frame.data(), frameSize, &bits);
            speex_encode_int(encoder, frame.data(), &bits);
        }
        int n = speex_bits_write(&bits, packetBytes.data(), static_cast<int>(packetBytes.size()));
        // The granule position is the count of samples per channel up to the end of this packet:
        // 160, 320 and so on with the default settings.
        put(reinterpret_cast<unsigned char*>(packetBytes.data()), n, false, p == packets - 1, sample);
        DrainPages(&stream, out, false);
    }
    DrainPages(&stream, out, true);
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    ogg_stream_clear(&stream);
    return out;
}
