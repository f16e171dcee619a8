// TFlashHostData: the state of one movie host: whether it is active, the flags of the last
// Start, the movie's address and length, the temporary files in the host's private folder, the
// platform's player and the movie's time-outs.
#pragma once

#include <memory>
#include <string>

#include "online/flashplayer.h"
#include "online/moviewatch.h"
#include "foundation/str.h"

class TFlashHostData {
public:
    explicit TFlashHostData(str const& file);
    ~TFlashHostData();
    TFlashHostData(TFlashHostData const&) = delete;
    TFlashHostData& operator=(TFlashHostData const&) = delete;

    bool Start(bool loop, bool passStrings, bool allowInput);
    bool IsPlaying();
    // Restores the game window and removes the files now; the host is inactive after.
    void Close();
    // Closes every host alive (the platform's teardown, while the renderer and the game window
    // still exist).
    static void CloseAll();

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
    bool IsAtEndPage() const;
    void RestoreGameWindow();
    void RemoveTempFiles();
    bool CheckMovie(str const& file, std::string& bytes);
    bool LocateMovie(str const& file, std::string const& bytes);
    // The host's private folder in the temporary folder, made at the first call; empty when it
    // cannot be made.
    std::string const& PrivateFolder();
    void RemovePrivateFolder();

    str mFile;
    std::string mMoviePath;  // the movie's file as the player reads it
    str mMovieCopy;          // the movie written out from an archive, removed with the host
    std::string mFolder;
    std::unique_ptr<TFlashPlayer> mPlayer;
    unsigned mLengthMs = 0;  // as the loader plays it
    TMovieWatch mWatch;
    bool mEnded = false;  // a time-out or the player's failure ended it
};
