// TFlashHostData: the state of one movie host: whether it is active, the flags of the last
// Start, the movie's address, the temporary files in the host's private folder, and the
// platform's player.
#pragma once

#include <memory>
#include <string>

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
    str mLastLocation;

private:
    void WriteTempFiles(str const& file);
    str BuildPage(unsigned width, unsigned height) const;
    str PageAddress() const;
    void RestoreGameWindow();
    void RemoveTempFiles();
    bool LocateMovie(str const& file);
    // The host's private folder in the temporary folder, made at the first call; empty when it
    // cannot be made.
    std::string const& PrivateFolder();
    void RemovePrivateFolder();

    str mFile;
    std::string mMoviePath;  // the movie's file as the player reads it
    str mMovieCopy;          // the movie written out from an archive, removed with the host
    std::string mFolder;
    std::unique_ptr<TFlashPlayer> mPlayer;
};
