// Ogg Vorbis tones encoded on the spot, so the audio tests carry no sound files.
#pragma once

#include <string>

std::string EncodeOggTone(double seconds, int rate = 22050, int channels = 1);
