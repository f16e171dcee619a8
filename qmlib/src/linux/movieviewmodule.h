// The plain C interface between the platform layer and the movie view module
// (qmlib/src/linux/movieview), a shared module loaded only when the first movie plays, so a run
// without movies never loads GTK and WebKitGTK. The platform lends the module what it needs of
// the engine; the module answers with the movie window's operations.
#pragma once

struct SDL_Window;

// The engine's side, lent to the module for the run.
struct TMovieViewHost {
    void (*log)(char const* line);
    // The function the event poll calls while a movie window is open; null stops it.
    void (*setPump)(void (*pump)());
    void (*setFocus)(bool focused);
    void (*handFocusToGame)();
    bool (*isForeground)();
};

// The movie window, made once and kept for the run.
struct TMovieViewApi {
    void (*show)(SDL_Window* game);
    void (*hide)(SDL_Window* game);
    void (*loadPage)(char const* html, char const* baseURL);
    // The address the page shows (the last one known); valid until the next call.
    char const* (*location)();
    void (*refresh)();
    // Why the page cannot be shown any more (its movie player could not start, its web process
    // kept dying), or null while it can: the movie is over.
    char const* (*failure)();
    // The page's movie player shows its frames.
    bool (*showing)();
};

// The module's one entry point: makes the window, the movie player's files read from
// playerFolder (ending in '/'); null, with the reason on the host's log, when it cannot.
#define QM_MOVIE_VIEW_ENTRY "qmOpenMovieView"
using TMovieViewOpen = TMovieViewApi const* (*)(TMovieViewHost const* host, char const* playerFolder);
