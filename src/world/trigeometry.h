// Triangle and segment geometry of the walk mesh and of path finding. The tolerances decide
// whether a point on an edge counts as inside and whether a path may graze a corner.
#pragma once

#include "util/vector2.h"

// Whether p lies on the same side of the line a-b as q, or on that line within a tolerance
// on the cross product.
bool SameSide(tVector2<float> p, tVector2<float> q, tVector2<float> a, tVector2<float> b);

bool aIsPointInTriangle(tVector2<float> const& p, tVector2<float> const& a,
                        tVector2<float> const& b, tVector2<float> const& c);
// Edges count as inside, and so do points within the tolerance of an edge line.
bool IsPointInTriangle(tVector2<float> const& p, tVector2<float> const& a,
                       tVector2<float> const& b, tVector2<float> const& c);

// The point of the segment a-b closest to p.
tVector2<float> ClosestPointToLine(tVector2<float> const& p, tVector2<float> const& a,
                                   tVector2<float> const& b);
// The point of the triangle's boundary closest to p, also when p lies inside.
tVector2<float> ClosestPointToTriangle(tVector2<float> const& p, tVector2<float> const& a,
                                       tVector2<float> const& b, tVector2<float> const& c);

// Whether the segments meet, end points included; parallel segments never do.
bool CheckIntersectionOfTwoLines(tVector2<float> const& p1, tVector2<float> const& p2,
                                 tVector2<float> const& q1, tVector2<float> const& q2);
// Whether the segments cross properly, away from their end points.
bool CheckCrossingOfTwoLines(tVector2<float> const& p1, tVector2<float> const& p2,
                             tVector2<float> const& q1, tVector2<float> const& q2);
