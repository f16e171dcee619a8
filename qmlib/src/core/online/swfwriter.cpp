// The movie assembler: action bytes, shape records and tags of uncompressed movies.
#include "online/swfwriter.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

// Bits written most significant first, as the movie format packs its records.
class TBitWriter {
public:
    // Sends the low bits of value, highest first. mBit is the next free position in the last byte,
    // and 0 means that a new byte has to be added. Put(5, 3) gives 10100000, and Put(1, 1) after
    // it gives 10110000. A width of 0 writes nothing, which Matrix and Define rely on.
    void Put(uint32_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            if (mBit == 0) mBytes += '\0';
            if ((value >> i) & 1) mBytes.back() = static_cast<char>(mBytes.back() | (0x80 >> mBit));
            mBit = (mBit + 1) % 8;
        }
    }
    // Negative values go out as two's complement cut to the width: -3 in 3 bits is 101.
    void PutSigned(int32_t value, unsigned bits) { Put(static_cast<uint32_t>(value) & Mask(bits), bits); }
    // Unused bits of the last byte are already zero, so the result is padded to a whole byte.
    std::string Take() {
        mBit = 0;
        return std::move(mBytes);
    }

private:
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own case.
    static uint32_t Mask(unsigned bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }
    std::string mBytes;
    unsigned mBit = 0;
};

// The bits a signed field needs to hold every value (at least the minimum given).
unsigned SignedBits(std::initializer_list<int32_t> values, unsigned minimum = 1) {
    unsigned bits = minimum;
    for (int32_t v : values) {
        // Grows until v fits the two's complement range: 256 needs 10 bits, -256 only 9. The
        // 64-bit shift keeps the comparison valid up to 32 bits.
        unsigned need = 1;
        while (v < -(int64_t(1) << (need - 1)) || v >= (int64_t(1) << (need - 1))) ++need;
        bits = std::max(bits, need);
    }
    return bits;
}

// 16.16 fixed point: 1.0 becomes 65536 and 0.5 becomes 32768.
int32_t Fixed16(float value) { return static_cast<int32_t>(std::lround(value * 65536.0f)); }

void PutStyleColor(std::string& out, TColor c) {
    out += static_cast<char>(c.r);
    out += static_cast<char>(c.g);
    out += static_cast<char>(c.b);
    out += static_cast<char>(c.a);
}

void PutCount(std::string& out, size_t count) {
    // Counts up to 254 take one byte; from 255 on, 0xFF announces a 16-bit count, so 300 is
    // written as FF 2C 01.
    if (count < 0xFF) {
        out += static_cast<char>(count);
    } else {
        out += static_cast<char>(0xFF);
        PutU16(out, static_cast<unsigned>(count));
    }
}

bool SameColor(TColor a, TColor b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Indexes run from 0, meaning no style, up to count itself, so count + 1 values must fit: 3 styles
// need 2 bits, 4 need 3, and none need 0.
unsigned IndexBits(size_t count) {
    unsigned bits = 0;
    while ((size_t(1) << bits) <= count) ++bits;
    return bits;
}

std::string Matrix(TPlacement const& p) {
    TBitWriter bits;
    // The rotation is in radians. A quarter turn at scale 1 gives scales of 0 and skews of 65536
    // and -65536.
    float c = std::cos(p.rotation), s = std::sin(p.rotation);
    int32_t scaleX = Fixed16(p.scaleX * c), scaleY = Fixed16(p.scaleY * c);
    int32_t skew0 = Fixed16(p.scaleX * s), skew1 = Fixed16(-p.scaleY * s);
    // Tested after rounding, so a factor that rounds to exactly 1 is left out and the reader
    // assumes 1.
    bool hasScale = scaleX != 65536 || scaleY != 65536;
    bool hasRotate = skew0 != 0 || skew1 != 0;
    bits.Put(hasScale, 1);
    if (hasScale) {
        unsigned n = SignedBits({scaleX, scaleY});
        bits.Put(n, 5);
        bits.PutSigned(scaleX, n);
        bits.PutSigned(scaleY, n);
    }
    bits.Put(hasRotate, 1);
    if (hasRotate) {
        unsigned n = SignedBits({skew0, skew1});
        bits.Put(n, 5);
        bits.PutSigned(skew0, n);
        bits.PutSigned(skew1, n);
    }
    int32_t tx = static_cast<int32_t>(std::lround(p.x)), ty = static_cast<int32_t>(std::lround(p.y));
    // SignedBits never returns less than 1, so a zero offset picks width 0 itself and the two
    // fields below then take no space.
    unsigned n = (tx == 0 && ty == 0) ? 0 : SignedBits({tx, ty});
    bits.Put(n, 5);
    bits.PutSigned(tx, n);
    bits.PutSigned(ty, n);
    return bits.Take();
}

// Multiplies alpha only.
std::string AlphaTransform(float alpha) {
    // 256 stands for 1.0, so an alpha of 0.5 becomes 128; values outside 0 to 1 are clamped first.
    int32_t a = static_cast<int32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 256.0f));
    // The 256 of the colour terms fixes the width at 10 bits, which fits the 4-bit width field.
    unsigned n = SignedBits({256, a});
    TBitWriter bits;
    bits.Put(0, 1);  // no add terms
    bits.Put(1, 1);  // multiply terms
    bits.Put(n, 4);
    for (int32_t term : {256, 256, 256, a}) bits.PutSigned(term, n);
    return bits.Take();
}

}  // namespace

// Low byte first, and bits above the sixteenth are dropped: 0x1234 is written as 34 12.
void PutU16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutTag(std::string& out, unsigned type, std::string const& body, bool longForm) {
    // The type sits above a 6-bit length, so type 1 with 5 bytes gives 0x0045. A length of 0x3F
    // says that a 32-bit length follows, which is why a body of exactly 63 bytes needs the long
    // form too.
    if (longForm || body.size() >= 0x3F) {
        PutU16(out, (type << 6) | 0x3F);
        PutU32(out, static_cast<uint32_t>(body.size()));
    } else {
        PutU16(out, (type << 6) | static_cast<unsigned>(body.size()));
    }
    out += body;
}

std::string Rect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax, unsigned bits) {
    // A width of 0 asks for the smallest that fits all four fields; any other is used as given and
    // must be wide enough.
    if (bits == 0) bits = SignedBits({xMin, xMax, yMin, yMax});
    TBitWriter out;
    out.Put(bits, 5);
    for (int32_t field : {xMin, xMax, yMin, yMax}) out.PutSigned(field, bits);
    return out.Take();
}

// --- TSwfActions ---

void TSwfActions::Push(char const* text) {
    // The leading zero byte marks a string and the closing one ends it.
    OpWithData(kActionPush, std::string(1, '\0') + text + std::string(1, '\0'));
}

void TSwfActions::Push(int32_t number) {
    // Type 7 marks a 32-bit integer.
    std::string data(1, '\7');
    PutU32(data, static_cast<uint32_t>(number));
    OpWithData(kActionPush, data);
}

void TSwfActions::CallMethod(char const* object, char const* method, int arguments) {
    // The call takes the method name from the top of the stack, then the object, then the count.
    // The arguments themselves must already have been pushed, the last one first.
    Push(arguments);
    Get(object);
    Push(method);
    Op(kActionCallMethod);
}

int TSwfActions::NewLabel() {
    // -1 marks a label without a position; Patch passes over its branches until Bind sets one.
    mLabels.push_back(-1);
    return static_cast<int>(mLabels.size()) - 1;
}

void TSwfActions::Bind(int label) {
    // The label points at whatever action is added next, and patching now fills in the branches
    // already waiting for it.
    mLabels[label] = static_cast<int>(code.size());
    Patch();
}

void TSwfActions::Branch(uint8_t op, int label) {
    // Two placeholder bytes hold room for the offset. Patching right away settles a branch back to
    // a label that is already bound.
    OpWithData(op, std::string(2, '\0'));
    mBranches.push_back({static_cast<int>(code.size()), label});
    Patch();
}

void TSwfActions::OpWithData(uint8_t op, std::string const& data) {
    Op(op);
    PutU16(code, static_cast<unsigned>(data.size()));
    code += data;
}

size_t TSwfActions::BeginFunction(std::vector<char const*> const& parameters) {
    // The empty name makes the function anonymous. After the parameter names comes a 16-bit body
    // size, zero for now; the returned position lets EndFunction fill it in.
    std::string data(1, '\0');
    PutU16(data, static_cast<unsigned>(parameters.size()));
    for (char const* parameter : parameters) data += std::string(parameter) + '\0';
    PutU16(data, 0);
    OpWithData(kActionDefineFunction, data);
    return code.size() - 2;
}

void TSwfActions::EndFunction(size_t sizeAt) {
    // The body starts just after the two size bytes: with sizeAt 10 and 20 bytes of code, it is 8
    // bytes long. Call this once the whole body has been added.
    size_t size = code.size() - (sizeAt + 2);
    code[sizeAt] = static_cast<char>(size & 0xFF);
    code[sizeAt + 1] = static_cast<char>((size >> 8) & 0xFF);
}

// Offsets count from the end of the branch action.
void TSwfActions::Patch() {
    for (TBranch const& branch : mBranches) {
        int target = mLabels[branch.label];
        if (target < 0) continue;
        // A branch ending at 10 with its target at 25 gets 15; a target at 4 gives -6, stored as
        // FA FF.
        int offset = target - branch.end;
        code[branch.end - 2] = static_cast<char>(offset & 0xFF);
        code[branch.end - 1] = static_cast<char>((offset >> 8) & 0xFF);
    }
}

// --- TSwfShape ---

unsigned TSwfShape::FillIndex(TColor color) {
    // Index 0 means no fill, so list positions are shifted by one. A fully transparent colour
    // becomes no fill, and a repeated colour reuses its entry.
    if (color.a == 0) return 0;
    for (size_t i = 0; i < mFills.size(); ++i)
        if (SameColor(mFills[i], color)) return static_cast<unsigned>(i + 1);
    mFills.push_back(color);
    return static_cast<unsigned>(mFills.size());
}

unsigned TSwfShape::LineIndex(TColor color, unsigned width) {
    // A line without width or opacity counts as none; an entry is shared only when both colour and
    // width match.
    if (width == 0 || color.a == 0) return 0;
    for (size_t i = 0; i < mLines.size(); ++i)
        if (SameColor(mLines[i].first, color) && mLines[i].second == width) return static_cast<unsigned>(i + 1);
    mLines.push_back({color, width});
    return static_cast<unsigned>(mLines.size());
}

void TSwfShape::Begin(TColor fill, TColor line, unsigned lineWidth) {
    // This only records the styles. Define writes them with the next move, so Begin has to come
    // before the MoveTo of the path it styles.
    TRecord style{TRecord::kStyle};
    style.fill = FillIndex(fill);
    style.line = LineIndex(line, lineWidth);
    mRecords.push_back(style);
}

void TSwfShape::Extend(int32_t x, int32_t y) {
    if (!mHasBounds) {
        mMinX = mMaxX = x;
        mMinY = mMaxY = y;
        mHasBounds = true;
        return;
    }
    mMinX = std::min(mMinX, x);
    mMaxX = std::max(mMaxX, x);
    mMinY = std::min(mMinY, y);
    mMaxY = std::max(mMaxY, y);
}

void TSwfShape::MoveTo(int32_t x, int32_t y) {
    // Moves keep absolute coordinates, as the format counts them from the shape's origin, while
    // lines and curves are stored as differences from the pen.
    TRecord move{TRecord::kMove, x, y};
    mRecords.push_back(move);
    mX = x;
    mY = y;
    Extend(x, y);
}

void TSwfShape::LineTo(int32_t x, int32_t y) {
    // An edge of no length is dropped, so Polygon's closing line adds nothing when the last point
    // repeats the first.
    if (x == mX && y == mY) return;
    mRecords.push_back(TRecord{TRecord::kLine, x - mX, y - mY});
    mX = x;
    mY = y;
    Extend(x, y);
}

void TSwfShape::CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) {
    // The control point is relative to the pen and the end point relative to the control point:
    // from 0,0 through 10,0 to 10,10 is stored as 10, 0, 0, 10.
    mRecords.push_back(TRecord{TRecord::kCurve, cx - mX, cy - mY, x - cx, y - cy});
    mX = x;
    mY = y;
    // A quadratic curve stays within the triangle of its three points, so including the control
    // point may widen the bounds but cannot cut the curve.
    Extend(cx, cy);
    Extend(x, y);
}

void TSwfShape::Rectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Polygon({{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}});
}

// Eight quadratic arcs; their control points lie on the circumscribed octagon.
void TSwfShape::Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    // reach is about 1.082: at radius 100 the control points lie about 108.2 from the centre. The
    // eighth arc ends at the starting point and closes the path.
    double const step = M_PI / 4, reach = 1.0 / std::cos(step / 2);
    MoveTo(cx + rx, cy);
    for (int i = 1; i <= 8; ++i) {
        double mid = (i - 0.5) * step, end = i * step;
        CurveTo(cx + static_cast<int32_t>(std::lround(rx * reach * std::cos(mid))),
                cy + static_cast<int32_t>(std::lround(ry * reach * std::sin(mid))),
                cx + static_cast<int32_t>(std::lround(rx * std::cos(end))),
                cy + static_cast<int32_t>(std::lround(ry * std::sin(end))));
    }
}

void TSwfShape::Polygon(std::vector<std::pair<int32_t, int32_t>> const& points) {
    if (points.empty()) return;
    MoveTo(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].first, points[i].second);
    LineTo(points[0].first, points[0].second);
}

std::string TSwfShape::Define(uint16_t id) const {
    unsigned margin = 0;
    // The bounds cover points only, so the widest line's full width is added on every side to make
    // room for strokes.
    for (auto const& line : mLines) margin = std::max(margin, line.second);
    std::string body;
    PutU16(body, id);
    body += Rect(mMinX - static_cast<int32_t>(margin), mMaxX + static_cast<int32_t>(margin),
                 mMinY - static_cast<int32_t>(margin), mMaxY + static_cast<int32_t>(margin));
    PutCount(body, mFills.size());
    for (TColor fill : mFills) {
        body += '\0';  // solid fill
        PutStyleColor(body, fill);
    }
    PutCount(body, mLines.size());
    for (auto const& line : mLines) {
        PutU16(body, line.second);
        PutStyleColor(body, line.first);
    }
    unsigned fillBits = IndexBits(mFills.size()), lineBits = IndexBits(mLines.size());
    // Both widths share one byte: 3 fills and 1 line give 2 and 1 bits, so 0x21.
    body += static_cast<char>((fillBits << 4) | lineBits);

    TBitWriter bits;
    TRecord const* style = nullptr;
    for (TRecord const& r : mRecords) {
        switch (r.kind) {
            // Nothing is written yet; the style waits for the next move.
            case TRecord::kStyle: style = &r; break;
            case TRecord::kMove: {
                // A style change: line, fill 0 and a move, with the path's styles.
                bits.Put(0, 1);
                bits.Put(0, 1);  // no new styles
                bits.Put(1, 1);  // line style
                bits.Put(1, 1);  // fill style 1
                bits.Put(1, 1);  // fill style 0
                bits.Put(1, 1);  // move
                unsigned n = SignedBits({r.a, r.b});
                bits.Put(n, 5);
                bits.PutSigned(r.a, n);
                bits.PutSigned(r.b, n);
                // The values follow in the reverse order of their flags. Setting fill 1 to 0
                // clears it explicitly, and a move before any Begin gets no styles at all.
                bits.Put(style ? style->fill : 0, fillBits);
                bits.Put(0, fillBits);
                bits.Put(style ? style->line : 0, lineBits);
                break;
            }
            case TRecord::kLine: {
                // The width is stored less 2 in 4 bits, hence the minimum of 2 and a largest width
                // of 17. A step of 10, 0 needs 5 bits and stores 3.
                unsigned n = SignedBits({r.a, r.b}, 2);
                bits.Put(1, 1);
                bits.Put(1, 1);
                bits.Put(n - 2, 4);
                bits.Put(1, 1);  // a general line
                bits.PutSigned(r.a, n);
                bits.PutSigned(r.b, n);
                break;
            }
            case TRecord::kCurve: {
                unsigned n = SignedBits({r.a, r.b, r.c, r.d}, 2);
                bits.Put(1, 1);
                // The second bit tells the edges apart: 1 for a line, 0 for a curve.
                bits.Put(0, 1);
                bits.Put(n - 2, 4);
                bits.PutSigned(r.a, n);
                bits.PutSigned(r.b, n);
                bits.PutSigned(r.c, n);
                bits.PutSigned(r.d, n);
                break;
            }
        }
    }
    // A style change with none of its flags set ends the records.
    bits.Put(0, 6);  // end of shape
    body += bits.Take();
    return body;
}

// --- TSwfWriter ---

TSwfWriter::TSwfWriter(unsigned version, unsigned widthPixels, unsigned heightPixels, unsigned frameRate)
    : mVersion(version), mWidth(widthPixels), mHeight(heightPixels), mRate(frameRate) {}

void TSwfWriter::Background(TColor color) {
    // The background has no alpha; only the three colour bytes are written.
    PutTag(mTags, kTagSetBackgroundColor, std::string{static_cast<char>(color.r), static_cast<char>(color.g),
                                                      static_cast<char>(color.b)});
}

uint16_t TSwfWriter::DefineShape(TSwfShape const& shape) {
    uint16_t id = mNextId++;
    PutTag(mTags, kTagDefineShape3, shape.Define(id));
    return id;
}

void TSwfWriter::PlaceObject(uint16_t depth, uint16_t id, TPlacement const& where, bool move) {
    bool faded = where.alpha < 1.0f;
    // 0x01 changes the object already at that depth, 0x02 says that an id follows, 0x04 a matrix
    // and 0x08 a colour transform. A plain Place gives 0x06, a faded one 0x0E and a plain Move
    // 0x05. The fields below must follow in this order and match the flags.
    std::string body(1, static_cast<char>((move ? 0x01 : 0x02) | 0x04 | (faded ? 0x08 : 0)));
    PutU16(body, depth);
    if (!move) PutU16(body, id);
    body += Matrix(where);
    if (faded) body += AlphaTransform(where.alpha);
    PutTag(mTags, kTagPlaceObject2, body);
}

void TSwfWriter::Place(uint16_t depth, uint16_t id, TPlacement const& where) { PlaceObject(depth, id, where, false); }

// The id of 0 is never written, since a move leaves that field out.
void TSwfWriter::Move(uint16_t depth, TPlacement const& where) { PlaceObject(depth, 0, where, true); }

void TSwfWriter::Remove(uint16_t depth) {
    std::string body;
    PutU16(body, depth);
    PutTag(mTags, kTagRemoveObject2, body);
}

void TSwfWriter::Action(TSwfActions const& actions) {
    // The end code is added to a copy, so the same actions can be extended or used again.
    PutTag(mTags, kTagDoAction, actions.code + static_cast<char>(kActionEnd));
}

void TSwfWriter::ShowFrame() {
    PutTag(mTags, kTagShowFrame, std::string());
    // The count goes into the movie header, so frames must be ended through this method.
    ++mFrames;
}

std::string TSwfWriter::Finish() {
    // Sizes are in twentieths of a pixel: 550 pixels become 11000. Signed 15-bit fields reach
    // 16383, so neither side may exceed 819 pixels.
    std::string rest = Rect(0, static_cast<int32_t>(mWidth * 20), 0, static_cast<int32_t>(mHeight * 20), 15);
    rest += '\0';  // frame rate, fraction
    rest += static_cast<char>(mRate);
    PutU16(rest, mFrames);
    std::string movie = "FWS";
    movie += static_cast<char>(mVersion);
    std::string end;
    // The end tag is built apart from mTags, so Finish leaves the writer as it was.
    PutTag(end, kTagEnd, std::string());
    // The length covers the whole file; the 8 stands for the signature, the version byte and this
    // length field.
    PutU32(movie, static_cast<uint32_t>(8 + rest.size() + mTags.size() + end.size()));
    return movie + rest + mTags + end;
}

}  // namespace swf
