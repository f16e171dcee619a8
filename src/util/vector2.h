// tVector2: the game's two-component vector (positions, targets, hot spots and speeds on the
// 800x600 screen, walk meshes and paths).
#pragma once

#include <cmath>

template <typename T>
struct tVector2 {
    T x = 0;
    T y = 0;

    constexpr tVector2() = default;
    constexpr tVector2(T x_, T y_) : x(x_), y(y_) {}

    constexpr tVector2 operator+(tVector2 const& o) const { return {x + o.x, y + o.y}; }
    constexpr tVector2 operator-(tVector2 const& o) const { return {x - o.x, y - o.y}; }
    constexpr tVector2 operator*(tVector2 const& o) const { return {x * o.x, y * o.y}; }
    constexpr tVector2 operator/(tVector2 const& o) const { return {x / o.x, y / o.y}; }
    constexpr tVector2 operator*(T s) const { return {x * s, y * s}; }
    constexpr tVector2 operator/(T d) const { return {x / d, y / d}; }
    constexpr tVector2 operator-() const { return {-x, -y}; }
    tVector2& operator+=(tVector2 const& o) { x += o.x; y += o.y; return *this; }
    tVector2& operator-=(tVector2 const& o) { x -= o.x; y -= o.y; return *this; }
    tVector2& operator*=(T s) { x *= s; y *= s; return *this; }
    tVector2& operator/=(T d) { x /= d; y /= d; return *this; }
    constexpr bool operator==(tVector2 const& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(tVector2 const& o) const { return !(*this == o); }

    T LengthSquared() const { return x * x + y * y; }
    T Length() const { return static_cast<T>(std::sqrt(LengthSquared())); }

    // Unit length; a zero vector stays as it is.
    void Normalize() {
        T length = Length();
        if (length == 0) return;
        x /= length;
        y /= length;
    }

    // Scaled down to length max when at least that long; shorter and zero vectors stay.
    void NormalizeMaxSpeed(T max) {
        T length = Length();
        if (length == 0 || length < max) return;
        x = x * max / length;
        y = y * max / length;
    }

    static T Distance(tVector2 const& a, tVector2 const& b) { return (b - a).Length(); }

    // Rotates in place by angle radians (positive turns x towards y).
    void RotateZ(T angle) {
        T s = std::sin(angle);
        T c = std::cos(angle);
        T nx = c * x - s * y;
        T ny = x * s + y * c;
        x = nx;
        y = ny;
    }
};

template <typename T>
constexpr tVector2<T> lerp(tVector2<T> const& a, tVector2<T> const& b, T t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

inline constexpr tVector2<float> V2_Origin(0.0f, 0.0f);
inline constexpr tVector2<float> V2_Unit(1.0f, 1.0f);
