// tVector2: the game's two-component vector (positions, hot spots, speeds).
#pragma once

template <class T>
struct tVector2 {
    T x{};
    T y{};

    tVector2() = default;
    tVector2(T xValue, T yValue) : x(xValue), y(yValue) {}
    bool operator==(tVector2 const&) const = default;
};
