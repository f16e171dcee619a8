// The movie assembler shared by the loader movie and the project's movie maker: action bytes
// with branches and functions (TSwfActions), shape outlines (TSwfShape) and whole uncompressed
// movies built tag by tag (TSwfWriter). Coordinates are in twips (1/20 pixel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swf {

enum : uint8_t {
    kActionEnd = 0x00, kActionNextFrame = 0x04, kActionPlay = 0x06, kActionStop = 0x07,
    kActionNot = 0x12, kActionPop = 0x17, kActionGetVariable = 0x1C, kActionSetVariable = 0x1D,
    kActionDelete = 0x3A, kActionNewObject = 0x40, kActionAdd2 = 0x47, kActionLess2 = 0x48,
    kActionEquals2 = 0x49, kActionGetMember = 0x4E, kActionSetMember = 0x4F,
    kActionCallMethod = 0x52, kActionGotoFrame = 0x81, kActionPush = 0x96, kActionJump = 0x99,
    kActionGetURL2 = 0x9A, kActionDefineFunction = 0x9B, kActionIf = 0x9D,
};

enum : unsigned {
    kTagEnd = 0, kTagShowFrame = 1, kTagSetBackgroundColor = 9, kTagDoAction = 12,
    kTagPlaceObject2 = 26, kTagRemoveObject2 = 28, kTagDefineShape3 = 32,
};

void PutU16(std::string& out, unsigned value);
void PutU32(std::string& out, uint32_t value);
// A tag header and body; the long header form when asked or when the body needs it.
void PutTag(std::string& out, unsigned type, std::string const& body, bool longForm = false);
// A rectangle record with the given number of bits a field (enough for the values when 0).
std::string Rect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax, unsigned bits = 0);

struct TColor {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Action bytes with forward and backward branches to labels.
class TSwfActions {
public:
    std::string code;

    void Op(uint8_t op) { code += static_cast<char>(op); }
    void Push(char const* text);
    void Push(int32_t number);
    void Get(char const* name) { Push(name); Op(kActionGetVariable); }
    void Member(char const* name) { Push(name); Op(kActionGetMember); }
    // object.method(arguments already pushed, last first); the result stays on the stack.
    void CallMethod(char const* object, char const* method, int arguments);
    void GetURL2() { OpWithData(kActionGetURL2, std::string(1, '\0')); }

    int NewLabel();
    void Bind(int label);
    void Branch(uint8_t op, int label);

    // A function with the given parameters whose body the callback writes.
    template <class Body>
    void Function(std::vector<char const*> const& parameters, Body body) {
        size_t sizeAt = BeginFunction(parameters);
        body(*this);
        EndFunction(sizeAt);
    }

private:
    struct TBranch { int end; int label; };

    void OpWithData(uint8_t op, std::string const& data);
    size_t BeginFunction(std::vector<char const*> const& parameters);
    void EndFunction(size_t sizeAt);
    void Patch();

    std::vector<int> mLabels;
    std::vector<TBranch> mBranches;
};

// One shape: solid fills and lines (with alpha), straight and quadratic edges. Outlines are
// drawn with the fill on their left side (fill style 0); a path that ends where it began is
// closed. Holes come from the even-odd rule of overlapping closed paths.
class TSwfShape {
public:
    // Starts a new path in the given fill (an alpha of 0: none) and line (width 0: none).
    void Begin(TColor fill, TColor line = TColor{0, 0, 0, 0}, unsigned lineWidth = 0);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);

    // Conveniences, each a closed path of its own in the current styles.
    void Rectangle(int32_t x, int32_t y, int32_t width, int32_t height);
    void Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry);
    void Polygon(std::vector<std::pair<int32_t, int32_t>> const& points);

    // The DefineShape3 body for character id.
    std::string Define(uint16_t id) const;
    bool Empty() const { return mRecords.empty(); }

private:
    struct TRecord {
        enum EKind { kStyle, kMove, kLine, kCurve } kind;
        int32_t a = 0, b = 0, c = 0, d = 0;
        unsigned fill = 0, line = 0;
    };
    unsigned FillIndex(TColor color);
    unsigned LineIndex(TColor color, unsigned width);
    void Extend(int32_t x, int32_t y);

    std::vector<TColor> mFills;
    std::vector<std::pair<TColor, unsigned>> mLines;
    std::vector<TRecord> mRecords;
    int32_t mX = 0, mY = 0;
    int32_t mMinX = 0, mMinY = 0, mMaxX = 0, mMaxY = 0;
    bool mHasBounds = false;
};

// Where and how a placed character is shown.
struct TPlacement {
    float x = 0, y = 0;          // translation in twips
    float scaleX = 1, scaleY = 1;
    float rotation = 0;          // radians, clockwise on screen
    float alpha = 1;             // 0..1, a colour transform when below 1
};

// A whole movie, tags appended in order; Finish writes the header with the size and the frames.
class TSwfWriter {
public:
    TSwfWriter(unsigned version, unsigned widthPixels, unsigned heightPixels, unsigned frameRate);

    void Background(TColor color);
    uint16_t DefineShape(TSwfShape const& shape);
    void Place(uint16_t depth, uint16_t id, TPlacement const& where);
    // Moves the character already at depth.
    void Move(uint16_t depth, TPlacement const& where);
    void Remove(uint16_t depth);
    void Action(TSwfActions const& actions);
    void ShowFrame();
    unsigned Frames() const { return mFrames; }
    std::string Finish();

private:
    void PlaceObject(uint16_t depth, uint16_t id, TPlacement const& where, bool move);

    unsigned mVersion, mWidth, mHeight, mRate;
    std::string mTags;
    unsigned mFrames = 0;
    uint16_t mNextId = 1;
};

}  // namespace swf
