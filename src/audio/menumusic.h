// TMenuMusic: the front end's music. It starts with the first screen of the front end (the
// name entry at the first start, or the main menu) and plays on under every screen the menu
// opens, which close the menu while they run (options, players, credits, awards, hiscores,
// more games, the scene choice), so the music never stops between them; the next menu takes
// it up where it is. A game stops it when it starts, as does any other music that takes the
// music group (a room's, the ending's).
#pragma once

class TMenuMusic {
public:
    // Starts the menu's music, looping, unless it plays already; other music stops first.
    static void Play();
    static bool IsPlaying();
    // Stops the menu's music, when it plays.
    static void Stop();
};
