// TFlashHost: plays one movie file of the assets over the game window. The host writes the
// loader movie, the strings file and the end page as private temporary files, builds the page
// that embeds the loader, and hands it to the platform's movie player (flashplayer.h). While a
// host is active, gbFlashPlaying is set; from Start until Stop or its destruction the window
// manager draws no frames. A host whose movie file is missing or damaged, or for which the
// platform has no player, stays inactive and every operation on it does nothing. A movie whose
// player fails, or shows no frame or no end in time (moviewatch.h), stops playing.
//
// "A movie is playing" is held in four places, each set and read as follows:
// - tFlashMinder::IsActive (src/gfx/flashminder.h), the game's movie scheduler holding a host:
//   from the turn the movie starts until its end or DumpFlash. Read by tScene::Update (the
//   scene's requests and actors wait, so a script's next step comes after the movie),
//   tScene::OnMouseMove (no hover text, no actor follows the pointer), tIcon::OnMouseMove
//   (no rollover sound), and tMainLoop::OnCloseRequest and TGame::Pausify, which end a movie
//   that plays (DumpFlash) before they ask whether to quit or put up the pause.
// - gbFlashPlaying (events/eventtranslator.h): set by a host whose player opened its window,
//   cleared when the host gives the game window back (its destruction or CloseAll). Read by
//   TEventTranslator::TranslateKeyDown (no full-screen toggle) and
//   TPlatformData::BringWindowToFront (the game window leaves the focus to the movie's).
// - the window manager's drawing-disabled flag (TWindowManager::SetDrawingDisabled): set by
//   Start, cleared by Stop and when the host gives the game window back. Read by
//   TWindowManager::DrawStack, which then draws no frame.
// - the "flashwindow" dialog (assets/scripts/flashwindow.lua): put up over a pause of the
//   in-game window by TGame::ToFlashWindow when the scheduler starts a movie, taken down by
//   TGame::FromFlashWindow when it drops it.
#pragma once

#include "foundation/str.h"

class TFlashHostData;
class TStringTable;

class TFlashHost {
public:
    explicit TFlashHost(char const* file);
    ~TFlashHost();
    TFlashHost(TFlashHost const&) = delete;
    TFlashHost& operator=(TFlashHost const&) = delete;

    // Writes the temporary files and loads the page; false for an inactive host. The third
    // flag (input allowed) is kept and has no effect.
    bool Start(bool loop, bool translate, bool allowInput);
    // False for an inactive host and once the page has gone to the end page.
    bool IsPlaying();
    // Lets the window manager draw again; the caller deletes the host next.
    void Stop();

    char const* GetFile() const;
    bool IsActive() const;
    // Paths of the temporary files, empty until Start wrote them.
    str GetLoaderFile() const;
    str GetStringsFile() const;
    str GetEndPageFile() const;
    // The page's address as the last poll read it (where a finished movie went).
    str GetLastLocation() const;

    // "file://" and the path, every byte escaped but letters, digits, "-", ".", "_", "~" and "/"
    // (blanks "%20", "+" "%2B").
    static str AsFileURL(str const& path);
    // Ends every host alive: called by the platform's teardown before the renderer goes.
    static void CloseAll();
    // The records "name@@~~@@~~text@@~~@@~~" of the table's movie strings.
    static str BuildFlashStrings(TStringTable& table);

private:
    str mFile;
    TFlashHostData* mData;
};
