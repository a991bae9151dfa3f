#pragma once
// Closed-form inverse kinematics for the skeleton the animator poses: a two-bone limb (upper
// bone, lower bone, end) reaching for a target, bending its middle joint towards a hint, and
// a bone turned to look at a point. Pure functions on world positions and directions (m); the
// animator applies the results to its bones (see Animator.h). Any thread.

#include "platform/math/Math.h"

namespace rt {

// Where a limb's middle joint and end go to reach a target.
struct TwoBoneSolution {
  Vec3 joint{0, 0, 0};  // the middle joint (elbow, knee), world (m)
  Vec3 end{0, 0, 0};    // the end (hand, foot), world (m)
  bool reached = false;  // the target lies within the limb's reach; otherwise the limb points at it
};

// Solves the limb root -> joint -> end for `target`, keeping both bone lengths. The joint
// bends in the plane through the root, the target and the bend direction: `hint` (a world
// point the joint should bend towards) with weight `hintWeight` 0..1, blended with the bend
// the limb has now. A straight limb without a hint bends towards `fallbackBend`. A target
// beyond reach (or closer than the bones' difference allows) is met as nearly as the limb can:
// stretched (or folded) along the root-to-target line.
TwoBoneSolution SolveTwoBone(Vec3 root, Vec3 joint, Vec3 end, Vec3 target, Vec3 hint, float hintWeight,
                             Vec3 fallbackBend = vec::kBack);

// The world turn that brings `forward` (the bone's facing) round towards `toTarget`: by
// `weight` 0..1 of the way, and never more than `maxDegrees` (0..180) from where it faced.
Quat LookTurn(Vec3 forward, Vec3 toTarget, float weight, float maxDegrees);

}  // namespace rt
