// The loader movie, assembled once from its script. Its one frame stops the timeline, loads the
// strings file, puts each name and value pair on _global, loads the requested movie into a clip
// (the page's default scaling fits it to the page) and, once that movie is fully loaded and
// stands on its last frame, goes to the end page. Unused space is filled so the movie always has
// the same size.
#include "online/flashloader.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

enum : uint8_t {
    kActionEnd = 0x00, kActionStop = 0x07, kActionNot = 0x12, kActionPop = 0x17,
    kActionGetVariable = 0x1C, kActionSetVariable = 0x1D, kActionDelete = 0x3A,
    kActionNewObject = 0x40, kActionAdd2 = 0x47, kActionLess2 = 0x48, kActionEquals2 = 0x49,
    kActionGetMember = 0x4E, kActionSetMember = 0x4F, kActionCallMethod = 0x52,
    kActionPush = 0x96, kActionJump = 0x99, kActionGetURL2 = 0x9A, kActionDefineFunction = 0x9B,
    kActionIf = 0x9D,
};

char const kRecordSeparator[] = "@@~~@@~~";

void PutU16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Action bytes with forward and backward branches to labels.
class TActionWriter {
public:
    std::string code;

    void Op(uint8_t op) { code += static_cast<char>(op); }
    void Push(char const* text) {
        OpWithData(kActionPush, std::string(1, '\0') + text + std::string(1, '\0'));
    }
    void Push(int32_t number) {
        std::string data(1, '\7');
        PutU32(data, static_cast<uint32_t>(number));
        OpWithData(kActionPush, data);
    }
    void Get(char const* name) { Push(name); Op(kActionGetVariable); }
    void Member(char const* name) { Push(name); Op(kActionGetMember); }
    // object.method(arguments already pushed, last first); the result stays on the stack.
    void CallMethod(char const* object, char const* method, int arguments) {
        Push(arguments);
        Get(object);
        Push(method);
        Op(kActionCallMethod);
    }
    void GetURL2() { OpWithData(kActionGetURL2, std::string(1, '\0')); }

    int NewLabel() { mLabels.push_back(-1); return static_cast<int>(mLabels.size()) - 1; }
    void Bind(int label) { mLabels[label] = static_cast<int>(code.size()); Patch(); }
    void Branch(uint8_t op, int label) {
        OpWithData(op, std::string(2, '\0'));
        mBranches.push_back({static_cast<int>(code.size()), label});
        Patch();
    }

    // A function with the given parameters whose body the callback writes.
    template <class Body>
    void Function(std::vector<char const*> const& parameters, Body body) {
        std::string data(1, '\0');
        PutU16(data, static_cast<unsigned>(parameters.size()));
        for (char const* parameter : parameters) data += std::string(parameter) + '\0';
        PutU16(data, 0);
        OpWithData(kActionDefineFunction, data);
        size_t sizeAt = code.size() - 2;
        size_t bodyStart = code.size();
        body(*this);
        size_t size = code.size() - bodyStart;
        code[sizeAt] = static_cast<char>(size & 0xFF);
        code[sizeAt + 1] = static_cast<char>((size >> 8) & 0xFF);
    }

private:
    struct TBranch { int end; int label; };

    void OpWithData(uint8_t op, std::string const& data) {
        Op(op);
        PutU16(code, static_cast<unsigned>(data.size()));
        code += data;
    }
    // Offsets count from the end of the branch action.
    void Patch() {
        for (TBranch const& branch : mBranches) {
            int target = mLabels[branch.label];
            if (target < 0) continue;
            int offset = target - branch.end;
            code[branch.end - 2] = static_cast<char>(offset & 0xFF);
            code[branch.end - 1] = static_cast<char>((offset >> 8) & 0xFF);
        }
    }
    std::vector<int> mLabels;
    std::vector<TBranch> mBranches;
};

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

void PutTag(std::string& out, unsigned type, std::string const& body, bool longForm = false) {
    if (longForm || body.size() >= 0x3F) {
        PutU16(out, (type << 6) | 0x3F);
        PutU32(out, static_cast<uint32_t>(body.size()));
    } else {
        PutU16(out, (type << 6) | static_cast<unsigned>(body.size()));
    }
    out += body;
}

// The stage rectangle 800 x 600 pixels in twips, with 15 bits a field.
std::string StageRect() {
    uint32_t const fields[] = {0, 16000, 0, 12000};
    std::vector<bool> bits;
    for (int i = 4; i >= 0; --i) bits.push_back((15 >> i) & 1);
    for (uint32_t field : fields)
        for (int i = 14; i >= 0; --i) bits.push_back((field >> i) & 1);
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

std::string BuildLoader() {
    std::string header = "FWS";
    header += '\6';
    PutU32(header, kFlashLoaderSize);
    header += StageRect();
    header += '\0';   // frame rate, fraction
    header += '\36';  // frame rate, whole part: 30
    PutU16(header, 1);

    std::string background;
    PutTag(background, 9, std::string(3, '\0'));
    std::string script = LoaderScript();
    unsigned fixed = static_cast<unsigned>(header.size() + background.size() + 6 + script.size() + 1 + 2 + 2);
    // The filler is a pushed and popped text: six bytes of action around its characters.
    std::string filler(kFlashLoaderSize - fixed - 6, ' ');
    script += static_cast<char>(kActionPush);
    PutU16(script, static_cast<unsigned>(filler.size() + 2));
    script += '\0';
    script += filler;
    script += '\0';
    script += static_cast<char>(kActionPop);
    script += static_cast<char>(kActionEnd);

    std::string movie = header + background;
    PutTag(movie, 12, script, true);
    PutTag(movie, 1, std::string());
    PutTag(movie, 0, std::string());
    return movie;
}

}  // namespace

std::string qmFlashLoaderMovie(char const* movieName) {
    static std::string const loader = BuildLoader();
    std::string movie = loader;
    std::string name = movieName ? movieName : "";
    bool slow = name.find("intro.swf") != std::string::npos || name.find("outro.swf") != std::string::npos;
    movie[kFlashLoaderRateOffset] = static_cast<char>(slow ? 12 : 30);
    return movie;
}
