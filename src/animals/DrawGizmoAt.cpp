/*
 * Draws a marker sphere as circles of equal radius about the object's position, one in each plane
 * spanned by two of the right, forward and up axes.
 */
#include "animals/DrawGizmoAt.h"

namespace game {

namespace {
constexpr float kRadius = 1;  // m
constexpr rt::Color kMarkerColor{1.0f, 0.92f, 0.016f, 1};
}  // namespace

RT_REGISTER(DrawGizmoAt) {}

void DrawGizmoAt::AppendDebugLines(std::vector<DebugLine>& lines) const {
  const rt::Vec3 at = transform().Position();
  AppendCircle(lines, at, rt::vec::kRight, rt::vec::kForward, kRadius, kMarkerColor);
  AppendCircle(lines, at, rt::vec::kRight, rt::vec::kUp, kRadius, kMarkerColor);
  AppendCircle(lines, at, rt::vec::kForward, rt::vec::kUp, kRadius, kMarkerColor);
}

}  // namespace game
