// Encodes a short sine tone as Ogg Vorbis, for tests that need sound files.
#pragma once

#include <string>

// One tone per channel (440 Hz, then 660 Hz ...), about half of full scale.
std::string EncodeOggTone(double seconds, int rate = 22050, int channels = 1);
