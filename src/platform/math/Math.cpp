#include "platform/math/Math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace rt {

namespace {

// Below this length a direction is treated as missing.
constexpr float kMinLength = kEpsilon;

// cos(pitch) below which yaw and roll can no longer be told apart. A float quaternion
// built for pitch 90 lands within a few 1e-7 of it, so this catches it with margin while
// costing at most 1e-6 rad when the rotation is snapped.
constexpr double kGimbalCosPitch = 1e-6;

constexpr double kPiD = 3.14159265358979323846;
constexpr double kDeg2RadD = kPiD / 180.0;

double WrapDegrees360(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0) wrapped += 360.0;
  return wrapped;
}

// Float reading of an angle in [0, 360): rounding must not produce 360 itself nor -0.
float ToFloatDegrees360(double degrees) {
  float wrapped = static_cast<float>(WrapDegrees360(degrees));
  if (wrapped >= 360.0f || wrapped <= 0.0f) wrapped = 0.0f;
  return wrapped;
}

// Unit vector perpendicular to the unit vector `v`, as close to world up as possible
// (or to right when `v` is vertical), so choices made for degenerate cases are stable.
Vec3 StablePerpendicular(Vec3 v) {
  Vec3 p = vec::kUp - v * glm::dot(v, vec::kUp);
  if (glm::dot(p, p) < 1e-6f) p = vec::kRight - v * glm::dot(v, vec::kRight);
  return glm::normalize(p);
}

}  // namespace

Quat Euler(Vec3 degrees) {
  // A heading alone (walkers, agents, cameras turning about up) is the common call. With pitch
  // and roll exactly +0 and a finite yaw the product below multiplies the yaw by ones and
  // zeros only: it keeps cos and sin of the half yaw and reads every zero as +0, so this is
  // the same quaternion to the bit without the two other turns. Anything else (-0, a NaN or
  // an infinity anywhere) takes the product.
  if (std::bit_cast<uint32_t>(degrees.x) == 0 && std::bit_cast<uint32_t>(degrees.z) == 0 &&
      std::isfinite(degrees.y)) {
    const double half = 0.5 * degrees.y * kDeg2RadD;
    return Quat(static_cast<float>(std::cos(half)), 0.0f, static_cast<float>(std::sin(half) + 0.0), 0.0f);
  }
  // Half angles in double so that 90 and 180 come out as exact as a float can hold.
  const double hx = 0.5 * degrees.x * kDeg2RadD;
  const double hy = 0.5 * degrees.y * kDeg2RadD;
  const double hz = 0.5 * degrees.z * kDeg2RadD;
  const glm::dquat pitch(std::cos(hx), std::sin(hx), 0, 0);
  const glm::dquat yaw(std::cos(hy), 0, std::sin(hy), 0);
  const glm::dquat roll(std::cos(hz), 0, 0, std::sin(hz));
  return Quat(yaw * pitch * roll);
}

Vec3 EulerAngles(Quat q) {
  glm::dquat d(q);
  const double len = glm::length(d);
  if (!(len > 0)) return vec::kZero;
  d /= len;
  // Rows of R = Ry(yaw) * Rx(pitch) * Rz(roll), with m[row][col]:
  //   m12 = -sin p, m02 = sin y cos p, m22 = cos y cos p, m10 = sin r cos p, m11 = cos r cos p.
  const glm::dmat3 r = glm::mat3_cast(d);  // column-major: r[col][row]
  auto m = [&r](int row, int col) { return r[col][row]; };
  const double cosPitch = std::hypot(m(1, 0), m(1, 1));
  double pitch = std::atan2(-m(1, 2), cosPitch);
  double yaw = 0;
  double roll = 0;
  if (cosPitch < kGimbalCosPitch) {
    // Yaw and roll share one axis: keep the whole turn in yaw. At pitch +-90 the first
    // row reads (cos yaw', ., 0) and the third (-sin yaw', ., 0) for the combined yaw'.
    pitch = m(1, 2) < 0 ? kPiD / 2.0 : -kPiD / 2.0;
    yaw = std::atan2(-m(2, 0), m(0, 0));
  } else {
    yaw = std::atan2(m(0, 2), m(2, 2));
    roll = std::atan2(m(1, 0), m(1, 1));
  }
  return Vec3{ToFloatDegrees360(pitch / kDeg2RadD), ToFloatDegrees360(yaw / kDeg2RadD),
              ToFloatDegrees360(roll / kDeg2RadD)};
}

Quat AngleAxis(float degrees, Vec3 axis) {
  const float len = glm::length(axis);
  if (!(len > kMinLength)) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const float forwardLen = glm::length(forward);
  if (!(forwardLen > kMinLength)) return Identity();
  const Vec3 f = forward / forwardLen;
  Vec3 right = glm::cross(up, f);
  const float upLen = glm::length(up);
  // When up is missing or (nearly) along forward there is no roll to honour: take the
  // shortest turn from +z, which depends on forward alone and so is stable.
  if (!(upLen > kMinLength) || !(glm::length(right) > 1e-4f * upLen)) {
    return FromToRotation(vec::kForward, f);
  }
  right = glm::normalize(right);
  glm::mat3 basis;
  basis[0] = right;
  basis[1] = glm::cross(f, right);
  basis[2] = f;
  return glm::normalize(glm::quat_cast(basis));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
  const float fromLen = glm::length(from);
  const float toLen = glm::length(to);
  if (!(fromLen > kMinLength) || !(toLen > kMinLength)) return Identity();
  const Vec3 a = from / fromLen;
  const Vec3 b = to / toLen;
  const float d = glm::dot(a, b);
  if (d < -1.0f + 1e-6f) {
    // Opposite directions: any perpendicular axis works; prefer the one nearest up.
    const Vec3 axis = StablePerpendicular(a);
    return Quat(0, axis.x, axis.y, axis.z);
  }
  // Half-way quaternion: (1 + cos, a x b) normalised is the turn of a onto b.
  const Vec3 c = glm::cross(a, b);
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

float Angle(Quat a, Quat b) {
  // atan2 of the relative rotation keeps precision at small angles where acos does not.
  const Quat rel = glm::inverse(Normalize(a)) * Normalize(b);
  const float s = glm::length(Vec3{rel.x, rel.y, rel.z});
  return 2.0f * std::atan2(s, std::fabs(rel.w)) * kRad2Deg;
}

float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Color Lerp(Color a, Color b, float t) {
  t = Clamp01(t);
  return Color{LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t),
               LerpUnclamped(a.b, b.b, t), LerpUnclamped(a.a, b.a, t)};
}

Quat Lerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  return Normalize(Quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                        a.z + (b.z - a.z) * t));
}

Quat Slerp(Quat a, Quat b, float t) {
  // glm::slerp already takes the shorter arc and falls back to lerp for tiny angles.
  return Normalize(glm::slerp(Normalize(a), Normalize(b), Clamp01(t)));
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
  t = Clamp01(t);
  const float lengthA = glm::length(a);
  const float lengthB = glm::length(b);
  if (!(lengthA > kMinLength) || !(lengthB > kMinLength)) return LerpUnclamped(a, b, t);
  const Vec3 from = a / lengthA;
  const Vec3 to = b / lengthB;
  const float length = lengthA + (lengthB - lengthA) * t;
  Vec3 axis = glm::cross(from, to);
  const float sine = glm::length(axis);
  const float angle = std::atan2(sine, glm::dot(from, to));  // radians, 0..pi
  if (angle < 1e-4f) return glm::normalize(LerpUnclamped(from, to, t)) * length;
  axis = sine > 1e-6f ? axis / sine : StablePerpendicular(from);
  // Rodrigues' turn of `from` about the unit axis (perpendicular to it) by t of the angle.
  const float turn = angle * t;
  const Vec3 turned = from * std::cos(turn) + glm::cross(axis, from) * std::sin(turn);
  return turned * length;
}

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 delta = target - current;
  const float dist = glm::length(delta);
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + delta / dist * maxDelta;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle <= 0.0f) return Normalize(to);
  return Slerp(from, to, maxDegrees / angle);
}

float DeltaAngle(float a, float b) {
  float d = Repeat(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(1e-4f, smoothTime);
  // Critically damped spring, with the exponential decay replaced by its Pade-style
  // polynomial approximation, which stays stable for any step size.
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  const float goal = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = goal + (change + temp) * decay;
  // Never pass the real target.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = 0.0f;
  }
  return output;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(1e-4f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  const Vec3 goal = current - change;
  const Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vec3 output = goal + (change + temp) * decay;
  if (glm::dot(target - current, output - target) > 0.0f) {
    output = target;
    velocity = vec::kZero;
  }
  return output;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float Repeat(float t, float length) {
  if (!(length > 0)) return 0.0f;
  float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on `length` (or a hair below zero) for t just under a
  // multiple of it; both mean the wrap point.
  if (r >= length || r < 0.0f) r = 0.0f;
  return r;
}

float PingPong(float t, float length) {
  if (!(length > 0)) return 0.0f;
  const float r = Repeat(t, 2.0f * length);
  return length - std::fabs(r - length);
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
  const float scale = std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
  return std::fabs(a - b) <= kEpsilon * scale;
}

float Magnitude(Vec3 v) { return glm::length(v); }
float SqrMagnitude(Vec3 v) { return glm::dot(v, v); }

Vec3 Normalized(Vec3 v) {
  const float len = glm::length(v);
  if (!(len > kMinLength)) return vec::kZero;
  return v / len;
}

float Distance(Vec3 a, Vec3 b) { return glm::length(b - a); }
float Dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }

float Angle(Vec3 from, Vec3 to) {
  if (!(glm::length(from) > kMinLength) || !(glm::length(to) > kMinLength)) return 0.0f;
  // atan2(|a x b|, a . b) is accurate near 0 and 180 where acos of the dot is not.
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  const float angle = Angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

Vec3 Project(Vec3 v, Vec3 onNormal) {
  const float sqr = glm::dot(onNormal, onNormal);
  if (!(sqr > kMinLength * kMinLength)) return vec::kZero;
  return onNormal * (glm::dot(v, onNormal) / sqr);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
  const float len = glm::length(v);
  if (len <= maxLength) return v;
  if (!(maxLength > 0)) return vec::kZero;
  return v * (maxLength / len);
}

Vec3 Scale(Vec3 a, Vec3 b) { return a * b; }

Vec3 RotateAround(Vec3 point, Vec3 pivot, Vec3 axis, float degrees) {
  return pivot + AngleAxis(degrees, axis) * (point - pivot);
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(Normalize(rotation));
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

}  // namespace rt
