// Reading and writing animation files: the XML description and the binary "ANIM" file.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "animation/animationfile.h"
#include "foundation/debug.h"
#include "files/qmfile.h"
#include "files/xmlnode.h"

namespace {

// Decimal, leading blanks and a sign allowed, stops at the first other character; 0 otherwise.
int32_t ReadInteger(str const& text) {
    // Where long is wider than 32 bits the value is clamped, not wrapped: "3000000000" gives
    // 2147483647. Where long has 32 bits, strtol already stops at the same limits.
    long value = strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// Text without a number gives 0. The decimal point strtod accepts follows the C locale.
float ReadNumber(str const& text) { return float(strtod(text.c_str(), nullptr)); }

// Up to six numbers, each read where the previous one's first blank after its start was.
void ReadTransform(str const& text, float* values) {
    // Zeroing also overwrites kNoTransform in the first slot, so a frame with an xform attribute
    // counts as transformed even when numbers are missing; the missing ones are 0.
    for (int i = 0; i < 6; ++i) values[i] = 0;
    unsigned pos = 0, length = text.length();
    for (int i = 0; i < 6 && pos < length; ++i) {
        values[i] = float(strtod(text.c_str() + pos, nullptr));
        // The search starts one past pos because pos itself is on a blank from the second number
        // on, and strtod skips that blank. In "1 0 0 1 5 7" the reads start at 0, 1, 3, 5, 7 and
        // 9.
        unsigned blank = text.find(' ', 0, pos + 1);
        if (blank == str::npos) break;
        pos = blank;
    }
}

void ReadFrame(TXmlNode* node, TAnimFrame& frame, TAnimFrame const* previous) {
    frame.mX = ReadInteger(node->GetAttribute("x"));
    frame.mY = ReadInteger(node->GetAttribute("y"));
    frame.mW = ReadInteger(node->GetAttribute("w"));
    frame.mH = ReadInteger(node->GetAttribute("h"));
    frame.mName = node->GetAttribute("name");
    str alpha = node->GetAttribute("alpha");
    // A missing alpha means opaque; ReadNumber would turn the empty text into 0. Unlike the
    // registration point and the transform, alpha is not taken from the previous frame.
    frame.mAlpha = alpha.empty() ? 1.0f : ReadNumber(alpha);
    // The regx attribute decides for both coordinates: without it regy is ignored and the whole
    // point comes from the previous frame. The first frame has no previous one and stays at (0,
    // 0).
    if (!node->GetAttribute("regx").empty()) {
        frame.mRegX = ReadInteger(node->GetAttribute("regx"));
        frame.mRegY = ReadInteger(node->GetAttribute("regy"));
    } else if (previous) {
        frame.mRegX = previous->mRegX;
        frame.mRegY = previous->mRegY;
    }
    str xform = node->GetAttribute("xform");
    if (!xform.empty())
        ReadTransform(xform, frame.mTransform);
    else if (previous)
        memcpy(frame.mTransform, previous->mTransform, sizeof frame.mTransform);
    str name;
    TXmlNode* child = nullptr;
    for (node->ResetChildren(); node->GetNextChild(&name, &child);) {
        if (name != "anchor") continue;
        TAnimAnchor anchor;
        anchor.mName = child->GetAttribute("name");
        anchor.mX = ReadInteger(child->GetAttribute("x"));
        anchor.mY = ReadInteger(child->GetAttribute("y"));
        frame.mAnchors.push_back(anchor);
    }
    frame.mAnchorCount = int32_t(frame.mAnchors.size());
}

int CountChildren(TXmlNode* node, char const* wanted) {
    int count = 0;
    str name;
    TXmlNode* child = nullptr;
    for (node->ResetChildren(); node->GetNextChild(&name, &child);)
        if (name == wanted) ++count;
    return count;
}

}  // namespace

// Little-endian reads that leave zeros where the file ends.
class TAnmReader {
public:
    explicit TAnmReader(TFile* file) : mFile(file) {}
    // Becomes true once a read has come up short, not when the last byte has just been read.
    bool AtEnd() const { return mEnded; }
    int32_t Int() {
        unsigned char b[4] = {0, 0, 0, 0};
        Bytes(b, 4);
        // Each byte is widened to unsigned before shifting, so a high byte of 0x80 or more does
        // not shift into the sign bit of an int.
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    float Float() {
        uint32_t bits = uint32_t(Int());
        float value;
        // Copies the bit pattern, so a float that PutFloat wrote comes back exactly, including the
        // kNoTransform mark that is tested by equality.
        memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A count followed by that many bytes; read piece by piece, so a damaged count cannot ask
    // for more memory than the file holds.
    str String() {
        int32_t n = Int();
        str text;
        char piece[4096];
        // A count of zero or less gives an empty string. A count of 10000 is read as 4096, 4096
        // and 1808 bytes; a short read ends the loop but keeps the bytes that arrived.
        while (n > 0 && !mEnded) {
            unsigned long want = n < int32_t(sizeof piece) ? static_cast<unsigned long>(n) : sizeof piece;
            unsigned long got = qm_read(mFile, piece, want);
            if (got < want) mEnded = true;
            text += str(piece, got);
            n -= int32_t(got);
        }
        return text;
    }
    // Takes four bytes from the file whether or not they match, so a failed test cannot be
    // followed by a test for another tag at the same place.
    bool Tag(char const* tag) {
        char b[4] = {0, 0, 0, 0};
        Bytes(b, 4);
        return memcmp(b, tag, 4) == 0;
    }

private:
    void Bytes(void* buffer, unsigned long n) {
        // A short read leaves the rest of the buffer untouched, so callers must zero it beforehand
        // to get zeros for missing bytes.
        if (qm_read(mFile, buffer, n) < n) mEnded = true;
    }
    TFile* mFile;
    bool mEnded = false;
};

bool TAnimationFile::ReadXml(str const& path, TAnimatedTextureData& data) {
    char const* file = data.mFile.c_str();
    TXmlNode root;
    root.ParseFile(path.c_str());
    TXmlNode* sequence = root.GetChild("sequence");
    if (!sequence) {
        WriteDbg("Animation %s does not contain a sequence node", file);
        return false;
    }
    data.mName = sequence->GetAttribute("name");
    data.mSource = sequence->GetAttribute("source");
    // From here on a missing part clears ok but does not stop the reading, so one pass reports
    // each missing part and fills in what the file does have.
    bool ok = true;
    if (TXmlNode* img = sequence->GetChild("img")) {
        if (!img->GetAttribute("regx").empty()) {
            data.mRegX = ReadInteger(img->GetAttribute("regx"));
            data.mRegY = ReadInteger(img->GetAttribute("regy"));
        }
        data.mImageWidth = ReadInteger(img->GetAttribute("w"));
        data.mImageHeight = ReadInteger(img->GetAttribute("h"));
        data.mImage = img->GetAttribute("name");
        data.mMask = img->GetAttribute("mask");
    } else {
        WriteDbg("Animation %s does not contain an img node", file);
        ok = false;
    }
    TXmlNode* framelist = sequence->GetChild("framelist");
    if (!framelist) {
        WriteDbg("Animation %s does not contain a framelist node", file);
        ok = false;
    } else if (int count = CountChildren(framelist, "frame"); count == 0) {
        WriteDbg("Animation %s does not contain any frames!", file);
        ok = false;
    } else {
        // All frames are created before any is read, so the reference to the current frame and the
        // pointer to the previous one stay valid through the loop.
        data.mFrames.assign(size_t(count), TAnimFrame());
        data.mFrameCount = count;
        data.mMaxWidth = data.mMaxHeight = 0;
        str name;
        TXmlNode* child = nullptr;
        size_t next = 0;
        // CountChildren has walked this list to its end, so it must be rewound. Both loops select
        // the same "frame" nodes, which keeps next below count.
        for (framelist->ResetChildren(); framelist->GetNextChild(&name, &child);) {
            if (name != "frame") continue;
            TAnimFrame& frame = data.mFrames[next];
            // The previous frame already holds its own inherited values, so they carry on down a
            // run: if frame 1 has regx 8 and frames 2 and 3 have none, both get 8.
            ReadFrame(child, frame, next > 0 ? &data.mFrames[next - 1] : nullptr);
            data.mMaxWidth = std::max(data.mMaxWidth, frame.mW);
            data.mMaxHeight = std::max(data.mMaxHeight, frame.mH);
            ++next;
        }
    }
    if (TXmlNode* script = sequence->GetChild("script")) {
        // The attribute wins over the node's content. A script node with neither leaves the script
        // empty; the default is used when there is no script node at all.
        str text = script->GetAttribute("luascript");
        data.mScript = text.empty() ? script->GetContent() : text;
    } else {
        // Needs mFrameCount, so the script must be handled after the frame list.
        data.mScript = DefaultScript(data.mFrameCount);
    }
    return ok;
}

bool TAnimationFile::ReadAnm(str const& path, TAnimatedTextureData& data) {
    // The deleter closes the file on each of the early returns below.
    std::unique_ptr<TFile, void (*)(TFile*)> file(qm_open(path.c_str(), kFileRead), qm_close);
    if (!file) return false;
    TAnmReader in(file.get());
    if (!in.Tag("ANIM")) return false;
    in.Int();  // not interpreted
    int32_t version = in.Int();
    data.mName = in.String();
    data.mSource = in.String();
    // The sections come in a fixed order and are read straight into data, so a wrong tag returns
    // false with the earlier fields already replaced.
    if (!in.Tag("IMGN")) return false;
    data.mRegX = in.Int();
    data.mRegY = in.Int();
    data.mImageWidth = in.Int();
    data.mImageHeight = in.Int();
    // Version 1 has four more integers here; they are read and dropped so that the next read
    // starts at the image name.
    if (version == 1)
        for (int i = 0; i < 4; ++i) in.Int();
    data.mImage = in.String();
    data.mMask = in.String();
    if (!in.Tag("FRMS")) return false;
    ReadAnmFrames(in, version, data);
    // The script section is optional. After a file that ended early the tag reads as zeros and
    // does not match, so the default script is built for the frames that were kept.
    if (in.Tag("SCRP"))
        data.mScript = in.String();
    else
        data.mScript = DefaultScript(data.mFrameCount);
    return true;
}

// The frames after "FRMS". A file that ends inside the list keeps the frames begun before its
// end, so a damaged count cannot make the reader build frames the file does not hold.
void TAnimationFile::ReadAnmFrames(TAnmReader& in, int32_t version, TAnimatedTextureData& data) {
    data.mFrames.clear();
    data.mFrameCount = 0;
    data.mMaxWidth = data.mMaxHeight = 0;
    int32_t count = in.Int();
    for (int32_t i = 0; i < count && !in.AtEnd(); ++i) {
        TAnimFrame frame;
        frame.mRegX = in.Int();
        frame.mRegY = in.Int();
        frame.mX = in.Int();
        frame.mY = in.Int();
        frame.mW = in.Int();
        frame.mH = in.Int();
        // Version 1 frames carry no alpha and keep the default of 1.
        if (version >= 2) frame.mAlpha = in.Float();
        for (float& value : frame.mTransform) value = in.Float();
        frame.mName = in.String();
        int32_t anchors = in.Int();
        for (int32_t a = 0; a < anchors && !in.AtEnd(); ++a) {
            TAnimAnchor anchor;
            anchor.mX = in.Int();
            anchor.mY = in.Int();
            anchor.mName = in.String();
            frame.mAnchors.push_back(anchor);
        }
        frame.mAnchorCount = int32_t(frame.mAnchors.size());
        data.mMaxWidth = std::max(data.mMaxWidth, frame.mW);
        data.mMaxHeight = std::max(data.mMaxHeight, frame.mH);
        data.mFrames.push_back(frame);
    }
    // Taken from the list, not from the file's count, because TAnimatedTexture checks indexes
    // against mFrameCount before using them on mFrames.
    data.mFrameCount = int32_t(data.mFrames.size());
    if (data.mFrameCount < count)
        WriteDbg("Animation %s ends after %d of its %d frames", data.mFile.c_str(), data.mFrameCount, count);
}

str TAnimationFile::DefaultScript(int32_t frameCount) {
    // Three frames give "frames{1,2,3};" inside DoAnim. Numbers start at 1 because the library's
    // frames function subtracts 1 before it calls SetCurrentFrame. Without frames the function
    // only sets the delay and returns.
    str script = "function DoAnim()\n    delay(60);\n";
    if (frameCount > 0) {
        script += "    frames{";
        for (int32_t i = 1; i <= frameCount; ++i) script += str::getFormatted(i == 1 ? "%d" : ",%d", i);
        script += "};\n";
    }
    return script + "end\n";
}

namespace {

void PutInt(std::string& out, int32_t v) {
    // Lowest byte first, as TAnmReader::Int expects: 258 is written as 02 01 00 00. The unsigned
    // cast keeps the shift well defined for negative values.
    for (int i = 0; i < 4; ++i) out += char((uint32_t(v) >> (8 * i)) & 0xff);
}

void PutFloat(std::string& out, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    PutInt(out, int32_t(bits));
}

void PutString(std::string& out, str const& s) {
    PutInt(out, int32_t(s.length()));
    // Appends by length, so zero bytes inside the text are kept and the byte count written before
    // it stays right.
    out.append(s.c_str(), s.length());
}

}  // namespace

// The order of fields must match ReadAnm and ReadAnmFrames exactly, since nothing but the four
// tags marks a position. As version 2 it writes an alpha for each frame and leaves out the four
// extra integers of version 1.
std::string TAnimationFile::WriteAnm(TAnimatedTextureData const& data) {
    std::string out = "ANIM";
    PutInt(out, 0);
    PutInt(out, kAnmVersion);
    PutString(out, data.mName);
    PutString(out, data.mSource);
    out += "IMGN";
    for (int32_t v : {data.mRegX, data.mRegY, data.mImageWidth, data.mImageHeight}) PutInt(out, v);
    PutString(out, data.mImage);
    PutString(out, data.mMask);
    out += "FRMS";
    // Frame and anchor counts come from the lists themselves, not from mFrameCount or
    // mAnchorCount, so they agree with the records that follow.
    PutInt(out, int32_t(data.mFrames.size()));
    for (TAnimFrame const& frame : data.mFrames) {
        for (int32_t v : {frame.mRegX, frame.mRegY, frame.mX, frame.mY, frame.mW, frame.mH}) PutInt(out, v);
        PutFloat(out, frame.mAlpha);
        for (float v : frame.mTransform) PutFloat(out, v);
        PutString(out, frame.mName);
        PutInt(out, int32_t(frame.mAnchors.size()));
        for (TAnimAnchor const& anchor : frame.mAnchors) {
            PutInt(out, anchor.mX);
            PutInt(out, anchor.mY);
            PutString(out, anchor.mName);
        }
    }
    // Written even when the script is empty, so that reading the file back gives the empty script
    // and not the default one.
    out += "SCRP";
    PutString(out, data.mScript);
    return out;
}
