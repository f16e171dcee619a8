// TFlashHostData: the state of one movie host: whether it is active, the flags of the last
// Start, the movie's address, the temporary files, and the platform's player.
#pragma once

#include <memory>

#include "online/flashplayer.h"
#include "foundation/str.h"

class TFlashHostData {
public:
    explicit TFlashHostData(str const& file);
    ~TFlashHostData();
    TFlashHostData(TFlashHostData const&) = delete;
    TFlashHostData& operator=(TFlashHostData const&) = delete;

    bool Start(bool loop, bool passStrings, bool allowInput);
    bool IsPlaying();

    bool mValid = false;
    bool mLoop = false;
    bool mPassStrings = false;
    bool mAllowInput = false;
    str mMovieURL;
    str mSwfFile;
    str mStringsFile;
    str mEndPageFile;

private:
    void WriteTempFiles(str const& file);
    str BuildPage(unsigned width, unsigned height) const;
    void RestoreGameWindow();
    void RemoveTempFiles();

    str mFile;
    std::unique_ptr<TFlashPlayer> mPlayer;
};
