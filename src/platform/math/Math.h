#pragma once
// Vectors, rotations and interpolation in the runtime's conventions. Everything the game
// and the runtime compute about space goes through these helpers, so the conventions live
// in one place:
//   - y is up, +z is forward, +x is right (a left-handed world, as seen from behind);
//   - Euler angles are in degrees and are applied about Z (roll), then X (pitch), then Y
//     (yaw): q = yaw * pitch * roll;
//   - a positive yaw turns forward (0,0,1) towards right (1,0,0) (clockwise seen from above);
//   - a positive pitch turns forward towards down (0,-1,0);
//   - a positive roll turns up (0,1,0) towards left (-1,0,0).
// The types are GLM's; the functions here are the only place that knows which GLM calls
// give these conventions.

#define GLM_ENABLE_EXPERIMENTAL
// GLM's products and conversions are a handful of multiply-adds each: taken inline at every
// call instead of called, with the same arithmetic and so the same numbers.
#ifndef GLM_FORCE_INLINE
#define GLM_FORCE_INLINE
#endif
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <cstring>

namespace rt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // w, x, y, z; unit length when it is a rotation
using Mat4 = glm::mat4;

// A colour with straight (not premultiplied) alpha, each channel nominally 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kRad2Deg = 57.29578f;  // degrees per radian
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kEpsilon = 1e-6f;

namespace vec {
inline constexpr Vec3 kZero{0, 0, 0};
inline constexpr Vec3 kOne{1, 1, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kDown{0, -1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kBack{0, 0, -1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kLeft{-1, 0, 0};
}  // namespace vec

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees (x = pitch, y = yaw, z = roll), applied Z, X, Y.
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
// Euler angles of a rotation in degrees, each in [0, 360); Euler(EulerAngles(q)) is the
// same rotation as q (it may come back as -q, which rotates identically). At pitch 90 or
// 270 yaw and roll turn about the same line; the whole turn is then reported as yaw and
// roll reads 0.
Vec3 EulerAngles(Quat q);
// Rotation of `degrees` about `axis` (need not be unit length; a zero axis gives identity).
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation whose forward (+z) points along `forward` and whose up is as close to `up` as
// possible. A zero `forward` gives the identity; `forward` parallel to `up` picks a stable
// perpendicular up.
Quat LookRotation(Vec3 forward, Vec3 up = vec::kUp);
// Shortest rotation turning direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
// Angle between two rotations in degrees, 0..180.
float Angle(Quat a, Quat b);
// Inline, as Normalize below: world placements pass through both several times a frame.
inline Quat Inverse(Quat q) { return glm::inverse(q); }
// Unit length (the identity for a zero or undefined length).
inline Quat Normalize(Quat q) {
  const float len = glm::length(q);
  if (!(len > 0)) return Identity();
  return q / len;
}

// Interpolation. `t` is clamped to [0, 1] in Lerp/Slerp; the Unclamped forms extrapolate.
float Lerp(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
Color Lerp(Color a, Color b, float t);
// Component-wise interpolation along the shorter arc, normalised.
Quat Lerp(Quat a, Quat b, float t);
Quat Slerp(Quat a, Quat b, float t);
// Vectors as a direction and a length: the direction turns from a's to b's along the great
// circle while the length goes linearly from |a| to |b|. Opposite directions turn about the
// perpendicular nearest up (right when they are vertical); with a zero vector there is no
// direction to turn and the blend is linear.
Vec3 Slerp(Vec3 a, Vec3 b, float t);
float LerpUnclamped(float a, float b, float t);
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
// Degrees: interpolates along the shortest way round (350 -> 10 passes through 0). The
// result is a + t * DeltaAngle(a, b), not wrapped into [0, 360), so it stays continuous
// with `a` (350 -> 10 at t = 0.5 gives 360).
float LerpAngle(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Rotates `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
// Smallest signed difference b - a of two angles in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
// Inverse of Lerp: where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Critically damped follow of `current` towards `target`, reaching it in roughly
// `smoothTime` seconds without overshoot. `velocity` (units/s) is the caller's state, kept
// between calls; `maxSpeed` (units/s) caps the speed; `deltaTime` is in seconds (<= 0
// leaves everything unchanged).
float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float deltaTime, float maxSpeed = 1e30f);
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
// Value wrapped into [0, length) (length > 0; otherwise 0).
float Repeat(float t, float length);
// Value bounced back and forth between 0 and length: 0 -> length -> 0 as t runs 0 -> 2*length.
float PingPong(float t, float length);
float Sign(float v);  // 1 for v >= 0, -1 otherwise
// Equal within kEpsilon, scaled by the larger magnitude when that is above 1.
bool Approximately(float a, float b);

// Vector helpers.
float Magnitude(Vec3 v);
float SqrMagnitude(Vec3 v);
Vec3 Normalized(Vec3 v);  // zero for (near) zero vectors
float Distance(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
// Unsigned angle in degrees between two directions, 0..180; 0 when either is zero.
float Angle(Vec3 from, Vec3 to);
// Signed angle in degrees from `from` to `to` about `axis`, in (-180, 180]: the unsigned
// Angle(from, to), negative when the turn from `from` to `to` goes anticlockwise looking
// along the axis (so about +y a positive angle turns +z towards +x).
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 Project(Vec3 v, Vec3 onNormal);
// `v` with its component along `planeNormal` removed.
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 ClampMagnitude(Vec3 v, float maxLength);
Vec3 Scale(Vec3 a, Vec3 b);  // component-wise product

// Rotates `point` about the line through `pivot` along `axis` by `degrees`.
Vec3 RotateAround(Vec3 point, Vec3 pivot, Vec3 axis, float degrees);

// Placement matrices (translation * rotation * scale).
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

// The same bits, not merely equal values: a kept result must be the one the value would give
// again, and +0 and -0 (or two NaNs) can lead apart.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace rt
