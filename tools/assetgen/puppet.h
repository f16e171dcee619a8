// A figure seen from one facing: points in the figure's own space (x to its right, y up from
// the floor, z forward) projected onto the picture, and the rounded volumes its parts are
// made of (spheres, tapered limbs, rings, regions of a head's surface), each drawn as the
// smooth hull of its projected outline with a depth taken from how near the viewer it is.
#pragma once

#include <functional>
#include <vector>

#include "svgsheet.h"

namespace art {

constexpr double kPi = 3.14159265358979323846;
inline double Rad(double degrees) { return degrees * kPi / 180; }

struct P3 {
    double x, y, z;
};
inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Turning a vector about the x axis: positive angles tip its top forward (a nod, a lean).
P3 Pitch(P3 v, double angle);
// Turning about the y axis: positive angles turn forward towards the figure's right.
P3 Yaw(P3 v, double angle);

// The facings, as angles from facing the viewer (S) turning to the viewer's right: S 0, SE 45,
// E 90, NE 135, N 180 degrees.
class View {
public:
    explicit View(double degrees, double tilt = 0.2);
    P3 World(P3 local) const;
    V2 Screen(P3 local) const;
    double Near(P3 local) const { return World(local).z; }  // larger is nearer the viewer
    // How much a direction of the figure's space points at the viewer (1 straight at, -1 away).
    double Facing(P3 direction) const { return World(direction).z; }

private:
    double mCos, mSin, mTilt;
};

// A head: its centre and turn in the figure's space; directions on it are given by the angle
// from its crown (polar) and the angle round from its front towards its right (azimuth).
struct Head {
    P3 centre;
    double r;
    double yaw = 0, pitch = 0;
    P3 Direction(double polarDeg, double azimuthDeg) const;
    P3 Surface(double polarDeg, double azimuthDeg, double lift = 1.0) const {
        return centre + Direction(polarDeg, azimuthDeg) * (r * lift);
    }
};

class Puppet {
public:
    Puppet(View const& view, Picture& picture) : mView(view), mPicture(picture) {}
    View const& GetView() const { return mView; }
    Picture& Pic() { return mPicture; }

    void Sphere(double bias, P3 c, double r, Paint const& paint);
    // An ellipsoid with half-axes along the figure's x, y and z, turned by pitch then yaw.
    void Ellipsoid(double bias, P3 c, P3 halfAxes, Paint const& paint, double pitch = 0, double yaw = 0);
    // A limb: the hull of a sphere at each end.
    void Limb(double bias, P3 a, double ra, P3 b, double rb, Paint const& paint);
    // A body section: the hull of horizontal rings (centre, half-width x, half-depth z).
    struct Ring {
        P3 c;
        double rx, rz;
    };
    void Rings(double bias, std::vector<Ring> const& rings, Paint const& paint);
    // A region of a head's surface, lifted off it a little: the hull of the surface points
    // whose polar angle lies below limit(azimuth), for azimuths from az0 to az1 degrees.
    void HeadRegion(double depth, Head const& h, double lift, double az0, double az1,
                    std::function<double(double)> const& polarLimit, Paint const& paint, double polarFrom = 0);
    // The mean nearness of a head region's points, for layering it against the head.
    double RegionNear(Head const& h, double az0, double az1, double polarLimit) const;

private:
    void AddHull(double depth, std::vector<P3> const& pts, Paint const& paint);
    View const& mView;
    Picture& mPicture;
};

}  // namespace art
