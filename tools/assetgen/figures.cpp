// The characters' figures: a build (sizes, clothes, hair) per character, a pose per frame, and
// the sheet with its animation script.
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "puppet.h"
#include "svgsheet.h"

namespace art {

namespace {

// Selects the branch in Person::HairPieces. There is no default branch there, so a style without a
// case of its own draws no hair.
enum class Hair { Bun, Bald, MobCap, FlatCap };

// The measures and colours of one character. The defaults are a complete figure, and the functions
// of the cast change only what differs. In the figure's space y is the height above the floor, z
// points where the figure faces and positive x is its right side.
struct Build {
    // Sizes in pixels, standing: ankle height, leg segments, hip half-width, foot length.
    double ankle = 4, thigh = 30, shin = 29, hipX = 5.5, foot = 12;
    double legR = 5.5;
    // Waist and shoulder heights are counted from the hip, the neck from the shoulder. By default
    // the hip is at 4 + 30 + 29 = 63, the waist at 80, the shoulders at 104 and the centre of the
    // head near 121.
    double waistAbove = 17, shoulderAbove = 41, neck = 6, headR = 13;
    double waistRx = 9, waistRz = 6.5, chestRx = 11.5, chestRz = 7.5, shoulderRx = 12.5;
    double hipRx = 10.5;
    double upperArm = 21, foreArm = 19, armR = 4;
    double lean = 0;  // forward stoop of the upper body, radians
    bool skirt = true;
    // Unlike the waist and the shoulders, the hem is measured from the floor, so a change of leg
    // length does not move it. These three values have no effect without a skirt.
    double hemY = 36, hemRx = 19, hemRz = 15;
    bool longSleeves = true;
    Hair hair = Hair::Bun;
    bool beard = false, ears = false, apron = false, belt = false, satchel = false, bigEyes = true;
    bool frontTrim = false;  // a band of lighter cloth down the front of a robe
    Rgb skin{240, 196, 160}, hairColour{92, 52, 30}, top{224, 48, 140}, skirtColour{224, 48, 140};
    Rgb legs{70, 50, 60}, shoes{80, 46, 30}, sleeves{224, 48, 140}, apronColour{248, 244, 232};
    Rgb beltColour{110, 70, 40}, hat{250, 248, 240}, lips{170, 60, 70};
    // The walk: thigh swing and frame time, so the planted foot keeps pace with the walk speed.
    double stride = 17, walkMs = 140, armSwing = 16;
};

// One frame's pose. Index 0 of the pairs is the figure's right side, 1 its left.
struct Pose {
    // Angles are in radians. A positive thigh or arm angle swings the limb forward; the knee angle
    // then turns the shin back from the thigh, and the elbow angle turns the forearm further
    // forward.
    double thigh[2] = {0, 0}, knee[2] = {Rad(4), Rad(4)};
    double arm[2] = {Rad(-3), Rad(-3)}, elbow[2] = {Rad(12), Rad(12)};
    double armOut[2] = {Rad(7), Rad(7)};
    // shift moves the upper body sideways and the hips half as far. lean is added to the build's
    // own stoop.
    double shift = 0, lean = 0;
    double headYaw = 0, headPitch = 0;
    int mouth = 0;  // 0 shut, 1 half open, 2 open
    bool eyesShut = false;
    double hemSwing = 0;
};

constexpr Rgb kEye{34, 24, 28};
constexpr Rgb kMouth{110, 30, 40};

// Turns off shading only. The outline keeps its default, so callers that want a bare spot switch
// it off themselves.
Paint Flat(Rgb c) {
    Paint p{c};
    p.shaded = false;
    return p;
}

// Draws one person in one pose from one facing into the picture, the feet on (0, 0).
class Person {
public:
    Person(Build const& b, Pose const& p, View const& v, Picture& pic) : mB(b), mP(p), mView(v), mPuppet(v, pic) {}
    void Draw();

private:
    P3 Upper(P3 p) const;  // a point of the upper body: leaned and shifted
    void Legs();
    void Body();
    void Arms();
    void HeadAndFace();
    void HairPieces(Head const& h, double depth);
    void HairPiece(Head const& h, double depth, double near, double lift, double az0, double az1,
                   std::function<double(double)> const& limit, Paint const& paint, double polarFrom = 0);
    void Face(Head const& h, double depth);

    // Build, pose and view are kept as references and must outlive the Person.
    Build const& mB;
    Pose const& mP;
    View const& mView;
    Puppet mPuppet;
    double mLift = 0;  // raises the body so the lower foot stands on the floor
    // Legs() works out these joints together with mLift and mHipY, and the other parts read them,
    // so Legs() has to come first.
    P3 mKnee[2], mAnkle[2];
    double mHipY = 0;
};

P3 Person::Upper(P3 p) const {
    // The upper body tilts about a point 30 percent of the way from hip to waist, 5.1 above the
    // hip by default, so the waist moves a little and the head a lot.
    P3 waist{0, mHipY + mB.waistAbove * 0.3, 0};
    P3 r = Pitch(p - waist, mB.lean + mP.lean);
    return waist + r + P3{mP.shift, 0, 0};
}

void Person::Legs() {
    // The hip height with both legs straight, the starting point for the first pass over the legs.
    mHipY = mB.ankle + mB.thigh + mB.shin;
    double low = 1e9;
    for (int s = 0; s < 2; ++s) {
        double side = s == 0 ? 1 : -1;
        P3 hip{side * mB.hipX + mP.shift * 0.5, mHipY, 0};
        // t is the angle of the thigh from straight down and k that of the shin, which is turned
        // back by the knee. Angle 0 points the limb down and a positive one forward.
        double t = mP.thigh[s], k = t - mP.knee[s];
        mKnee[s] = hip + P3{0, -std::cos(t), std::sin(t)} * mB.thigh;
        mAnkle[s] = mKnee[s] + P3{0, -std::cos(k), std::sin(k)} * mB.shin;
        low = std::min(low, mAnkle[s].y);
    }
    // A bent or swung leg reaches less far down than a straight one, so this value is zero or
    // negative and the body sinks until the lower ankle is at its standing height. With the
    // default knees bent by 4 degrees it is about -0.07.
    mLift = mB.ankle - low;
    mHipY += mLift;
    // The second pass shifts the joints by that amount before drawing. It cannot be merged with
    // the first, since the shift is known only after both ankles have been compared.
    for (int s = 0; s < 2; ++s) {
        double side = s == 0 ? 1 : -1;
        P3 hip{side * mB.hipX + mP.shift * 0.5, mHipY, 0};
        mKnee[s].y += mLift;
        mAnkle[s].y += mLift;
        Paint leg{mB.legs};
        if (!mB.skirt) {
            // Short trousers: the thigh in the cloth, to just above the knee.
            mPuppet.Limb(-40, hip, mB.legR * 0.95, mKnee[s], mB.legR * 0.75, leg);
            P3 hem = hip + (mKnee[s] - hip) * 0.8;
            // The cloth is drawn a little in front of the thigh and with larger radii, so it
            // covers the leg down to four fifths of the thigh.
            mPuppet.Limb(-39.9, hip, mB.legR * 1.35, hem, mB.legR * 1.2, Paint{mB.skirtColour});
        } else {
            mPuppet.Limb(-40, hip, mB.legR, mKnee[s], mB.legR * 0.78, leg);
        }
        mPuppet.Limb(-40, mKnee[s], mB.legR * 0.78, mAnkle[s] + P3{0, 1, 0}, mB.legR * 0.6, leg);
        // The shoe lies along the foot, its toe lifted while the leg swings through.
        double toe = std::max(0.0, mP.knee[s] - Rad(10)) * 0.5;
        // The toe angle is half of what the knee bends beyond 10 degrees. At the walk's strongest
        // bend of 54 degrees that is 22 degrees, while a nearly straight standing leg keeps the
        // shoe flat.
        mPuppet.Ellipsoid(-39.5, mAnkle[s] + P3{0, -1.2, mB.foot * 0.3}, {3.9, 3.0, mB.foot * 0.55}, Paint{mB.shoes},
                          -toe);
    }
}

void Person::Body() {
    // Both heights start from mHipY after Legs() has adjusted it, so the body rises and sinks with
    // the steps.
    double waistY = mHipY + mB.waistAbove, shoulderY = mHipY + mB.shoulderAbove;
    // The seat of the trousers joins the leaning waist to the hips. It lies behind the torso at
    // depth 0 and in front of the legs at -40.
    if (!mB.skirt) {
        mPuppet.Rings(-20, {{Upper({0, waistY, 0}), mB.waistRx, mB.waistRz}, {{mP.shift * 0.5, mHipY - 3, 0}, mB.hipRx, 7.5}},
                      Paint{mB.skirtColour});
    }
    // Three rings from waist to shoulder, each passed through Upper(), so the torso leans as one
    // piece.
    mPuppet.Rings(0, {{Upper({0, waistY, 0}), mB.waistRx, mB.waistRz}, {Upper({0, shoulderY - 7, 0}), mB.chestRx, mB.chestRz},
                      {Upper({0, shoulderY, 0}), mB.shoulderRx, 6.5}},
                  Paint{mB.top});
    if (mB.skirt) {
        // The hem follows the knees a little, so the dress swings with the walk.
        double swing = (mKnee[0].z + mKnee[1].z) * 0.25 + mP.hemSwing;
        // The hem follows only 60 percent of the body's sinking, so it moves less than the waist.
        double hemY = mB.hemY + mLift * 0.6;
        // The top ring leans with the body, while the middle and the hem hang from the hips. The
        // waist is half a unit wider than the torso's, which keeps the skirt outside it.
        mPuppet.Rings(0.05, {{Upper({0, waistY, 0}), mB.waistRx + 0.5, mB.waistRz + 0.5},
                             {{mP.shift * 0.6, (waistY + hemY) / 2, swing * 0.5}, mB.hemRx * 0.8, mB.hemRz * 0.8},
                             {{mP.shift * 0.4, hemY, swing}, mB.hemRx, mB.hemRz}},
                      Paint{mB.skirtColour});
        // The limit is below zero so that the apron still shows when the figure is seen from the
        // side. It needs the skirt, whose swing and hem it follows.
        if (mB.apron && mView.Facing({0, 0, 1}) > -0.35) {
            // An apron over the front of the skirt, wider at the bottom, and its bib.
            std::vector<V2> left, right;
            double front = mB.waistRz + 0.8;
            // t goes from about 0 at the waist towards 1 at the hem. The half-width grows with it
            // from 8 towards 16, and the depth follows the widening skirt. The loop stops 5 above
            // the hem.
            for (double y = waistY - 1; y >= hemY + 5; y -= 3) {
                double t = (waistY - y) / (waistY - hemY);
                double rz = front + (mB.hemRz - front) * t, w = 8 + 8 * t, x = mP.shift * (0.5 - 0.1 * t);
                left.push_back(mView.Screen({x - w, y, rz * 0.92 + swing * t}));
                right.push_back(mView.Screen({x + w, y, rz * 0.92 + swing * t}));
            }
            // The left edge runs down and the right edge is added in reverse, running up again, so
            // the outline closes without crossing itself.
            left.insert(left.end(), right.rbegin(), right.rend());
            mPuppet.Pic().Polygon(0.3 + mView.Near({0, waistY, front}), left, Paint{mB.apronColour});
            double chest = waistY + 13;
            std::vector<V2> bib = {mView.Screen(Upper({-6, waistY, mB.waistRz + 0.6})), mView.Screen(Upper({-5, chest, mB.chestRz + 0.4})),
                                   mView.Screen(Upper({5, chest, mB.chestRz + 0.4})), mView.Screen(Upper({6, waistY, mB.waistRz + 0.6}))};
            // A hundredth more depth than the skirt part puts the bib in front where the two meet
            // at the waist.
            mPuppet.Pic().Polygon(0.31 + mView.Near({0, waistY, front}), bib, Paint{mB.apronColour});
        }
    }
    if (mB.frontTrim && mView.Facing({0, 0, 1}) > 0.05) {
        // The same swing and hem as for the skirt above. If one formula is changed, the other has
        // to follow, or the band leaves the cloth.
        double swing = (mKnee[0].z + mKnee[1].z) * 0.25 + mP.hemSwing, hemY = mB.hemY + mLift * 0.6;
        std::vector<V2> band;
        for (double y = shoulderY - 4; y >= hemY + 1; y -= 4) {
            // Above the waist the band follows the chest and leans with it; below, it follows the
            // skirt, which does not lean, from the waist's depth out to the hem's.
            bool upper = y > waistY;
            double t = upper ? 0 : (waistY - y) / (waistY - hemY);
            double z = upper ? mB.chestRz - (shoulderY - y) * 0.05 : mB.waistRz + (mB.hemRz - mB.waistRz) * t;
            P3 p{mP.shift * 0.5, y, z + swing * t + 0.4};
            band.push_back(mView.Screen(upper ? Upper(p) : p));
        }
        mPuppet.Pic().Line(0.35 + mView.Near({0, waistY, mB.waistRz}), band, Scale(mB.top, 1.35), 3.4);
    }
    // The belt is a ring 3 high, 1.2 wider than the waist, so it stands out from both torso and
    // skirt.
    if (mB.belt)
        mPuppet.Rings(0.4, {{Upper({0, waistY - 1.5, 0}), mB.waistRx + 1.2, mB.waistRz + 1.2},
                            {Upper({0, waistY + 1.5, 0}), mB.waistRx + 1.2, mB.waistRz + 1.2}},
                      Paint{mB.beltColour});
    if (mB.satchel) {
        // Negative x puts the bag on the figure's left, just outside the hip and leaning with the
        // upper body.
        P3 bag = Upper({-mB.hipRx - 2.5, waistY - 9, 1});
        mPuppet.Ellipsoid(0.5, bag, {3, 6.5, 6}, Paint{{150, 100, 56}});
    }
}

void Person::Arms() {
    double shoulderY = mHipY + mB.shoulderAbove - 3.5;
    for (int s = 0; s < 2; ++s) {
        double side = s == 0 ? 1 : -1;
        P3 shoulder = Upper({side * (mB.shoulderRx - 2.5), shoulderY, 0});
        // Part of the build's stoop is added to the arm's swing, so the arms of a bent figure hang
        // forward.
        double a = mP.arm[s] + mB.lean * 0.6, out = mP.armOut[s];
        // A direction of length 1: out spreads the arm sideways and a swings what is left forward
        // or back, so the upper arm keeps its length in each pose. The sign of side mirrors the
        // spread for the other arm.
        P3 upper{side * std::sin(out), -std::cos(a) * std::cos(out), std::sin(a) * std::cos(out)};
        P3 elbow = shoulder + upper * mB.upperArm;
        double f = a + mP.elbow[s];
        P3 fore{side * std::sin(out) * 0.5, -std::cos(f), std::sin(f)};
        P3 hand = elbow + fore * mB.foreArm;
        // The depth starts at the shoulder and takes up 30 percent of how much nearer the hand is,
        // so an arm reaching towards the viewer comes in front of the body and one reaching away
        // goes back.
        double near = mView.Near(shoulder) + 0.5 + 0.3 * (mView.Near(hand) - mView.Near(shoulder));
        double bias = near - mView.Near(shoulder);
        // The arm is drawn as one piece with the depth of its shoulder end.
        Paint sleeve{mB.sleeves};
        mPuppet.Limb(bias, shoulder, mB.armR, elbow, mB.armR * 0.85, sleeve);
        Paint forearm{mB.longSleeves ? mB.sleeves : mB.skin};
        // Takes off the forearm's own mean nearness and puts that of the shoulder in its place,
        // plus a hundredth, so the forearm stays just in front of the upper arm whichever way it
        // points.
        mPuppet.Limb(bias + mView.Near(shoulder) - (mView.Near(elbow) + mView.Near(hand)) / 2 + 0.01, elbow, mB.armR * 0.85,
                     hand, mB.armR * 0.7, forearm);
        mPuppet.Sphere(near + 0.02 - mView.Near(hand), hand + fore * 1.5, mB.armR * 0.95, Paint{mB.skin});
    }
}

void Person::HeadAndFace() {
    double shoulderY = mHipY + mB.shoulderAbove;
    P3 neckBase = Upper({0, shoulderY - 2, 0});
    P3 neckTop = Upper({0, shoulderY + mB.neck, 0.8});
    // The centre sits 0.82 of a radius above the neck, so the skull overlaps the top of the neck.
    // The head takes on half of the build's stoop on top of its own pitch.
    Head h{Upper({0, shoulderY + mB.neck + mB.headR * 0.82, 1.2}), mB.headR, mP.headYaw, mP.headPitch + mB.lean * 0.5};
    // The added 20 puts the head in front of the body. Neck, ears, face and hair are placed
    // relative to this value.
    double headDepth = 20 + mView.Near(h.centre);
    // The mean nearness of the neck's ends is taken off, so the neck ends up half a unit behind
    // the head whatever the view.
    mPuppet.Limb(headDepth - 0.5 - (mView.Near(neckBase) + mView.Near(neckTop)) / 2, neckBase, 4.2, neckTop, 4.0,
                 Paint{mB.skin});
    if (mB.ears)
        for (double az : {95.0, -95.0}) {
            P3 ear = h.Surface(100, az, 0.97);
            // The ears sit just behind the sides at 95 degrees. The limit below zero keeps one
            // visible a little after it has turned away, because it sticks out from the head.
            if (mView.Facing(h.Direction(100, az)) > -0.2)
                mPuppet.Pic().Ellipse(headDepth + 0.1 + mView.Facing(h.Direction(100, az)) * 0.01, mView.Screen(ear), 2.6,
                                      3.6, Paint{mB.skin});
        }
    mPuppet.Sphere(headDepth - mView.Near(h.centre), h.centre, h.r, Paint{mB.skin});
    Face(h, headDepth + 0.2);
    HairPieces(h, headDepth);
}

void Person::Face(Head const& h, double depth) {
    Picture& pic = mPuppet.Pic();
    // Tells how far a spot on the head is turned to the viewer. The first angle counts down from
    // the top of the head, the second sideways from the middle of the face.
    auto facing = [&](double p, double a) { return mView.Facing(h.Direction(p, a)); };
    // Cheeks, then eyes and brows, nose and mouth; each only on the side turned to the viewer.
    for (double az : {38.0, -38.0}) {
        double f = facing(108, az);
        // The width shrinks with f as the cheek turns to the side, while the height stays, so the
        // spot narrows towards the edge of the face.
        if (f > 0.2) {
            Paint blush = Flat({236, 130, 130});
            blush.outline = false;
            blush.opacity = 0.45;
            pic.Ellipse(depth, mView.Screen(h.Surface(108, az)), 2.6 * f, 1.8, blush);
        }
    }
    for (double az : {24.0, -24.0}) {
        double f = facing(96, az);
        if (f <= 0.12) continue;
        V2 e = mView.Screen(h.Surface(96, az));
        // The floor of 0.35 keeps an eye near the edge of the face from shrinking to a hairline
        // before it is left out altogether.
        double w = std::max(0.35, f);
        if (mP.eyesShut) {
            // A shut eye is a short line whose middle hangs lower than its ends.
            pic.Line(depth + 0.01, {{e.x - 1.8 * w, e.y - 0.2}, {e.x, e.y + 0.6}, {e.x + 1.8 * w, e.y - 0.2}}, kEye, 1.1);
        } else {
            Paint eye = Flat(kEye);
            eye.outline = false;
            double rx = mB.bigEyes ? 1.5 : 1.2, ry = mB.bigEyes ? 2.1 : 1.5;
            pic.Ellipse(depth + 0.01, e, rx * w, ry, eye);
            Paint glint = Flat({255, 255, 255});
            glint.outline = false;
            pic.Circle(depth + 0.02, {e.x + 0.4 * w, e.y - 0.7}, 0.55, glint);
        }
        // The brow runs 9 degrees to either side of the eye and 12 to 13 degrees above it. It is
        // placed on the head and not on the screen, so it foreshortens with the view.
        V2 b0 = mView.Screen(h.Surface(84, az - 9)), b1 = mView.Screen(h.Surface(83, az + 9));
        Rgb brow = mB.beard ? Rgb{236, 236, 230} : Scale(mB.hairColour, 0.8);
        pic.Line(depth + 0.01, {b0, b1}, brow, mB.beard ? 2.0 : 1.1);
    }
    // The nose: a bump drawn behind the face, so only its tip stands out of the profile, and a
    // small shadow line under it when seen from the front.
    double fn = facing(104, 0);
    if (fn > -0.1) {
        Paint nose{mB.skin};
        nose.shaded = false;
        nose.stroke = 0.9;
        // Face() receives the head's depth plus 0.2, so taking off 0.21 puts the nose a hundredth
        // behind the skull. From the front the skull covers it, and in profile the tip shows.
        pic.Circle(depth - 0.21, mView.Screen(h.Surface(103, 0, 0.98)), mB.headR * 0.16, nose);
        if (fn > 0.45) {
            V2 n = mView.Screen(h.Surface(106, 0));
            pic.Line(depth + 0.03, {{n.x - 0.9, n.y}, {n.x + 0.9, n.y}}, Scale(mB.skin, 0.72), 0.9);
        }
    }
    double fm = facing(120, 0);
    // A bearded figure gets its mouth further down, drawn in front of the beard, which would cover
    // this one.
    if (fm > 0.1 && !mB.beard) {
        V2 m = mView.Screen(h.Surface(120, 0));
        double w = std::max(0.4, fm);
        if (mP.mouth == 0) {
            pic.Line(depth + 0.02, {{m.x - 2.3 * w, m.y - 0.4}, {m.x, m.y + 0.5}, {m.x + 2.3 * w, m.y - 0.4}}, mB.lips, 1.1);
        } else {
            Paint mouth = Flat(kMouth);
            mouth.stroke = 0.7;
            // The half-width follows the view, and the height grows from 1.1 half open to 2.0
            // open.
            pic.Ellipse(depth + 0.02, {m.x, m.y + 0.3}, 2.2 * w, mP.mouth == 1 ? 1.1 : 2.0, mouth);
        }
    }
    if (mB.beard) {
        // A beard hangs from the jaw; the mouth shows as a dark gap in it when it talks.
        double d = depth + mView.Facing(h.Direction(130, 0)) * 4 + 0.5;
        std::vector<V2> pts;
        // Eleven columns across the jaw. Each starts at 121 degrees in the middle and about 127 at
        // the sides, so the upper edge of the beard drops towards the ears.
        for (double az = -70; az <= 70; az += 14)
            for (double p = 121 + std::abs(az) * 0.08; p <= 156; p += 7) pts.push_back(mView.Screen(h.Surface(p, az, 1.05)));
        P3 chin = h.Surface(150, 0, 1.1);
        // Three points below the chin draw the beard out to a tip that hangs from the head's
        // position, not along its surface.
        pts.push_back(mView.Screen(chin + P3{0, -10, 1.5}));
        pts.push_back(mView.Screen(chin + P3{2.5, -8, 1}));
        pts.push_back(mView.Screen(chin + P3{-2.5, -8, 1}));
        pic.Blob(d, pts, Paint{{238, 238, 232}});
        if (fm > 0.1) {
            V2 m = mView.Screen(h.Surface(121, 0, 1.06));
            double w = std::max(0.4, fm);
            Paint mouth = Flat(kMouth);
            mouth.outline = false;
            // Even a shut mouth leaves a thin gap of 0.6, and the moustache is drawn a hundredth
            // in front of it.
            pic.Ellipse(d + 0.01, m, 2.3 * w, mP.mouth == 0 ? 0.6 : mP.mouth == 1 ? 1.1 : 1.8, mouth);
            // The moustache over it.
            pic.Line(d + 0.02, {mView.Screen(h.Surface(114, -30, 1.07)), mView.Screen(h.Surface(112, 0, 1.09)),
                                mView.Screen(h.Surface(114, 30, 1.07))},
                     {250, 250, 246}, 2.6);
        }
    }
}

// A piece of hair in front of the face is drawn again without its outline over all the pieces,
// so the hair reads as one mass with an outline only round it.
void Person::HairPiece(Head const& h, double depth, double near, double lift, double az0, double az1,
                       std::function<double(double)> const& limit, Paint const& paint, double polarFrom) {
    mPuppet.HeadRegion(depth + near, h, lift, az0, az1, limit, paint, polarFrom);
    // A piece behind the face gets no second drawing; otherwise the fill at depth + 16 would paint
    // it over the face.
    if (near < 0) return;
    Paint fill = paint;
    fill.outline = false;
    // The fill is 1.5 percent smaller than the outlined piece, so it hides the seams between
    // pieces but leaves the outer outline showing.
    mPuppet.HeadRegion(depth + 16, h, lift * 0.985, az0, az1, limit, fill, polarFrom);
}

void Person::HairPieces(Head const& h, double depth) {
    // Gives the nearness of a region of hair, so pieces on the viewer's side come before the head
    // and those beyond it fall behind.
    auto around = [&](double az0, double az1, double limit) { return mPuppet.RegionNear(h, az0, az1, limit); };
    Paint hair{mB.hairColour};
    switch (mB.hair) {
    case Hair::Bun: {
        // The crown down to a line over the brow, the sides over the ears, the back down to the
        // nape, and a bun at the back of the head.
        HairPiece(h, depth, 0.3, 1.07, -180, 180, [](double) { return 60.0; }, hair);
        for (double a0 : {58.0, -122.0})
            HairPiece(h, depth, around(a0, a0 + 64, 96) + 0.2, 1.07, a0, a0 + 64, [](double) { return 96.0; }, hair);
        // The lower edge drops towards the nape: 112 + 26 = 138 degrees at the very back, and
        // about 117 at the ends, 100 degrees from the front.
        HairPiece(h, depth, around(100, 260, 112) + 0.2, 1.06, 100, 260,
                  [](double az) { return 112 + 26 * std::max(0.0, -std::cos(Rad(az))); }, hair);
        // The bun goes over the hair's one-piece fill when it is on the viewer's side.
        P3 bun = h.Surface(58, 180, 1.1);
        double bunNear = mView.Near(bun - h.centre);
        // On the viewer's side the bun goes to 16.5, just over the hair's fill at 16. On the far
        // side it keeps its own nearness, so the head hides all but what stands out. The bun's
        // nearness is taken off because the depth is already worked out.
        mPuppet.Sphere((bunNear > 0 ? depth + 16.5 : depth + bunNear + 0.25) - mView.Near(bun), bun, h.r * 0.5, hair);
        break;
    }
    case Hair::Bald: {
        // A crown of white hair round the sides and the back, the top bare.
        Paint white{{226, 226, 222}};
        // The band is cut into three parts so that each can lie before or behind the head by
        // itself. It starts 76 degrees from the top, which leaves the scalp bare, and reaches down
        // to 128 at the back.
        for (auto [a0, a1] : {std::pair{102.0, 150.0}, std::pair{150.0, 210.0}, std::pair{210.0, 258.0}})
            HairPiece(h, depth, around(a0, a1, 108) + 0.2, 1.07, a0, a1,
                      [](double az) { return 110 + 18 * std::max(0.0, -std::cos(Rad(az))); }, white, 76);
        break;
    }
    case Hair::MobCap: {
        // Hair showing under a round cap with a frilled rim.
        HairPiece(h, depth, around(50, 310, 100) + 0.2, 1.06, 50, 310,
                  [](double az) { return 100 + 36 * std::max(0.0, -std::cos(Rad(az))); }, hair);
        Paint cap{mB.hat};
        // The cap lies at 17.4, over the hair's fill at 16, and stands further off the head, 1.16
        // against 1.06, so no hair comes through it.
        mPuppet.HeadRegion(depth + 17.4, h, 1.16, -180, 180, [](double) { return 62.0; }, cap);
        // The puffed top is centred slightly behind the crown and a little behind the lower part
        // of the cap, so the rim stays whole in front of it.
        mPuppet.Ellipsoid(depth + 17.35 - mView.Near(h.Surface(-8, 0, 1.05)), h.Surface(-8, 0, 1.05), {h.r * 1.1, h.r * 0.5, h.r * 1.1},
                          cap, h.pitch, h.yaw);
        break;
    }
    case Hair::FlatCap: {
        // The lower edge goes from about 92 degrees beside the face to 90 + 15 + 24 = 129 at the
        // nape, so the hair is short at the temples and longer behind.
        HairPiece(h, depth, around(40, 320, 100) + 0.2, 1.06, 40, 320,
                  [](double az) { return 90 + 15 * (1 - std::cos(Rad(az))) / 2 + 24 * std::max(0.0, -std::cos(Rad(az))); },
                  hair);
        Paint cap{mB.hat};
        mPuppet.HeadRegion(depth + 17.4, h, 1.1, -180, 180, [](double) { return 64.0; }, cap);
        // The peak over the brow.
        P3 peak = h.Surface(68, 0, 1.18);
        double near = mView.Near(peak) - mView.Near(h.centre);
        // When the peak points to the viewer it goes over the cap at 17.4; otherwise it takes its
        // place behind the head by its own nearness. It is tilted 10 degrees from the head's
        // pitch.
        mPuppet.Ellipsoid((near >= 0 ? depth + 17.5 : depth + near) - mView.Near(peak), peak, {h.r * 0.7, 1.6, h.r * 0.45}, cap,
                          h.pitch - Rad(10), h.yaw);
        break;
    }
    }
}

// Legs() must run first, since it sets the hip height, the lift and the knees that the other three
// use.
void Person::Draw() {
    Legs();
    Body();
    Arms();
    HeadAndFace();
}

// --- poses ---

// A walk cycle at phase t (0..1): the legs swing in opposition, the knee of the swinging leg
// bends most as it passes, the arms swing against the legs.
Pose Walking(Build const& b, double t) {
    Pose p;
    for (int s = 0; s < 2; ++s) {
        // The two sides are half a cycle apart, so one thigh is as far forward as the other is
        // back.
        double ph = 2 * kPi * (t + s * 0.5);
        p.thigh[s] = Rad(b.stride) * std::sin(ph);
        // Positive while the thigh moves forward, which is when the foot is off the ground; a
        // planted leg gives 0.
        double swing = std::max(0.0, std::cos(ph));
        // The knee bends from 6 up to 54 degrees, and the power keeps the strong bend short. At t
        // = 0 the right leg is just passing with 54, while the left one stands with 6.
        p.knee[s] = Rad(6) + Rad(48) * std::pow(swing, 1.6);
        // The minus sign swings each arm against the leg of its own side. The elbow bends more
        // while the arm is in front.
        p.arm[s] = -Rad(b.armSwing) * std::sin(ph) - Rad(2);
        p.elbow[s] = Rad(14) + Rad(12) * std::max(0.0, -std::sin(ph));
    }
    p.headPitch = Rad(3);
    return p;
}

struct Facing {
    char const* name;
    // Read only for facings that are drawn; the mirrored ones carry a 0 here that is not used.
    double degrees;
    char const* mirrorOf;  // the facing drawn mirrored; empty when drawn
};
// South must stay first: FigureStandingCell relies on the sheet beginning with it. The mirrored
// facings follow the ones they copy.
constexpr Facing kFacings[] = {{"S", 0, ""},     {"SE", 45, ""},    {"E", 90, ""},   {"NE", 135, ""},
                               {"N", 180, ""},   {"SW", 0, "SE"},   {"W", 0, "E"},   {"NW", 0, "NE"}};

// The frames of one facing, in the order the scripts below count them.
struct Still {
    std::string name;
    // Takes the build because the walk depends on the character's own stride and arm swing; the
    // other poses ignore it.
    std::function<Pose(Build const&)> pose;
};

std::vector<Still> PersonStills() {
    // The scripts find frames by these names, so a renamed still has to be renamed in FacingScript
    // too. "stand" must stay first for FigureStandingCell. With the walk there are 15 stills, or
    // 120 frames over eight facings.
    std::vector<Still> stills = {
        {"stand", [](Build const&) { return Pose{}; }},
        {"blink", [](Build const&) { Pose p; p.eyesShut = true; return p; }},
        {"looka", [](Build const&) { Pose p; p.headYaw = Rad(38); p.headPitch = Rad(-4); return p; }},
        {"lookb", [](Build const&) { Pose p; p.headYaw = Rad(-38); p.headPitch = Rad(-4); return p; }},
        {"shift", [](Build const&) {
             Pose p;
             // The weight goes to the figure's right while the left knee bends. The right leg then
             // reaches lower, so Legs() sets the height by it and the left foot comes off the
             // floor a little.
             p.shift = 2.2;
             p.thigh[1] = Rad(9);
             p.knee[1] = Rad(20);
             p.headPitch = Rad(4);
             p.arm[0] = Rad(-6);
             p.hemSwing = 1.5;
             return p;
         }},
        {"talka", [](Build const&) {
             Pose p;
             p.mouth = 2;
             p.headPitch = Rad(-3);
             // Only the right arm is raised in talking. This frame lifts it higher than "talkb",
             // so alternating the two gives a small gesture.
             p.arm[0] = Rad(18);
             p.elbow[0] = Rad(50);
             return p;
         }},
        {"talkb", [](Build const&) {
             Pose p;
             p.mouth = 1;
             p.headPitch = Rad(2);
             p.arm[0] = Rad(12);
             p.elbow[0] = Rad(44);
             return p;
         }},
    };
    for (int i = 0; i < 8; ++i) {
        std::string name = "walk" + std::to_string(i + 1);
        // The eight phases are 0 to 7/8. Phase 1 would equal phase 0 and hold the same picture
        // twice when the cycle repeats.
        stills.push_back({name, [i](Build const& b) { return Walking(b, i / 8.0); }});
    }
    return stills;
}

// The animation scripts: standing holds still and now and then blinks, looks about or shifts
// its weight; talking moves the mouth (and a hand); walking runs the cycle at a pace the walk
// speed setting scales. Frame numbers count from 1.
// The description's reader spaces out "==", so the scripts compare with ">" only.
std::string ScriptLibrary(double walkMs) {
    // The functions take a table f of frame numbers and use it by position. Idle expects stand,
    // blink, the two looks and the shift; talk expects stand, the two talking frames and blink.
    // The frame time is divided by walkspeed, or by 1 when that is not set.
    return "\nfunction FigureIdle(f)\n"
           "    while true do\n"
           "        delay(random(1500, 3600)); frames{f[1]}\n"
           "        local pick = random(0, 8)\n"
           "        if pick > 5 then delay(120); frames{f[2]}\n"
           "        elseif pick > 4 then delay(110); frames{f[2], f[1], f[2]}\n"
           "        elseif pick > 3 then delay(random(700, 1100)); frames{f[3], f[1], f[4]}; delay(120); frames{f[1], f[2]}\n"
           "        elseif pick > 2 then delay(random(900, 1700)); frames{f[5]}; delay(120); frames{f[2]}\n"
           "        elseif pick > 1 then delay(random(800, 1400)); frames{f[4]}\n"
           "        else delay(120); frames{f[2]} end\n"
           "    end\n"
           "end\n"
           "function FigureFidget(f)\n"
           "    delay(700); frames{f[3], f[1], f[4]}; delay(900); frames{f[5]}; delay(120); frames{f[2]}\n"
           "    FigureIdle(f)\n"
           "end\n"
           "function FigureTalk(f)\n"
           "    while true do\n"
           "        delay(random(100, 150)); frames{f[2], f[3], f[2], f[1], f[3]}\n"
           "        if random(0, 5) > 3 then delay(150); frames{f[1], f[4]} end\n"
           "    end\n"
           "end\n"
           "function FigureWalk(f)\n"
           "    delay(" +
           Num(walkMs) +
           " / (walkspeed or 1))\n"
           "    while true do frames(f) end\n"
           "end\n";
}

std::string FacingScript(Sheet const& sheet, std::string const& dir, std::string const& suffix) {
    // Looks the number up by name in the sheet, so the frames must be added before the scripts are
    // written.
    auto n = [&](char const* still) { return std::to_string(sheet.Number(std::string(still) + dir)); };
    std::string walk;
    for (int i = 1; i <= 8; ++i) walk += (i > 1 ? ", " : "") + n(("walk" + std::to_string(i)).c_str());
    // The order has to match what FigureIdle and FigureFidget read as f[1] to f[5].
    std::string idle = "{" + n("stand") + ", " + n("blink") + ", " + n("looka") + ", " + n("lookb") + ", " + n("shift") + "}";
    // The frames come from the facing dir, while the function names end in suffix. With "S" and an
    // empty suffix this gives the plain DoStand, DoIdle, DoTalk and DoWalk, which show the figure
    // facing south.
    return "function DoStand" + suffix + "() FigureIdle" + idle + " end\n" + "function DoIdle" + suffix + "() FigureFidget" +
           idle + " end\n" + "function DoTalk" + suffix + "() FigureTalk{" + n("stand") + ", " +
           n("talka") + ", " + n("talkb") + ", " + n("blink") + "} end\n" + "function DoWalk" + suffix + "() FigureWalk{" +
           walk + "} end\n";
}

// --- the cast ---

Build Wren() {
    // Leg lengths, body widths and walk stay at the defaults, so a change to Build's defaults
    // shows in this figure first.
    Build b;
    b.satchel = true;
    b.belt = true;
    b.beltColour = {122, 78, 44};
    b.hairColour = {104, 58, 30};
    b.legs = {74, 52, 70};
    b.shoes = {96, 56, 34};
    b.sleeves = {232, 224, 206};  // a cream blouse under the dress
    b.top = {224, 48, 140};
    b.headR = 13.8;
    return b;
}

// A stooped figure in a long robe, bald and bearded. The shorter stride and the longer frame time
// belong together: changing one alone lets the feet slide.
Build Keeper() {
    Build b;
    b.ankle = 4;
    b.thigh = 31;
    b.shin = 30;
    b.waistAbove = 19;
    b.shoulderAbove = 44;
    b.headR = 13.5;
    b.lean = Rad(9);
    b.hair = Hair::Bald;
    b.beard = true;
    b.ears = true;
    b.frontTrim = true;
    b.bigEyes = false;
    b.belt = true;
    b.beltColour = {96, 64, 40};
    // With the hem 9 above the floor the skirt serves as a robe that leaves little more than the
    // shoes to be seen.
    b.hemY = 9;
    b.hemRx = 17;
    b.hemRz = 14;
    b.waistRx = 11;
    b.waistRz = 8;
    b.chestRx = 13;
    b.shoulderRx = 13.5;
    // Top, skirt and sleeves share one colour, so the separately drawn parts read as a single
    // garment. The trim down the front is derived from the top's colour.
    b.top = b.skirtColour = b.sleeves = {30, 140, 140};
    b.skin = {236, 190, 160};
    b.shoes = {70, 44, 30};
    b.legs = {60, 60, 66};
    b.stride = 13;
    b.walkMs = 170;
    b.armSwing = 9;
    return b;
}

// Broad and short-legged, with waist and hem well over the defaults. The apron is drawn as part of
// the skirt, so this build has to keep skirt at its default of true.
Build Nell() {
    Build b;
    b.thigh = 28;
    b.shin = 27;
    b.hipX = 6;
    b.waistAbove = 16;
    b.shoulderAbove = 40;
    b.headR = 13;
    b.waistRx = 14.5;
    b.waistRz = 11;
    b.chestRx = 15.5;
    b.chestRz = 10.5;
    b.shoulderRx = 14.5;
    b.hemY = 12;
    b.hemRx = 25;
    b.hemRz = 19;
    b.apron = true;
    b.hair = Hair::MobCap;
    b.hairColour = {176, 84, 40};
    b.top = b.skirtColour = {70, 104, 170};
    b.sleeves = {70, 104, 170};
    // The forearms take the skin colour, so the sleeves end at the elbow.
    b.longSleeves = false;
    b.armR = 4.6;
    b.skin = {244, 194, 164};
    b.shoes = {60, 40, 30};
    b.bigEyes = false;
    b.stride = 14;
    b.walkMs = 150;
    b.armSwing = 12;
    return b;
}

// A child's proportions: the hip is at 3 + 21 + 20 = 44 instead of 63, while the head is nearly as
// large as a grown figure's.
Build Tobin() {
    Build b;
    b.ankle = 3;
    b.thigh = 21;
    b.shin = 20;
    b.hipX = 4.5;
    b.legR = 4.3;
    b.foot = 10;
    b.waistAbove = 12;
    b.shoulderAbove = 31;
    b.neck = 4;
    b.headR = 12.5;
    b.waistRx = 8;
    b.waistRz = 6;
    b.chestRx = 9;
    b.chestRz = 6.5;
    b.shoulderRx = 10;
    b.hipRx = 8.5;
    b.upperArm = 15;
    b.foreArm = 14;
    b.armR = 3.4;
    // Switches Legs() and Body() to short trousers, so the hem values are not used here and
    // skirtColour becomes the colour of the trousers.
    b.skirt = false;
    b.ears = true;
    b.hair = Hair::FlatCap;
    b.hat = {84, 120, 60};
    b.hairColour = {196, 140, 60};
    b.top = {236, 206, 110};
    b.sleeves = {236, 206, 110};
    b.longSleeves = false;
    b.skirtColour = {128, 86, 52};  // short trousers
    b.legs = {240, 196, 160};       // bare knees
    b.shoes = {70, 46, 32};
    b.belt = true;
    b.beltColour = {86, 56, 36};
    // A wide swing at a short frame time: small legs need quicker steps to keep up.
    b.stride = 20;
    b.walkMs = 120;
    b.armSwing = 22;
    return b;
}

// --- the raven ---

struct BirdPose {
    double lift = 0;          // hop height
    double crouch = 0;        // 0 standing .. 1 legs folded
    double headYaw = 0, headDown = 0;  // headDown 0 upright .. 1 beak on the ground
    double beak = 0;          // beak opening, degrees
    bool eyesShut = false;
    double wings = -1;        // -1 folded; 0..1 the flap of spread wings
    double bodyPitch = 0;
};

void DrawRaven(BirdPose const& p, View const& v, Picture& pic) {
    pic.SetScale(1.45);  // drawn at the size of a small bird, shown at a raven's
    Puppet pup(v, pic);
    Rgb body{44, 44, 58}, wing{30, 32, 48}, beakColour{118, 116, 124}, legColour{54, 52, 58};
    // Folding takes up to 45 percent off the legs, from 10 down to 5.5, and the body sinks by as
    // much.
    double legLen = 10 * (1 - 0.45 * p.crouch);
    double y0 = p.lift + legLen;
    P3 centre{0, y0 + 6, 0};
    // At rest the body is tilted back by 24 degrees with the chest up. A head fully down adds 30,
    // which brings it to 6 degrees forward.
    double pitch = -Rad(24) + p.bodyPitch + Rad(30) * p.headDown;
    // Legs and toes, tucked up in the air.
    for (double side : {1.0, -1.0}) {
        P3 hip{side * 2.6, y0 + 1, 1};
        // Once the bird is more than 2 off the ground the feet trail behind the hips instead of
        // standing in front of them.
        P3 foot{side * 2.6, p.lift, p.lift > 2 ? -1.5 : 1.5};
        pic.Line(v.Near(hip) - 30, {v.Screen(hip), v.Screen({side * 2.4, p.lift + legLen * 0.5, -0.5}), v.Screen(foot)},
                 legColour, 1.6);
        pic.Line(v.Near(foot) - 29.9, {v.Screen(foot + P3{0, 0, -2.5}), v.Screen(foot), v.Screen(foot + P3{-1.5, 0, 3.5})},
                 legColour, 1.3);
        pic.Line(v.Near(foot) - 29.9, {v.Screen(foot), v.Screen(foot + P3{1.5, 0, 3.5})}, legColour, 1.3);
    }
    // Tail, body, folded or spread wings.
    P3 tail = centre + Pitch(P3{0, 0, -13}, pitch);
    // The tail uses the body's tilt plus 8 degrees and lies slightly behind the body, so the join
    // is covered.
    pup.Ellipsoid(-0.1 - 0.0, tail, {4.2, 1.4, 7.5}, Paint{wing}, pitch + Rad(8));
    pup.Ellipsoid(0, centre, {6.3, 7, 11}, Paint{body}, pitch);
    if (p.wings < 0) {
        for (double side : {1.0, -1.0}) {
            P3 w = centre + Pitch(P3{side * 5.2, 1.5, -3}, pitch);
            // The offset brings the wing on the viewer's side forward and sends the other one
            // behind the body. Seen from the front or from behind, both get the same 0.3.
            pup.Ellipsoid(side * v.Facing({1, 0, 0}) * 2 + 0.3, w, {2.2, 5.4, 10}, Paint{wing}, pitch + Rad(6));
        }
    } else {
        // One beat is a full sine: 0 is level, 0.25 fully up, 0.5 level again and 0.75 fully down.
        double flap = std::sin(p.wings * 2 * kPi);
        for (double side : {1.0, -1.0}) {
            P3 root = centre + P3{side * 4, 2, 0};
            std::vector<V2> pts;
            // Five steps from shoulder to tip, each giving a point on the front and one on the
            // rear edge. The small excess in the limit makes sure that the tip at t = 1 is
            // included.
            for (double t = 0; t <= 1.0001; t += 0.25) {
                // The rise grows with t, so the wing turns about its root and the tip moves by up
                // to 16 either way.
                double span = 7 + 20 * t, up = flap * 16 * t;
                P3 lead = root + P3{side * span, up + 2 * t, 6 - 4 * t};
                P3 trail = root + P3{side * span * 0.92, up - 2 - 3 * t, -7 - 5 * t};
                pts.push_back(v.Screen(lead));
                pts.push_back(v.Screen(trail));
            }
            pic.Blob(v.Near(root + P3{side * 12, 0, 0}) * 0.5 + 0.3, pts, Paint{wing});
        }
    }
    // Head with eyes and beak; pecking brings it down and forward.
    P3 neck = centre + Pitch(P3{0, 5, 7}, pitch);
    P3 headUp{0, y0 + 17, 7}, headLow{0, p.lift + 11, 14};
    // Slides the head between the upright place and the one near the ground, so a value of 0.5
    // gives the halfway frame of a peck. The head's pitch goes along, up to 70 degrees.
    P3 hc = headUp + (headLow - headUp) * p.headDown;
    Head h{hc, 5.6, p.headYaw, Rad(70) * p.headDown};
    double hd = 10 + v.Near(hc);
    // Joins the body to the head wherever the head is, one unit behind it in depth, so pecking
    // leaves no gap.
    pup.Limb(hd - 1 - (v.Near(neck) + v.Near(hc)) / 2, neck, 4.5, hc, 4.5, Paint{body});
    pup.Sphere(hd - v.Near(hc), hc, h.r, Paint{body});
    for (double az : {62.0, -62.0}) {
        double f = v.Facing(h.Direction(78, az));
        // The eyes sit well to the sides, so in a side view only one passes this test.
        if (f <= 0.05) continue;
        V2 e = v.Screen(h.Surface(78, az));
        if (p.eyesShut) {
            pic.Line(hd + 0.1, {{e.x - 1.3, e.y}, {e.x + 1.3, e.y}}, {20, 20, 24}, 1);
        } else {
            Paint white = Flat({236, 232, 214});
            white.stroke = 0.6;
            pic.Circle(hd + 0.1, e, 1.5, white);
            Paint pupil = Flat({12, 12, 14});
            pupil.outline = false;
            // The pupil moves sideways by up to 0.3 with the view, in opposite directions for the
            // two eyes.
            pic.Circle(hd + 0.11, {e.x + 0.3 * (az > 0 ? -1 : 1) * v.Facing({1, 0, 0}), e.y}, 0.8, pupil);
        }
    }
    for (int jaw = 0; jaw < 2; ++jaw) {
        // Each jaw turns by half of the opening: a beak of 34 degrees moves the upper one up 17
        // and the lower one down 17.
        double open = (jaw == 0 ? -0.5 : 0.5) * p.beak;
        // A copy of the head is turned, so the jaw hinges about the centre of the head and h
        // itself stays as it was.
        Head bh = h;
        bh.pitch += Rad(open);
        std::vector<V2> pts;
        for (double az : {-28.0, 28.0})
            for (double pol : {jaw == 0 ? 82.0 : 96.0, jaw == 0 ? 96.0 : 110.0}) pts.push_back(v.Screen(bh.Surface(pol, az, 0.8)));
        // The tip lies 8.5 beyond the head's surface. The root points of both jaws meet at 96
        // degrees, so a shut beak has no gap there.
        P3 tip = bh.centre + bh.Direction(jaw == 0 ? 98 : 100, 0) * (h.r + 8.5);
        pts.push_back(v.Screen(tip));
        double near = v.Facing(bh.Direction(95, 0));
        // The beak lies in front of the head when it points to the viewer and behind it when it
        // points away, so the head covers it from the back.
        pic.Blob(hd + 0.2 + near * 0.5, pts, Paint{beakColour});
    }
}

std::vector<SourceFile> RavenSources(std::string const& folder, std::string& problems) {
    struct BirdStill {
        std::string name;
        BirdPose pose;
    };
    // Starts from the standing pose and lets the caller change single fields. It runs at once and
    // returns the finished pose, so the captured loop counters below are not used later.
    auto pose = [](auto edit) {
        BirdPose p;
        edit(p);
        return p;
    };
    std::vector<BirdStill> stills = {
        {"stand", BirdPose{}},
        {"blink", pose([](BirdPose& p) { p.eyesShut = true; })},
        {"looka", pose([](BirdPose& p) { p.headYaw = Rad(50); })},
        {"lookb", pose([](BirdPose& p) { p.headYaw = Rad(-50); })},
        {"pecka", pose([](BirdPose& p) { p.headDown = 0.5; p.crouch = 0.2; })},
        {"peckb", pose([](BirdPose& p) { p.headDown = 1; p.crouch = 0.3; })},
        {"talka", pose([](BirdPose& p) { p.beak = 34; p.bodyPitch = -Rad(10); })},
        {"talkb", pose([](BirdPose& p) { p.beak = 16; p.bodyPitch = -Rad(4); })},
    };
    double hop[6][2] = {{0, 0.55}, {4, 0.2}, {9, 0.5}, {10, 0.6}, {5, 0.3}, {0, 0.7}};  // height, crouch
    for (int i = 0; i < 6; ++i)
        stills.push_back({"walk" + std::to_string(i + 1), pose([&](BirdPose& p) {
                              // The six frames are one hop: a crouch on the ground, a rise to 10
                              // and a deep crouch of 0.7 on landing. The two highest frames also
                              // tip the body 6 degrees forward.
                              p.lift = hop[i][0];
                              p.crouch = hop[i][1];
                              p.bodyPitch = Rad(6) * (i == 2 || i == 3);
                          })});
    // The numbers are the cell's width and height, the reference point within it and the columns
    // of the sheet, in the order PersonSources passes them.
    Sheet sheet("raven", 96, 96, 48, 82, 10);
    for (Facing const& f : kFacings)
        for (BirdStill const& s : stills) {
            SheetFrame frame;
            frame.name = s.name + f.name;
            // A mirrored frame carries only the name of its source and an empty picture, so
            // changing a drawn facing changes its mirror image too.
            if (*f.mirrorOf) frame.mirrorOf = s.name + f.mirrorOf;
            else DrawRaven(s.pose, View(f.degrees), frame.picture);
            sheet.Add(std::move(frame));
        }
    // Flying east (and mirrored west): four wing beats, lifted off the ground.
    for (int i = 0; i < 4; ++i) {
        SheetFrame frame;
        frame.name = "fly" + std::to_string(i + 1) + "E";
        DrawRaven(pose([&](BirdPose& p) {
                      p.lift = 14;
                      p.crouch = 1;
                      // The phases 0, 1/4, 1/2 and 3/4 show the wings level, up, level and down.
                      p.wings = i / 4.0;
                      p.bodyPitch = Rad(20);
                  }),
                  View(90), frame.picture);
        sheet.Add(std::move(frame));
        sheet.Add({"fly" + std::to_string(i + 1) + "W", {}, "fly" + std::to_string(i + 1) + "E"});
    }
    // As in FacingScript, frame numbers are looked up by name, which requires the sheet to be
    // complete by now.
    auto n = [&](std::string const& name) { return std::to_string(sheet.Number(name)); };
    // The general library is reused for talking and walking, and the bird gets its own idling. In
    // the last branch of BirdIdle pick is at most 1, so f[3 + pick] is one of the two looks.
    std::string script = ScriptLibrary(90) +
                         "function BirdIdle(f)\n"
                         "    while true do\n"
                         "        delay(random(900, 2600)); frames{f[1]}\n"
                         "        local pick = random(0, 6)\n"
                         "        if pick > 4 then delay(110); frames{f[2]}\n"
                         "        elseif pick > 2 then delay(90); frames{f[5], f[6]}; delay(160); frames{f[5], f[6], f[5]}\n"
                         "        elseif pick > 1 then delay(random(500, 900)); frames{f[3], f[1], f[4]}\n"
                         "        else delay(random(400, 800)); frames{f[3 + pick]} end\n"
                         "    end\n"
                         "end\n"
                         "function BirdPeck(f)\n"
                         "    delay(90); frames{f[5], f[6]}; delay(160); frames{f[5], f[6], f[5], f[6], f[5]}\n"
                         "    BirdIdle(f)\n"
                         "end\n";
    for (Facing const& f : kFacings) {
        std::string d = f.name;
        std::string walk;
        for (int i = 1; i <= 6; ++i) walk += (i > 1 ? ", " : "") + n("walk" + std::to_string(i) + d);
        // BirdIdle and BirdPeck read this table by position: stand, blink, the two looks, then the
        // two pecking frames as f[5] and f[6].
        std::string idle = "{" + n("stand" + d) + ", " + n("blink" + d) + ", " + n("looka" + d) + ", " + n("lookb" + d) + ", " +
                           n("pecka" + d) + ", " + n("peckb" + d) + "}";
        std::string stand = "function DoStand" + d + "() BirdIdle" + idle + " end\n" + "function DoIdle" + d + "() BirdPeck" +
                            idle + " end\n";
        script += stand + "function DoTalk" + d + "() FigureTalk{" + n("stand" + d) + ", " + n("talka" + d) + ", " +
                  n("talkb" + d) + ", " + n("blink" + d) + "} end\n" + "function DoWalk" + d + "() FigureWalk{" + walk +
                  "} end\n";
        // The names without a facing forward to the southern ones.
        if (d == "S")
            script += "function DoStand() DoStandS() end\nfunction DoTalk() DoTalkS() end\nfunction DoWalk() DoWalkS() end\n"
                      "function DoIdle() DoIdleS() end\n";
    }
    // Flying exists in two directions only, unlike the other actions, and DoFly without a
    // direction means east.
    for (char const* d : {"E", "W"}) {
        std::string fly;
        for (int i = 1; i <= 4; ++i) fly += (i > 1 ? ", " : "") + n("fly" + std::to_string(i) + d);
        script += std::string("function DoFly") + d + "() delay(70); while true do frames{" + fly + "} end end\n";
    }
    script += "function DoFly() DoFlyE() end\n";
    // Appends to the caller's text, so the reports of several figures can be gathered in one
    // string.
    problems += sheet.Overflows();
    return {{folder + "/raven.svg", sheet.Svg()}, {folder + "/raven.xml", sheet.Xml(script)}};
}

struct CastMember {
    char const* id;
    // A function and not a Build, so the table can be a constant and the build is made only when
    // its sheet is drawn.
    Build (*build)();
    int cellW, cellH, regX, regY, columns;
};

std::vector<SourceFile> PersonSources(std::string const& folder, CastMember const& who, std::string& problems) {
    Build b = who.build();
    Sheet sheet(who.id, who.cellW, who.cellH, who.regX, who.regY, who.columns);
    std::vector<Still> stills = PersonStills();
    for (Facing const& f : kFacings) {
        for (Still const& s : stills) {
            SheetFrame frame;
            frame.name = std::string(s.name) + f.name;
            if (*f.mirrorOf) {
                frame.mirrorOf = std::string(s.name) + f.mirrorOf;
            } else {
                Pose p = s.pose(b);
                View v(f.degrees);
                // The Person is a temporary that refers to b, p and v. It draws within this
                // statement, while those are still alive.
                Person(b, p, v, frame.picture).Draw();
            }
            sheet.Add(std::move(frame));
        }
    }
    // The scripts come after the loop that adds the frames, because they ask the sheet for frame
    // numbers.
    std::string script = ScriptLibrary(b.walkMs);
    for (Facing const& f : kFacings) script += FacingScript(sheet, f.name, f.name);
    // Repeats the southern facing without a suffix, which supplies the default actions.
    script += FacingScript(sheet, "S", "");
    problems += sheet.Overflows();
    return {{folder + "/" + who.id + ".svg", sheet.Svg()}, {folder + "/" + who.id + ".xml", sheet.Xml(script)}};
}

// FigureStandingCell and PersonSources both read these sizes, so the cell reported to a caller
// matches the sheet that is written.
constexpr CastMember kPeople[] = {
    {"hero", Wren, 78, 160, 39, 152, 13},
    {"keeper", Keeper, 78, 166, 35, 158, 13},
    {"nell", Nell, 78, 160, 39, 152, 13},
    {"tobin", Tobin, 68, 124, 34, 117, 15},
};

}  // namespace

// The first frame of a person's sheet is its standing frame facing south, in the first cell.
Cell FigureStandingCell(std::string const& id) {
    for (CastMember const& p : kPeople)
        if (id == p.id) return {0, 0, p.cellW, p.cellH, p.regX, p.regY};
    // An unknown id gives a cell of size zero. That includes the raven, which is not in this
    // table.
    return {0, 0, 0, 0, 0, 0};
}

// The raven is handled apart from the table, since it is drawn by its own code and has other
// frames. An unknown id gives an empty list and adds nothing to problems.
std::vector<SourceFile> FigureSources(std::string const& folder, std::string const& id, std::string& problems) {
    for (CastMember const& p : kPeople)
        if (id == p.id) return PersonSources(folder, p, problems);
    if (id == "raven") return RavenSources(folder, problems);
    return {};
}

}  // namespace art
