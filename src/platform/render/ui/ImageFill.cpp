#include "platform/render/ui/ImageFill.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

Vec2 Direction(float degrees) {
  float r = degrees / kRad2Deg;
  return {std::cos(r), std::sin(r)};
}

// Where a ray from `from` (inside the unit square or on its edge) leaves the square.
Vec2 ExitPoint(Vec2 from, Vec2 direction) {
  constexpr float kAlong = 1e-6f;  // components this small run along an edge
  float t = 1e30f;
  for (int axis = 0; axis < 2; ++axis) {
    float d = direction[axis];
    if (std::abs(d) < kAlong) continue;
    float bound = d > 0 ? 1.0f : 0.0f;
    t = std::min(t, (bound - from[axis]) / d);
  }
  return glm::clamp(from + direction * t, Vec2{0, 0}, Vec2{1, 1});
}

// How far (degrees, 0..360) `degrees` lies past `start` going the sweep's way.
float SweptTo(float start, float degrees, float sign) {
  float d = std::fmod((degrees - start) * sign, 360.0f);
  return d < 0 ? d + 360 : d;
}

FillFan Radial(Vec2 hub, float startDegrees, float sweepDegrees) {
  FillFan fan;
  if (std::abs(sweepDegrees) <= 0) return fan;
  const float sign = sweepDegrees > 0 ? 1.0f : -1.0f;
  const float sweep = std::abs(sweepDegrees);
  fan.points[fan.count++] = hub;
  fan.points[fan.count++] = ExitPoint(hub, Direction(startDegrees));
  // The corners the sweep passes, in the order it reaches them, keep the outline exact.
  std::array<std::pair<float, Vec2>, 4> corners{};
  int cornerCount = 0;
  for (Vec2 c : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
    Vec2 to = c - hub;
    if (glm::length(to) < 1e-6f) continue;
    float at = SweptTo(startDegrees, std::atan2(to.y, to.x) * kRad2Deg, sign);
    if (!(at > 1e-3f && at < sweep - 1e-3f)) continue;
    // At most four: insert in sweep order.
    int i = cornerCount++;
    for (; i > 0 && corners[static_cast<size_t>(i - 1)].first > at; --i) corners[static_cast<size_t>(i)] = corners[static_cast<size_t>(i - 1)];
    corners[static_cast<size_t>(i)] = {at, c};
  }
  for (int i = 0; i < cornerCount; ++i) fan.points[static_cast<size_t>(fan.count++)] = corners[static_cast<size_t>(i)].second;
  fan.points[fan.count++] = ExitPoint(hub, Direction(startDegrees + sweepDegrees));
  return fan;
}

FillFan Box(Vec2 lo, Vec2 hi) {
  FillFan fan;
  fan.points = {Vec2{lo.x, lo.y}, Vec2{hi.x, lo.y}, Vec2{hi.x, hi.y}, Vec2{lo.x, hi.y}};
  fan.count = 4;
  return fan;
}

}  // namespace

FillFan FullFan() { return Box({0, 0}, {1, 1}); }

FillFan ImageFillFan(FillMethod method, float amount, int origin, bool clockwise) {
  const float f = std::clamp(amount, 0.0f, 1.0f);
  if (f <= 0) return FillFan{};
  const int o = ((origin % 4) + 4) % 4;
  // A quarter or half turn starts on one edge of its range; clockwise starts on the far one.
  auto partTurn = [&](Vec2 hub, float rangeStart, float range) {
    return clockwise ? Radial(hub, rangeStart + range, -range * f) : Radial(hub, rangeStart, range * f);
  };
  switch (method) {
    case FillMethod::Horizontal:
      return (o % 2 == 0) ? Box({0, 0}, {f, 1}) : Box({1 - f, 0}, {1, 1});
    case FillMethod::Vertical:
      return (o % 2 == 0) ? Box({0, 0}, {1, f}) : Box({0, 1 - f}, {1, 1});
    case FillMethod::Radial90: {
      static constexpr Vec2 kHub[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      static constexpr float kRangeStart[4] = {0, -90, 180, 90};
      return partTurn(kHub[o], kRangeStart[o], 90);
    }
    case FillMethod::Radial180: {
      static constexpr Vec2 kHub[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static constexpr float kRangeStart[4] = {0, -90, 180, 90};
      return partTurn(kHub[o], kRangeStart[o], 180);
    }
    case FillMethod::Radial360: {
      static constexpr float kStart[4] = {270, 0, 90, 180};
      return Radial({0.5f, 0.5f}, kStart[o], (clockwise ? -360.0f : 360.0f) * f);
    }
  }
  return FillFan{};
}

}  // namespace rt
