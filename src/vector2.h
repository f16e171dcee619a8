// tVector2: the game's two-component vector (positions, targets, hot spots and speeds on the
// 800x600 screen).
#pragma once

#include <cmath>

template <typename T>
struct tVector2 {
    T x = 0;
    T y = 0;

    tVector2() = default;
    tVector2(T x_, T y_) : x(x_), y(y_) {}

    tVector2 operator+(tVector2 const& o) const { return tVector2(x + o.x, y + o.y); }
    tVector2 operator-(tVector2 const& o) const { return tVector2(x - o.x, y - o.y); }
    tVector2 operator*(T s) const { return tVector2(x * s, y * s); }
    tVector2& operator+=(tVector2 const& o) { x += o.x; y += o.y; return *this; }
    tVector2& operator-=(tVector2 const& o) { x -= o.x; y -= o.y; return *this; }
    tVector2& operator*=(T s) { x *= s; y *= s; return *this; }
    bool operator==(tVector2 const& o) const { return x == o.x && y == o.y; }
    bool operator!=(tVector2 const& o) const { return !(*this == o); }

    T Length() const { return static_cast<T>(std::sqrt(x * x + y * y)); }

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
};
