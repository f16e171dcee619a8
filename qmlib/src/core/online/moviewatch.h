// TMovieWatch: the movie host's time-outs, so that a movie the player cannot show never holds
// the game. A movie whose player shows no frame within kFirstFrameMs of its start ends; so does
// one that does not loop and, its length known, has not reached its end page within twice its
// length and kEndMarginMs of its first frame (a page shown again after a crash starts over).
#pragma once

#include <string>

class TMovieWatch {
public:
    static constexpr unsigned kFirstFrameMs = 20000;
    static constexpr unsigned kEndMarginMs = 10000;

    // From now on; a length of 0 (a looping movie, or one whose frames cannot be counted) sets
    // no time-out for the whole movie.
    void Start(unsigned nowMs, unsigned lengthMs);
    // Why the movie ends now; empty while it may go on. shown: the player shows its frames.
    std::string Check(unsigned nowMs, bool shown);

private:
    unsigned mStart = 0;
    unsigned mFirstFrame = 0;
    unsigned mLength = 0;
    bool mShown = false;
};
