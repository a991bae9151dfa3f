#pragma once
// The part of an image's rectangle a fill shows, as a fan of triangles around its first
// point, in fractions of the rectangle (0..1 on each axis, origin bottom-left, +y up).
//
// Horizontal fills grow from the left (origin 0) or right (1) edge, vertical ones from the
// bottom (0) or top (1). Radial fills sweep `amount` of a turn about a centre, the angles
// measured in the rectangle's own fractions so that half a fill covers half the rectangle:
// Radial90 about a corner (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right) over a
// quarter turn, Radial180 about an edge's middle (0 bottom, 1 left, 2 top, 3 right) over a
// half turn, Radial360 about the centre from the edge named by the origin (0 bottom, 1
// right, 2 top, 3 left) over a full turn. Clockwise is as seen on the screen.

#include "platform/math/Math.h"
#include "platform/ui/Image.h"

#include <array>

namespace rt {

struct FillFan {
  std::array<Vec2, 8> points{};  // points[0] is the fan's hub
  int count = 0;                 // fewer than 3: nothing shows
};

// The whole rectangle as a fan.
FillFan FullFan();
// The shown part for a fill of `amount` (clamped to 0..1).
FillFan ImageFillFan(FillMethod method, float amount, int origin, bool clockwise);

}  // namespace rt
