// Vector, matrix, rectangle and colour operations.
#include "foundation/vecmath.h"

#include <algorithm>
#include <cmath>

float TVec3::Length() const { return std::sqrt(DotProduct(*this, *this)); }

TMat3::TMat3(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
             float m21, float m22) {
    m[0] = TVec3(m00, m01, m02);
    m[1] = TVec3(m10, m11, m12);
    m[2] = TVec3(m20, m21, m22);
}

void TMat3::Identity() {
    m[0] = TVec3(1, 0, 0);
    m[1] = TVec3(0, 1, 0);
    m[2] = TVec3(0, 0, 1);
}

TMat3 operator*(TMat3 const& a, TMat3 const& b) {
    // The product is built in a local, so a caller may assign it over either operand, as the TMat4
    // transforms do with *this.
    TMat3 c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

// Only the linear parts are multiplied; a's translation row is carried over and b's is ignored.
// Rotate and Scale therefore leave the position alone: with a translation of (5, 7), Scale(2, 2)
// sends the point (1, 0) to (7, 7), where the full product would give (12, 14).
TMat3 Multiply2x2(TMat3 const& a, TMat3 const& b) {
    TMat3 c;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
        c[i][2] = 0;
    }
    c[2] = a[2];
    return c;
}

// The angle is in radians and turns x towards y: on an identity matrix a quarter turn sends (1, 0)
// to (0, 1). The turn applies after the linear part already there.
void TMat3::Rotate(float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    *this = Multiply2x2(*this, TMat3(c, s, 0, -s, c, 0, 0, 0, 1));
}

void TMat3::Scale(float sx, float sy) { *this = Multiply2x2(*this, TMat3(sx, 0, 0, 0, sy, 0, 0, 0, 1)); }

TVec2 operator*(TVec2 v, TMat3 const& m) {
    // The vector counts as having a third component of 1, so row 2 is added whole; the third
    // column is never read.
    return TVec2(v.x * m[0][0] + v.y * m[1][0] + m[2][0], v.x * m[0][1] + v.y * m[1][1] + m[2][1]);
}

TVec3 operator*(TVec3 v, TMat3 const& m) {
    TVec3 r;
    // Here z weights the translation row: 1 moves the vector as a point, 0 leaves it a pure
    // direction.
    for (int j = 0; j < 3; ++j) r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j];
    return r;
}

TMat4::TMat4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
    m[0] = TVec4(m00, m01, m02, m03);
    m[1] = TVec4(m10, m11, m12, m13);
    m[2] = TVec4(m20, m21, m22, m23);
    m[3] = TVec4(m30, m31, m32, m33);
}

void TMat4::Identity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

TMat4 operator*(TMat4 const& a, TMat4 const& b) {
    TMat4 c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
    return c;
}

// Unlike TMat3::Scale this is the full product, so the translation already in row 3 is scaled too:
// (1, 2, 3) becomes (2, 4, 6) under a scale of 2.
void TMat4::Scale(float sx, float sy, float sz) {
    *this = *this * TMat4(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
}

// The axis must have unit length, since it is not normalised here; any other length distorts as
// well as turns. A quarter turn about (0, 1, 0) sends (1, 0, 0) to (0, 0, -1).
void TMat4::RotateAxis(TVec3 axis, float angle) {
    float s = std::sin(angle), c = std::cos(angle), t = 1 - c;
    float x = axis.x, y = axis.y, z = axis.z;
    TMat4 r(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0,
            t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0,
            t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0,
            0, 0, 0, 1);
    *this = *this * r;
}

void TMat4::RotateY(float angle) { RotateAxis(TVec3(0, 1, 0), angle); }

// Replaces the matrix instead of multiplying into it. The 1 ending row 2 copies z into w, so after
// division by w depth runs from 0 at nearZ to 1 at farZ. The two distances must differ, and aspect
// and the sine of fov / 2 must not be zero.
void TMat4::OffsetPerspective(float nearZ, float farZ, float fov, float aspect, TVec2 offset) {
    float f = std::cos(fov / 2) / std::sin(fov / 2);
    // An offset of 0.5 becomes 1 and -0.5 becomes -1, growing without limit towards magnitude 1,
    // where the divisor would be zero and a fixed value is used. Being in row 2 it is multiplied
    // by z, which the division by w cancels, so the shift is the same at every depth.
    auto shift = [](float o) { return std::fabs(o) == 1.0f ? -10000.0f : o / (1 - std::fabs(o)); };
    float depth = farZ / (farZ - nearZ);
    *this = TMat4(f / aspect, 0, 0, 0,
                  0, f, 0, 0,
                  shift(offset.x), shift(offset.y), depth, 1,
                  0, 0, -nearZ * farZ / (farZ - nearZ), 0);
}

// Takes w as 1 and drops the resulting w without dividing by it; a projected point needs the TVec4
// form.
TVec3 operator*(TVec3 v, TMat4 const& m) {
    TVec3 r;
    for (int j = 0; j < 3; ++j) r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + m[3][j];
    return r;
}

TVec4 operator*(TVec4 v, TMat4 const& m) {
    TVec4 r;
    for (int j = 0; j < 4; ++j) r[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j];
    return r;
}

// Empty operands get no special treatment: a default rectangle joined with (10, 10, 20, 20) gives
// (0, 0, 20, 20).
void TRect::Union(TRect const& a, TRect const& b) {
    *this = TRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}

// Rectangles that do not meet give inverted edges, which IsEmpty reports: x ranges 0..10 and
// 20..30 yield left 20 and right 10.
void TRect::Intersect(TRect const& a, TRect const& b) {
    *this = TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

namespace {
// A channel outside 0..1 is clamped so it never spills into its neighbour.
uint32_t channelByte(float v) {
    float scaled = v * 255.0f;
    // Written as a negated test so that NaN, which fails every comparison, also gives 0 and never
    // reaches the cast.
    if (!(scaled > 0)) return 0;
    if (scaled >= 255.0f) return 255;
    // The fraction is cut off, not rounded: 0.5 scales to 127.5 and gives 127.
    return static_cast<uint32_t>(scaled);
}
}  // namespace

TColor32::TColor32(TColor const& c)
    : word(channelByte(c.a) << 24 | channelByte(c.r) << 16 | channelByte(c.g) << 8 | channelByte(c.b)) {}
