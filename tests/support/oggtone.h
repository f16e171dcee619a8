// Encodes short sine tones as Ogg Vorbis, or as Speex in Ogg with an optional "WAVESIZE" header
// packet, for tests (and fuzz seeds) that need sound files.
#pragma once

#include <string>

// One tone per channel (440 Hz, then 660 Hz ...), about half of full scale.
std::string EncodeOggTone(double seconds, int rate = 22050, int channels = 1);

struct SpeexToneSpec {
    int rate = 8000;
    int channels = 1;
    int frames = 50;           // Speex frames of 20 ms at 8 kHz (160 samples)
    int framesPerPacket = 1;
    long waveSize = -1;        // the "WAVESIZE:" header; none when negative
};
// Speex-in-Ogg bytes of a tone.
std::string EncodeSpeexTone(SpeexToneSpec const& spec);
