// The movie view module: the platform's movie window on GTK and WebKitGTK, loaded by the
// platform layer (qmlib/src/linux/webkitflashplayer.cpp) when the first movie plays. One window
// of its own, with a web view, laid exactly over the game window's drawing area (over the whole
// screen when the game covers it). The web page the host builds embeds the loader movie; the
// open-source movie player from npm, added to the view as a user script, takes the page's object
// over. The window, its view and their web context are made once and kept for the run; the web
// process that shows a page is ended when the movie window goes, so what the movie and its
// player held is given back, and the next movie starts a new one. While a movie window is open
// the event poll drives GTK's main context, so the game keeps its one main thread. The page's
// address is the view's own (no script runs in the page for it); the page tells the view when
// its player shows frames and when it could not start; a page whose web process dies, or whose
// player stops on a fault of its WebAssembly code, is shown again.
#include <SDL.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "linux/movieview/gamewindowplace.h"
#include "linux/movieviewmodule.h"

namespace {

TMovieViewHost gHost;

void Log(char const* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    gHost.log(line);
}

char const kPlayerScript[] = "ruffle.js";
char const kBlankPage[] = "<html><body style=\"margin: 0px\" bgcolor='#000000'></body></html>";
// How often one page is shown again after its web process or its player died, before the movie
// is given up.
constexpr int kMaxPageRestarts = 3;
// The page's messages on its player: "shown:" once it shows frames, "fault:" and the fault when
// its WebAssembly code stopped on one, "failed:" and the error when it could not start.
char const kPlayerStateMessage[] = "playerState";

// The player's settings: its own menu, splash and overlays off, the movie plays at once and may
// go to the end page. Its stage is black from the first frame it draws (a player's stage is
// white until the movie sets its own colour). Its WebGL renderer starts in half the time of its
// default one. File addresses answer with status 0, which the player refuses to read, so they
// are handed on as plain successful answers (the wasm code with its type). A fault of the
// player's WebAssembly code that nothing caught stops the player for good (it was seen at start,
// under load): the page tells the view, which shows it again. Any other error before the player
// shows a frame (its code or its WebAssembly missing or damaged) means it cannot start at all.
char const kPlayerConfig[] = R"js(
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "$folder", autoplay: "on", splashScreen: false, contextMenu: "off",
  unmuteOverlay: "hidden", letterbox: "on", allowScriptAccess: true, openUrlMode: "allow",
  allowNetworking: "all", warnOnUnsupportedContent: false, logLevel: "error",
  backgroundColor: "#000000", preferredRenderer: "webgl"
};
(function () {
  var shown = false;
  function tell(kind, text) { window.webkit.messageHandlers.playerState.postMessage(kind + ":" + text); }
  function fault(error) {
    if (error instanceof WebAssembly.RuntimeError) tell("fault", String(error));
    else if (!shown) tell("failed", String(error));
  }
  window.addEventListener("error", function (event) { fault(event.error || event.message); });
  window.addEventListener("unhandledrejection", function (event) { fault(event.reason); });
  window.addEventListener("loadeddata", function () {
    if (!shown) tell("shown", "");
    shown = true;
  }, true);
})();
(function () {
  var fetchFile = window.fetch;
  window.fetch = function (request) {
    return fetchFile.apply(this, arguments).then(function (answer) {
      if (answer.status !== 0) return answer;
      var url = answer.url || String((request && request.url) || request);
      return answer.arrayBuffer().then(function (bytes) {
        var headers = { "Content-Length": String(bytes.byteLength) };
        if (/\.wasm$/.test(url)) headers["Content-Type"] = "application/wasm";
        var plain = new Response(bytes, { status: 200, headers: headers });
        Object.defineProperty(plain, "url", { value: url });
        return plain;
      });
    });
  };
})();
)js";

// The movie fills the window; the player keeps the movie's aspect with black bars.
char const kPageStyle[] =
    "object, embed, ruffle-object, ruffle-embed { position: fixed !important; left: 0 !important;"
    " top: 0 !important; width: 100vw !important; height: 100vh !important; }"
    " body { background: #000000; overflow: hidden; }";

std::string ReadText(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& text, std::string const& field, std::string const& value) {
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size()))
        text.replace(at, field.size(), value);
}

// Runs what GTK has to do now, without waiting.
void PumpGtk() {
    for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {}
}

// The shared movie window and its web view.
class TMovieWindow {
public:
    // The window, made at the first call; null with the reason once when none can be made.
    static TMovieWindow* Get(std::string const& folder);

    void Show(SDL_Window* game);
    void Hide(SDL_Window* game);
    void LoadPage(std::string const& html, std::string const& baseURL);
    char const* Location();
    void Refresh();
    char const* Failure() const { return mFailure.empty() ? nullptr : mFailure.c_str(); }
    bool Showing() const { return mShowing; }

private:
    bool Create(std::string const& folder);
    void PlaceOver(SDL_Window* game);
    void SetGeometry(SDL_Rect const& area);
    bool WindowOrigin(int* x, int* y) const;

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer);
    static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
    static gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer);
    static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer);
    static void OnPlayerState(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer);
    void ShowPageAgain(char const* what);

    GtkWidget* mWindow = nullptr;
    WebKitWebView* mView = nullptr;
    std::string mLocation;
    std::string mPage;  // the page shown last and its base address, to show it again
    std::string mBaseURL;
    int mRestarts = 0;      // of the page shown last
    std::string mFailure;   // why the page cannot be shown any more; empty while it can
    bool mShowing = false;  // its player shows frames
    bool mFullscreen = false;
    SDL_Rect mPlaced = {};  // where the window's drawing area was put
};

TMovieWindow* gMovieWindow = nullptr;

TMovieWindow* TMovieWindow::Get(std::string const& folder) {
    static bool tried = false;
    if (tried) return gMovieWindow;
    tried = true;
    // GTK must leave the process's locale alone: the engine reads and writes numbers in "C".
    gtk_disable_setlocale();
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        Log("TFlashHost: movies are skipped: GTK cannot open the display");
        return nullptr;
    }
    gMovieWindow = new TMovieWindow;
    if (!gMovieWindow->Create(folder)) {
        delete gMovieWindow;
        gMovieWindow = nullptr;
    }
    return gMovieWindow;
}

// The folder's address, escaped as an address must be.
std::string FolderURL(std::string const& folder) {
    gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
    std::string url = uri ? uri : "file://" + folder;
    g_free(uri);
    if (url.empty() || url.back() != '/') url += '/';
    return url;
}

bool TMovieWindow::Create(std::string const& folder) {
    std::string player = ReadText(folder + kPlayerScript);
    if (player.empty()) {
        Log("TFlashHost: movies are skipped: %s%s cannot be read", folder.c_str(), kPlayerScript);
        return false;
    }
    std::string config = kPlayerConfig;
    ReplaceAll(config, "$folder", FolderURL(folder));

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, kPlayerStateMessage);
    g_signal_connect(content, (std::string("script-message-received::") + kPlayerStateMessage).c_str(),
                     G_CALLBACK(OnPlayerState), nullptr);
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(config.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(
        content, webkit_user_script_new(player.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr));
    webkit_user_content_manager_add_style_sheet(
        content, webkit_user_style_sheet_new(kPageStyle, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr));
    // Ephemeral: the view keeps no cookies, caches or storage in the player's folders. A context
    // of its own, so that no second one (the default) starts a network process too.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    // The player's texts need a language the browser knows; without one it stops at start.
    gchar const* languages[] = {"en-US", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    mView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                         nullptr));
    g_object_unref(context);
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(mView);
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    GdkRGBA black = {0, 0, 0, 1};
    webkit_web_view_set_background_color(mView, &black);

    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_gravity(GTK_WINDOW(mWindow), GDK_GRAVITY_STATIC);
    // Black until the page has drawn, as the page itself is.
    GtkCssProvider* blackWindow = gtk_css_provider_new();
    gtk_css_provider_load_from_data(blackWindow, "window { background-color: #000000; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(mWindow), GTK_STYLE_PROVIDER(blackWindow),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(blackWindow);
    gtk_container_add(GTK_CONTAINER(mWindow), GTK_WIDGET(mView));
    g_signal_connect(mWindow, "delete-event", G_CALLBACK(OnDelete), nullptr);
    g_signal_connect(mWindow, "focus-in-event", G_CALLBACK(OnFocus), nullptr);
    g_signal_connect(mWindow, "focus-out-event", G_CALLBACK(OnFocus), nullptr);
    g_signal_connect(mView, "button-press-event", G_CALLBACK(OnButton), nullptr);
    g_signal_connect(mView, "button-release-event", G_CALLBACK(OnButton), nullptr);
    g_signal_connect(mView, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
    g_signal_connect(mView, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), nullptr);
    return true;
}

// The close button asks the game to close, which stops the movie first; the window stays.
gboolean TMovieWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer) {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return TRUE;
}

// Right clicks and Control clicks never reach the page, so no menu opens.
gboolean TMovieWindow::OnButton(GtkWidget*, GdkEventButton* event, gpointer) {
    return event->button == 3 || (event->button == 1 && (event->state & GDK_CONTROL_MASK));
}

gboolean TMovieWindow::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
    return TRUE;
}

gboolean TMovieWindow::OnFocus(GtkWidget*, GdkEventFocus* event, gpointer) {
    gHost.setFocus(event->in != 0);
    return FALSE;
}

void TMovieWindow::SetGeometry(SDL_Rect const& area) {
    gtk_window_set_default_size(GTK_WINDOW(mWindow), area.w, area.h);
    gtk_window_resize(GTK_WINDOW(mWindow), area.w, area.h);
    gtk_window_move(GTK_WINDOW(mWindow), area.x, area.y);
    mPlaced = area;
}

// Full screen when the game window covers its display; otherwise (a window, or a game that asked
// for full screen where no window manager gave it) exactly over the game window's drawing area,
// which the static gravity makes the window's own. In full screen the window is given the whole
// screen itself as well as asking for full screen: without a window manager (or with one that
// ignores the request) it would otherwise keep its default size in the screen's corner.
void TMovieWindow::PlaceOver(SDL_Window* game) {
    mFullscreen = (SDL_GetWindowFlags(game) & SDL_WINDOW_FULLSCREEN) != 0 && qmGameWindowCoversDisplay(game);
    SDL_Rect area = {0, 0, 800, 600};
    if (mFullscreen) {
        int display = SDL_GetWindowDisplayIndex(game);
        if (display >= 0 && SDL_GetDisplayBounds(display, &area) == 0) SetGeometry(area);
        gtk_window_fullscreen(GTK_WINDOW(mWindow));
        return;
    }
    gtk_window_unfullscreen(GTK_WINDOW(mWindow));
    if (!qmGameWindowArea(game, &area)) {
        SDL_GetWindowPosition(game, &area.x, &area.y);
        SDL_GetWindowSize(game, &area.w, &area.h);
    }
    SetGeometry(area);
}

// The game window goes while the movie window stands in its place. A full-screen game window
// stays under the full-screen movie window instead: hidden and shown again, it would leave full
// screen and come back, framed by the window manager for a moment each way.
void TMovieWindow::Show(SDL_Window* game) {
    char const* title = SDL_GetWindowTitle(game);
    gtk_window_set_title(GTK_WINDOW(mWindow), title ? title : "");
    PlaceOver(game);
    gtk_widget_show_all(mWindow);
    gtk_window_present(GTK_WINDOW(mWindow));
    gHost.setPump(PumpGtk);
    gHost.setFocus(true);
    if (!mFullscreen) SDL_HideWindow(game);
    PumpGtk();
}

bool TMovieWindow::WindowOrigin(int* x, int* y) const {
    GdkWindow* window = gtk_widget_get_window(mWindow);
    return window && gdk_window_get_origin(window, x, y);
}

// A move of the movie window carries over to the game window: its drawing area goes where the
// movie window's went, and a movie window left where it was placed leaves the game window as it
// was. The game window is moved by as much as the movie window once it is shown again, framed by
// the window manager: a withdrawn window's position would be taken for its frame's. The page that
// played is left for the blank one and its web process ended: WebKit keeps what the movie and its
// player held (hundreds of megabytes) for as long as the process lives.
void TMovieWindow::Hide(SDL_Window* game) {
    int x = mPlaced.x, y = mPlaced.y;
    if (!mFullscreen) WindowOrigin(&x, &y);
    gtk_widget_hide(mWindow);
    LoadPage(kBlankPage, std::string());
    webkit_web_view_terminate_web_process(mView);
    PumpGtk();
    gHost.setPump(nullptr);
    if (!mFullscreen) SDL_ShowWindow(game);
    SDL_RaiseWindow(game);
    if (x != mPlaced.x || y != mPlaced.y) {
        int gameX = 0, gameY = 0;
        SDL_GetWindowPosition(game, &gameX, &gameY);
        SDL_SetWindowPosition(game, gameX + x - mPlaced.x, gameY + y - mPlaced.y);
    }
    gHost.handFocusToGame();
}

void TMovieWindow::LoadPage(std::string const& html, std::string const& baseURL) {
    mPage = html;
    mBaseURL = baseURL;
    mRestarts = 0;
    mFailure.clear();
    mShowing = false;
    webkit_web_view_load_html(mView, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

// The movie lives in the web process: when it dies (it crashed, or the system ended it) the view
// stays on the dead page for good, so the page is shown again and the movie starts over; the
// same for a player that stopped on a fault. The blank page, and an end the view was asked for,
// need nothing.
void TMovieWindow::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !gMovieWindow || gMovieWindow->mPage == kBlankPage) return;
    gMovieWindow->ShowPageAgain(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                    ? "the web process went over its memory limit"
                                    : "the web process crashed");
}

// A player that could not start (its code or its WebAssembly missing or damaged) would only fail
// again: the movie is given up at once.
void TMovieWindow::OnPlayerState(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer) {
    if (!gMovieWindow || gMovieWindow->mPage == kBlankPage || !gMovieWindow->mFailure.empty()) return;
    gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
    std::string const state = text ? text : "";
    g_free(text);
    size_t const colon = state.find(':');
    std::string const kind = state.substr(0, colon), detail = colon == std::string::npos ? "" : state.substr(colon + 1);
    if (kind == "shown") gMovieWindow->mShowing = true;
    else if (kind == "fault") gMovieWindow->ShowPageAgain(("the player stopped on " + detail).c_str());
    else if (kind == "failed") gMovieWindow->mFailure = "its movie player could not start: " + detail;
}

void TMovieWindow::ShowPageAgain(char const* what) {
    if (mRestarts >= kMaxPageRestarts) {
        mFailure = std::string(what) + " again after " + std::to_string(kMaxPageRestarts) + " new starts";
        return;
    }
    ++mRestarts;
    mShowing = false;
    Log("TFlashHost: in the movie window %s; the movie starts again", what);
    webkit_web_view_load_html(mView, mPage.c_str(), mBaseURL.empty() ? nullptr : mBaseURL.c_str());
}

// The view's address follows the page's navigations without asking the page: a busy or dead
// page cannot hold it back.
char const* TMovieWindow::Location() {
    PumpGtk();
    char const* uri = webkit_web_view_get_uri(mView);
    mLocation = uri ? uri : "";
    return mLocation.c_str();
}

// The window stays on screen when the game is in the background: with the game window hidden
// it is the only way back to the game.
void TMovieWindow::Refresh() {
    if (gHost.isForeground()) {
        gtk_widget_queue_draw(GTK_WIDGET(mView));
        if (!gtk_widget_get_visible(mWindow)) gtk_widget_show_all(mWindow);
    }
    PumpGtk();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TMovieViewApi const* qmOpenMovieView(TMovieViewHost const* host,
                                                                                       char const* playerFolder) {
    gHost = *host;
    if (!TMovieWindow::Get(playerFolder)) return nullptr;
    static TMovieViewApi const api = {
        [](SDL_Window* game) { gMovieWindow->Show(game); },
        [](SDL_Window* game) { gMovieWindow->Hide(game); },
        [](char const* html, char const* baseURL) { gMovieWindow->LoadPage(html, baseURL); },
        [] { return gMovieWindow->Location(); },
        [] { gMovieWindow->Refresh(); },
        [] { return gMovieWindow->Failure(); },
        [] { return gMovieWindow->Showing(); },
    };
    return &api;
}
