// Projection of the figures' volumes for one facing.
#include "puppet.h"

#include <cmath>

namespace art {

P3 Pitch(P3 v, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {v.x, v.y * c - v.z * s, v.z * c + v.y * s};
}

// With a at 90 degrees, forward (0, 0, 1) becomes the figure's right (1, 0, 0); y is untouched.
P3 Yaw(P3 v, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, v.z * c - v.x * s};
}

View::View(double degrees, double tilt) : mCos(std::cos(Rad(degrees))), mSin(std::sin(Rad(degrees))), mTilt(tilt) {}

// The figure's right is the viewer's left when it faces the viewer, its forward the viewer's
// right when it faces east.
P3 View::World(P3 l) const { return {-mCos * l.x + mSin * l.z, l.y, mSin * l.x + mCos * l.z}; }

V2 View::Screen(P3 l) const {
    P3 w = World(l);
    // Picture y grows downwards, so height is negated. There is no perspective: at a tilt of 0.2 a
    // point 10 nearer the viewer only lands 2 lower.
    return {w.x, -w.y + mTilt * w.z};
}

P3 Head::Direction(double polarDeg, double azimuthDeg) const {
    double p = Rad(polarDeg), a = Rad(azimuthDeg);
    P3 d{std::sin(p) * std::sin(a), std::cos(p), std::sin(p) * std::cos(a)};
    // The nod comes first, about the head's own side axis; in the other order a turned head would
    // nod about the figure's x axis. The head's pitch and yaw are radians, unlike the two
    // arguments.
    return Yaw(Pitch(d, pitch), yaw);
}

void Puppet::AddHull(double depth, std::vector<P3> const& pts, Paint const& paint) {
    std::vector<V2> screen;
    for (P3 p : pts) screen.push_back(mView.Screen(p));
    mPicture.Blob(depth, screen, paint);
}

void Puppet::Sphere(double bias, P3 c, double r, Paint const& paint) {
    V2 s = mView.Screen(c);
    std::vector<V2> pts;
    // The radius is applied after projection, so the outline stays a true circle whatever the
    // facing or tilt.
    for (int i = 0; i < 24; ++i) pts.push_back({s.x + r * std::cos(i * kPi / 12), s.y + r * std::sin(i * kPi / 12)});
    mPicture.Blob(bias + mView.Near(c), pts, paint);
}

void Puppet::Ellipsoid(double bias, P3 c, P3 h, Paint const& paint, double pitch, double yaw) {
    std::vector<P3> pts;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j < 16; ++j) {
            double p = i * kPi / 8, a = j * kPi / 8;
            // The half-axes scale the unit direction before it is turned, so they belong to the
            // ellipsoid's own axes.
            P3 d{h.x * std::sin(p) * std::cos(a), h.y * std::cos(p), h.z * std::sin(p) * std::sin(a)};
            pts.push_back(c + Yaw(Pitch(d, pitch), yaw));
        }
    AddHull(bias + mView.Near(c), pts, paint);
}

void Puppet::Limb(double bias, P3 a, double ra, P3 b, double rb, Paint const& paint) {
    V2 sa = mView.Screen(a), sb = mView.Screen(b);
    std::vector<V2> pts;
    for (int i = 0; i < 20; ++i) {
        double t = i * kPi / 10;
        pts.push_back({sa.x + ra * std::cos(t), sa.y + ra * std::sin(t)});
        pts.push_back({sb.x + rb * std::cos(t), sb.y + rb * std::sin(t)});
    }
    // The depth is that of the limb's middle: ends at nearness 0 and 10 give bias + 5.
    mPicture.Blob(bias + (mView.Near(a) + mView.Near(b)) / 2, pts, paint);
}

void Puppet::Rings(double bias, std::vector<Ring> const& rings, Paint const& paint) {
    std::vector<P3> pts;
    double near = 0;
    for (Ring const& r : rings) {
        for (int i = 0; i < 24; ++i) {
            double t = i * kPi / 12;
            pts.push_back(r.c + P3{r.rx * std::cos(t), 0, r.rz * std::sin(t)});
        }
        near += mView.Near(r.c);
    }
    // The mean needs at least one ring, as it divides by their number.
    AddHull(bias + near / double(rings.size()), pts, paint);
}

// Unlike the other volumes, depth is used as given, with no nearness added; RegionNear can supply
// that part.
void Puppet::HeadRegion(double depth, Head const& h, double lift, double az0, double az1,
                        std::function<double(double)> const& polarLimit, Paint const& paint, double polarFrom) {
    std::vector<P3> pts;
    // Thirteen azimuths, both ends included; the 1e-9 keeps rounding from dropping the last. az1
    // must exceed az0, since a zero step would never end.
    for (double az = az0; az <= az1 + 1e-9; az += (az1 - az0) / 12) {
        double limit = polarLimit(az);
        // A limit below polarFrom adds no points at that azimuth, but one equal to it gives a zero
        // step that never ends.
        for (double p = polarFrom; p <= limit + 1e-9; p += (limit - polarFrom) / 6) pts.push_back(h.Surface(p, az, lift));
    }
    AddHull(depth, pts, paint);
}

// Averages a grid of 9 azimuths by 5 polar angles, measured from the head's centre, so the result
// lies between -r and r and is positive when the region mostly faces the viewer. Needs az1 above
// az0 and a positive polarLimit.
double Puppet::RegionNear(Head const& h, double az0, double az1, double polarLimit) const {
    double sum = 0;
    int n = 0;
    for (double az = az0; az <= az1 + 1e-9; az += (az1 - az0) / 8)
        for (double p = 0; p <= polarLimit + 1e-9; p += polarLimit / 4, ++n) sum += mView.Near(h.Surface(p, az) - h.centre);
    return sum / n;
}

}  // namespace art
