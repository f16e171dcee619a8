// TSwfHeader: what the movie host reads of a movie file before it shows it: whether the file is a
// whole movie (a known signature, all the bytes its header announces, a compressed body that
// inflates), and its frame count, from which the host knows how long the movie may take. A file
// that is empty, cut, or no movie at all would leave the player showing black for good.
#pragma once

#include <string>

struct TSwfHeader {
    bool whole = false;
    // Why the file is no whole movie; empty when it is.
    std::string problem;
    unsigned version = 0;
    double frameRate = 0;  // the movie's own, frames a second
    // 0 when it cannot be read without a decoder the engine lacks (LZMA-compressed movies).
    unsigned frameCount = 0;

    static TSwfHeader Read(std::string const& bytes);
};
