// TFlashPlayer: what the movie host needs of a platform's movie player: a movie window laid over
// the game window that shows an HTML page embedding the loader movie, and the page's current
// location, from which the host tells that the movie has ended. The host keeps everything else
// (files, page text, states) itself. qmCreatePlatformFlashPlayer has two implementations in
// qmlib/src/linux, of which the build compiles one (qmlib/CMakeLists.txt): the WebKitGTK movie
// window (webkitflashplayer.cpp) where webkit2gtk-4.1 is found, else the stand-in
// (noflashplayer.cpp), which gives no player: every movie host then stays inactive.
#pragma once

#include <functional>
#include <memory>

#include "foundation/str.h"

class TFlashPlayer {
public:
    virtual ~TFlashPlayer() = default;

    // Lays the movie window over the game window and hides the game window. False when the
    // player cannot show a movie; the host then stays inactive.
    virtual bool Open() = 0;
    // Shows the page, relative addresses taken from baseURL.
    virtual void LoadPage(str const& html, str const& baseURL) = 0;
    // The address the page shows now.
    virtual str GetLocation() = 0;
    // Redraws the movie window; called once for every poll of a playing movie.
    virtual void Refresh() = 0;
    // Why the player can show the page no more (its movie player could not start, or the page
    // kept dying after it was shown again); empty while it can. The host then ends the movie.
    virtual str GetFailure() { return str(); }
    // The page's movie player shows its frames. A player that cannot tell says so at once.
    virtual bool IsShowing() { return true; }
    // Removes the movie window and shows the game window again.
    virtual void Close() = 0;
};

using TFlashPlayerFactory = std::function<std::unique_ptr<TFlashPlayer>()>;

// A player for one host; null when the platform has none (the host stays inactive).
std::unique_ptr<TFlashPlayer> qmCreateFlashPlayer();
// Replaces the platform's player (tests drive the host with a fake one); an empty factory puts
// the platform's back.
void qmSetFlashPlayerFactory(TFlashPlayerFactory factory);
// The platform's own player, defined by the platform layer.
std::unique_ptr<TFlashPlayer> qmCreatePlatformFlashPlayer();
