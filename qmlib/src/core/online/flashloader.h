// The loader movie the movie page embeds: a small uncompressed movie of version 6 that reads the
// page variables "strings", "swf" and "endurl", hands the strings file's records to the played
// movie, plays that movie scaled to the page and goes to the end page when it has finished.
#pragma once

#include <string>

// Size of the loader movie in bytes, and the offset of its frame rate's whole part.
inline constexpr unsigned kFlashLoaderSize = 1498;
inline constexpr unsigned kFlashLoaderRateOffset = 18;

// The loader's frame rate for a movie, which is the pace the movie it loads plays at: 12 when
// the movie's name contains "intro.swf" or "outro.swf", 30 otherwise.
unsigned qmFlashLoaderFrameRate(char const* movieName);
// The loader's bytes, with that frame rate.
std::string qmFlashLoaderMovie(char const* movieName);
