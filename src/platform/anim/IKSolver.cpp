#include "platform/anim/IKSolver.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// The part of `v` across the line along unit `axis`, made unit; zero when `v` lies along it.
Vec3 Across(Vec3 v, Vec3 axis) { return Normalized(v - axis * Dot(v, axis)); }

}  // namespace

TwoBoneSolution SolveTwoBone(Vec3 root, Vec3 joint, Vec3 end, Vec3 target, Vec3 hint, float hintWeight,
                             Vec3 fallbackBend) {
  const float upper = Distance(root, joint);
  const float lower = Distance(joint, end);
  const Vec3 toTarget = target - root;
  const float reach = Magnitude(toTarget);
  // A target on the root gives no line to reach along: keep the limb's own.
  Vec3 along = reach > kEpsilon ? toTarget / reach : Normalized(end - root);
  if (SqrMagnitude(along) < kEpsilon) along = Normalized(joint - root);

  // The bend: the hint's side of the line, blended with the side the joint is on now.
  const Vec3 current = Across(joint - root, along);
  const Vec3 hinted = Across(hint - root, along);
  Vec3 bend = current;
  const float w = Clamp01(hintWeight);
  if (w > 0 && SqrMagnitude(hinted) > 0) {
    bend = SqrMagnitude(current) > 0 ? Normalized(Lerp(current, hinted, w)) : hinted;
    if (SqrMagnitude(bend) == 0) bend = hinted;  // opposite sides at an even blend: the hint wins
  }
  if (SqrMagnitude(bend) == 0) bend = Across(fallbackBend, along);
  if (SqrMagnitude(bend) == 0) bend = Across(vec::kUp, along);
  if (SqrMagnitude(bend) == 0) bend = Across(vec::kRight, along);

  // Law of cosines in that plane, with the reach held to what the bones allow.
  const float longest = upper + lower;
  const float shortest = std::fabs(upper - lower);
  const float held = Clamp(reach, shortest, longest);
  TwoBoneSolution s;
  s.reached = reach >= shortest - 1e-5f && reach <= longest + 1e-5f;
  float cosRoot = upper > kEpsilon && held > kEpsilon
                      ? (upper * upper + held * held - lower * lower) / (2 * upper * held)
                      : 1.0f;
  cosRoot = Clamp(cosRoot, -1.0f, 1.0f);
  const float sinRoot = std::sqrt(std::max(0.0f, 1 - cosRoot * cosRoot));
  s.joint = root + (along * cosRoot + bend * sinRoot) * upper;
  s.end = s.reached ? target : root + along * held;
  return s;
}

Quat LookTurn(Vec3 forward, Vec3 toTarget, float weight, float maxDegrees) {
  const Vec3 from = Normalized(forward);
  const Vec3 to = Normalized(toTarget);
  if (SqrMagnitude(from) == 0 || SqrMagnitude(to) == 0) return Identity();
  const float angle = Angle(from, to);
  const float turned = std::min(angle, Clamp(maxDegrees, 0.0f, 180.0f)) * Clamp01(weight);
  if (turned <= 0 || angle <= 0) return Identity();
  return Slerp(Identity(), FromToRotation(from, to), turned / angle);
}

}  // namespace rt
