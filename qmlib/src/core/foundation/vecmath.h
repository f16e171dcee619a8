// Small value types the engine computes with: float vectors, row-vector matrices (v x M),
// integer points and rectangles (right and bottom exclusive), and colours.
#pragma once

#include <cstdint>

// Declared ahead because each smaller vector has a constructor taking the next larger one; those
// bodies come after TVec4, once the members they read are known.
struct TVec3;
struct TVec4;

struct TVec2 {
    float x = 0, y = 0;
    TVec2() = default;
    TVec2(float x_, float y_) : x(x_), y(y_) {}
    // Explicit, so a component is never dropped by a silent conversion, which also keeps the
    // vector and matrix products from being confused.
    explicit TVec2(TVec3 const& v);
    TVec2& operator+=(TVec2 const& o) { x += o.x; y += o.y; return *this; }
    TVec2 operator-() const { return TVec2(-x, -y); }
};
inline TVec2 operator+(TVec2 a, TVec2 b) { return TVec2(a.x + b.x, a.y + b.y); }
inline TVec2 operator-(TVec2 a, TVec2 b) { return TVec2(a.x - b.x, a.y - b.y); }
inline TVec2 operator*(TVec2 a, float s) { return TVec2(a.x * s, a.y * s); }

struct TVec3 {
    float x = 0, y = 0, z = 0;
    TVec3() = default;
    TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    TVec3(TVec2 const& v, float z_) : x(v.x), y(v.y), z(z_) {}
    explicit TVec3(TVec4 const& v);
    TVec3& operator+=(TVec3 const& o) { x += o.x; y += o.y; z += o.z; return *this; }
    TVec3 operator-() const { return TVec3(-x, -y, -z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Returns a reference, so the matrix code can write elements as m[i][j]. The index is not
    // checked: anything other than 0 or 1 means z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float Length() const;
};
inline TVec3 operator+(TVec3 a, TVec3 b) { return TVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline float DotProduct(TVec3 a, TVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct TVec4 {
    float x = 0, y = 0, z = 0, w = 0;
    TVec4() = default;
    TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    TVec4(TVec3 const& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    // As in TVec3, an index outside the range is not caught and falls through to the last
    // component, w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};

inline TVec2::TVec2(TVec3 const& v) : x(v.x), y(v.y) {}
inline TVec3::TVec3(TVec4 const& v) : x(v.x), y(v.y), z(v.z) {}

// 2-D affine transform: rows 0 and 1 the linear part, row 2 the translation.
struct TMat3 {
    TVec3 m[3];
    // A new matrix is the identity, not zero, so it can be transformed at once; a function that
    // fills one must set every element it means to change.
    TMat3() { Identity(); }
    TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
          float m22);
    // Selects a row, so m[2][0] is the x translation. The index goes straight to the array and
    // must be 0 to 2.
    TVec3& operator[](int i) { return m[i]; }
    TVec3 const& operator[](int i) const { return m[i]; }
    void Identity();
    void Rotate(float angle);
    void Scale(float sx, float sy);
    void Scale(float s) { Scale(s, s); }
};
// With row vectors the left operand acts first: v * (a * b) equals (v * a) * b, apart from
// rounding.
TMat3 operator*(TMat3 const& a, TMat3 const& b);
TMat3 Multiply2x2(TMat3 const& a, TMat3 const& b);
TVec2 operator*(TVec2 v, TMat3 const& m);
TVec3 operator*(TVec3 v, TMat3 const& m);

// 3-D transform: row 3 holds the translation.
struct TMat4 {
    TVec4 m[4];
    TMat4() { Identity(); }
    TMat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
          float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    TVec4& operator[](int i) { return m[i]; }
    TVec4 const& operator[](int i) const { return m[i]; }
    void Identity();
    void Scale(float sx, float sy, float sz);
    void RotateAxis(TVec3 axis, float angle);
    void RotateY(float angle);
    void OffsetPerspective(float nearZ, float farZ, float fov, float aspect, TVec2 offset);
};
// The same order holds as for TMat3, so Scale and RotateAxis, which multiply on the right, act
// after whatever the matrix already does.
TMat4 operator*(TMat4 const& a, TMat4 const& b);
TVec3 operator*(TVec3 v, TMat4 const& m);
TVec4 operator*(TVec4 v, TMat4 const& m);

struct TPoint {
    int32_t x = 0, y = 0;
    TPoint() = default;
    TPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    bool operator==(TPoint const& o) const { return x == o.x && y == o.y; }
};

struct TRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    TRect() = default;
    TRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // Negative when the edges are inverted, as Intersect can leave them, so test IsEmpty before
    // using it as a size.
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // The exclusive far edges mean neighbours share no point: x = 10 lies in 10..20 but not in
    // 0..10. A rectangle that IsEmpty contains no point.
    bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Moves opposite edges by the same amount, so the size is unchanged.
    void Offset(int32_t dx, int32_t dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void Union(TRect const& a, TRect const& b);
    void Intersect(TRect const& a, TRect const& b);
    bool operator==(TRect const& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The rectangle form the renderer's clipping and filling calls take.
struct TURect : TRect {
    using TRect::TRect;
    TURect() = default;
    // Implicit on purpose of use: a plain TRect can be passed wherever a TURect is taken.
    TURect(TRect const& r) : TRect(r) {}
    void Check() const {}
};

// Channels run from 0 to 1 but are not limited here; the clamp comes with conversion to TColor32.
// The default is black with alpha 0, not opaque.
struct TColor {
    float r = 0, g = 0, b = 0, a = 0;
    TColor() = default;
    TColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// 0xAARRGGBB; in little-endian memory blue, green, red, alpha.
struct TColor32 {
    uint32_t word = 0;
    TColor32() = default;
    // Together with the conversion operator below this lets a packed word and a colour stand for
    // each other without casts.
    TColor32(uint32_t w) : word(w) {}
    // Arguments go red first although alpha is highest in the word: (255, 0, 0, 128) packs to
    // 0x80FF0000. Widening before the shift keeps an alpha of 128 or more from being shifted into
    // the sign bit of an int.
    TColor32(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
        : word(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b) {}
    // Explicit because it loses precision: each channel is clamped and cut to 8 bits.
    explicit TColor32(TColor const& c);
    unsigned char Alpha() const { return word >> 24; }
    unsigned char Red() const { return (word >> 16) & 0xff; }
    unsigned char Green() const { return (word >> 8) & 0xff; }
    unsigned char Blue() const { return word & 0xff; }
    // The old alpha is masked out first, as OR alone could only add bits to it: 0x80FF0000 with
    // alpha 0x40 becomes 0x40FF0000.
    void SetAlpha(unsigned char a) { word = (word & 0x00ffffffu) | (uint32_t(a) << 24); }
    operator uint32_t() const { return word; }
};
