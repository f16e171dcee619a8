// The loader movie, assembled once from its script. Its one frame stops the timeline, loads the
// strings file, puts each name and value pair on _global, loads the requested movie into a clip
// (the page's default scaling fits it to the page) and, once that movie is fully loaded and
// stands on its last frame, goes to the end page. Unused space is filled so the movie always has
// the same size.
#include "online/flashloader.h"

#include "online/swfwriter.h"

namespace {

using namespace swf;
using TActionWriter = TSwfActions;

char const kRecordSeparator[] = "@@~~@@~~";

void WriteEndCheck(TActionWriter& a) {
    int notYet = a.NewLabel();
    a.Push("c"); a.Get("_root"); a.Member("clip"); a.Op(kActionSetVariable);
    a.Push(16); a.CallMethod("c", "getBytesTotal", 0); a.Op(kActionLess2);
    a.Op(kActionNot); a.Branch(kActionIf, notYet);
    a.CallMethod("c", "getBytesLoaded", 0); a.CallMethod("c", "getBytesTotal", 0);
    a.Op(kActionEquals2); a.Op(kActionNot); a.Branch(kActionIf, notYet);
    a.Get("c"); a.Member("_currentframe"); a.Get("c"); a.Member("_totalframes");
    a.Op(kActionEquals2); a.Op(kActionNot); a.Branch(kActionIf, notYet);
    a.Get("_root"); a.Push("onEnterFrame"); a.Op(kActionDelete); a.Op(kActionPop);
    a.Get("_root"); a.Member("endurl"); a.Push("_self"); a.GetURL2();
    a.Bind(notYet);
}

void WriteStringsLoaded(TActionWriter& a) {
    a.Push("a"); a.Push(kRecordSeparator); a.CallMethod("t", "split", 1); a.Op(kActionSetVariable);
    a.Push("i"); a.Push(0); a.Op(kActionSetVariable);
    int top = a.NewLabel(), done = a.NewLabel();
    a.Bind(top);
    a.Get("i"); a.Push(1); a.Op(kActionAdd2); a.Get("a"); a.Member("length"); a.Op(kActionLess2);
    a.Op(kActionNot); a.Branch(kActionIf, done);
    a.Get("_global");
    a.Get("a"); a.Get("i"); a.Op(kActionGetMember);
    a.Get("a"); a.Get("i"); a.Push(1); a.Op(kActionAdd2); a.Op(kActionGetMember);
    a.Op(kActionSetMember);
    a.Push("i"); a.Get("i"); a.Push(2); a.Op(kActionAdd2); a.Op(kActionSetVariable);
    a.Branch(kActionJump, top);
    a.Bind(done);
    a.Push(1); a.Push("clip"); a.CallMethod("_root", "createEmptyMovieClip", 2); a.Op(kActionPop);
    a.Get("_root"); a.Member("swf"); a.Push(1);
    a.Get("_root"); a.Member("clip"); a.Push("loadMovie"); a.Op(kActionCallMethod); a.Op(kActionPop);
    a.Get("_root"); a.Push("onEnterFrame"); a.Function({}, WriteEndCheck); a.Op(kActionSetMember);
}

std::string LoaderScript() {
    TActionWriter a;
    a.Op(kActionStop);
    a.Push("lv"); a.Push(0); a.Push("LoadVars"); a.Op(kActionNewObject); a.Op(kActionSetVariable);
    a.Get("lv"); a.Push("onData"); a.Function({"t"}, WriteStringsLoaded); a.Op(kActionSetMember);
    a.Get("_root"); a.Member("strings"); a.CallMethod("lv", "load", 1); a.Op(kActionPop);
    return a.code;
}

std::string Assemble(TActionWriter const& script) {
    TSwfWriter movie(6, 800, 600, 30);
    movie.Background(TColor{0, 0, 0});
    movie.Action(script);
    movie.ShowFrame();
    return movie.Finish();
}

// The filler is a pushed and popped text after the script, so the movie always has the same
// size: six bytes of action around its characters.
std::string BuildLoader() {
    TActionWriter script;
    script.code = LoaderScript();
    size_t bare = Assemble(script).size();
    script.Push(std::string(kFlashLoaderSize - bare - 6, ' ').c_str());
    script.Op(kActionPop);
    return Assemble(script);
}

}  // namespace

unsigned qmFlashLoaderFrameRate(char const* movieName) {
    std::string name = movieName ? movieName : "";
    bool slow = name.find("intro.swf") != std::string::npos || name.find("outro.swf") != std::string::npos;
    return slow ? 12 : 30;
}

std::string qmFlashLoaderMovie(char const* movieName) {
    static std::string const loader = BuildLoader();
    std::string movie = loader;
    movie[kFlashLoaderRateOffset] = static_cast<char>(qmFlashLoaderFrameRate(movieName));
    return movie;
}
