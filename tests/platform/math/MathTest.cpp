// The math layer is where the runtime's handedness and Euler order live, so these tests pin
// each convention with numbers rather than re-deriving the formulas.

#include "platform/math/Math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace rt {
namespace {

// Scalars ride in x so one table holds vectors, angles and rotation differences alike.
Vec3 S(float v) { return Vec3{v, 0, 0}; }

// One row of the table: `got` is worked out while the table is being built, and the loop at the
// end of the test compares it with `want`. A scalar result goes through S on both sides, so y and
// z cancel and the difference is that of the scalars alone.
struct Case {
  const char* what;
  Vec3 got;
  Vec3 want;
  // Bounds the length of `got - want` as a whole, not each component. It is absolute and in the
  // row's own unit: metres for points, degrees for angles. Rows that read angles back through
  // trigonometry mostly widen it to 1e-3, and the unit-length row tightens it to 1e-6.
  float tolerance = 1e-4f;
};

// Prints with the stream's default six significant digits, so a miss in a later digit can show the
// same text for both vectors.
std::string Str(Vec3 v) {
  std::ostringstream out;
  out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return out.str();
}

TEST(Math, ConventionsTable) {
  // Shared by many rows. As yaw45 lies exactly halfway between Identity() and yaw90, it is the
  // wanted result of the interpolation rows at t = 0.5, also when the far end is written as
  // -yaw90, which is the same rotation.
  const Quat yaw90 = Euler(0, 90, 0);
  const Quat yaw45 = Euler(0, 45, 0);
  // Worked through for the order rows: in Euler(90,90,0) the pitch takes forward to down, and the
  // yaw about up leaves down alone; yaw first would have ended at right. In Euler(90,90,90) the
  // roll takes up to left, the pitch about the x axis leaves it, and the yaw turns left into
  // forward. At pitch 90 yaw and roll turn about the same line, so only their difference can be
  // read, 30 - 20 = 10, with roll given as 0; at pitch -90 it is their sum, 50, and the pitch
  // reads as 270.
  const std::vector<Case> cases = {
      // Single axes: which way is positive.
      {"yaw 90 turns forward into right", yaw90 * vec::kForward, vec::kRight},
      {"pitch 90 turns forward into down", Euler(90, 0, 0) * vec::kForward, vec::kDown},
      {"roll 90 turns up into left", Euler(0, 0, 90) * vec::kUp, vec::kLeft},
      // Order: roll first, then pitch, then yaw (each pair would differ if swapped).
      {"Euler(90,90,0): pitch before yaw, forward", Euler(90, 90, 0) * vec::kForward, vec::kDown},
      {"Euler(90,90,0): pitch before yaw, up", Euler(90, 90, 0) * vec::kUp, vec::kRight},
      {"Euler(90,0,90): roll before pitch, up", Euler(90, 0, 90) * vec::kUp, vec::kLeft},
      {"Euler(90,90,90): all three, up", Euler(90, 90, 90) * vec::kUp, vec::kForward},
      // Reading angles back.
      {"EulerAngles of (-10,-90,0) reads in 0..360", EulerAngles(Euler(-10, -90, 0)),
       Vec3{350, 270, 0}, 1e-3f},
      {"EulerAngles of (30,45,60)", EulerAngles(Euler(30, 45, 60)), Vec3{30, 45, 60}, 1e-3f},
      {"EulerAngles of a full yaw turn is 0, not 360", EulerAngles(Euler(0, 360, 0)),
       Vec3{0, 0, 0}, 1e-3f},
      {"EulerAngles at pitch 90 folds roll into yaw (yaw - roll)",
       EulerAngles(Euler(90, 30, 20)), Vec3{90, 10, 0}, 1e-3f},
      {"EulerAngles at pitch -90 folds roll into yaw (yaw + roll)",
       EulerAngles(Euler(-90, 30, 20)), Vec3{270, 50, 0}, 1e-3f},
      {"EulerAngles ignores quaternion length", EulerAngles(Euler(20, 40, 60) * 3.0f),
       Vec3{20, 40, 60}, 1e-3f},
      // Look and from-to rotations.
      {"LookRotation(right) is yaw 90", S(Angle(LookRotation(vec::kRight), yaw90)), S(0), 1e-3f},
      {"LookRotation(back) turns right into left", LookRotation(vec::kBack) * vec::kRight,
       vec::kLeft},
      {"LookRotation keeps up when forward is level", LookRotation(Vec3{1, 0, 1}) * vec::kUp,
       vec::kUp},
      {"LookRotation honours a given up", LookRotation(vec::kForward, vec::kRight) * vec::kUp,
       vec::kRight},
      {"LookRotation of zero is identity", S(Angle(LookRotation(vec::kZero), Identity())), S(0)},
      {"LookRotation(up) still points forward up", LookRotation(vec::kUp) * vec::kForward,
       vec::kUp},
      {"LookRotation(up) picks a perpendicular up", LookRotation(vec::kUp) * vec::kUp,
       vec::kBack},
      {"LookRotation with zero up still looks along forward",
       LookRotation(vec::kRight, vec::kZero) * vec::kForward, vec::kRight},
      {"FromToRotation forward -> right",
       FromToRotation(vec::kForward, vec::kRight) * vec::kForward, vec::kRight},
      {"FromToRotation of opposite directions turns about up",
       FromToRotation(vec::kForward, vec::kBack) * vec::kUp, vec::kUp},
      {"FromToRotation forward -> back", FromToRotation(vec::kForward, vec::kBack) * vec::kForward,
       vec::kBack},
      {"AngleAxis normalises its axis", AngleAxis(90, Vec3{0, 5, 0}) * vec::kForward,
       vec::kRight},
      {"AngleAxis about zero is identity", S(Angle(AngleAxis(90, vec::kZero), Identity())), S(0)},
      {"Angle between rotations across 0", S(Angle(Euler(0, 10, 0), Euler(0, 350, 0))), S(20),
       1e-3f},
      {"Angle between q and -q is 0", S(Angle(yaw45, -yaw45)), S(0)},
      // Points and vectors.
      {"RotateAround a pivot", RotateAround(Vec3{2, 0, 0}, Vec3{1, 0, 0}, vec::kUp, 90),
       Vec3{1, 0, -1}},
      {"ProjectOnPlane drops the normal part", ProjectOnPlane(Vec3{1, 2, 3}, Vec3{0, 2, 0}),
       Vec3{1, 0, 3}},
      {"ProjectOnPlane with a zero normal keeps v", ProjectOnPlane(Vec3{1, 2, 3}, vec::kZero),
       Vec3{1, 2, 3}},
      {"Angle forward/right", S(Angle(vec::kForward, Vec3{3, 0, 0})), S(90)},
      {"Angle of opposite vectors", S(Angle(vec::kRight, vec::kLeft)), S(180)},
      {"Angle with a zero vector", S(Angle(vec::kZero, vec::kRight)), S(0)},
      {"SignedAngle about up: forward -> right is +", S(SignedAngle(vec::kForward, vec::kRight,
                                                                    vec::kUp)),
       S(90)},
      {"SignedAngle about up: forward -> left is -",
       S(SignedAngle(vec::kForward, vec::kLeft, vec::kUp)), S(-90)},
      {"SignedAngle about down flips", S(SignedAngle(vec::kForward, vec::kRight, vec::kDown)),
       S(-90)},
      {"Normalized of zero is zero", Normalized(vec::kZero), vec::kZero},
      {"ClampMagnitude", ClampMagnitude(Vec3{3, 4, 0}, 2.5f), Vec3{1.5f, 2, 0}},
      {"MoveTowards stops at the target", MoveTowards(Vec3{0, 0, 0}, Vec3{0, 0, 1}, 5),
       Vec3{0, 0, 1}},
      {"MoveTowards steps", MoveTowards(Vec3{0, 0, 0}, Vec3{0, 0, 10}, 2), Vec3{0, 0, 2}},
      {"TRS: scale, then rotate, then translate",
       Vec3(TRS(Vec3{1, 2, 3}, yaw90, Vec3{2, 2, 2}) * Vec4{0, 0, 1, 1}), Vec3{3, 2, 3}},
      // Interpolation.
      {"Lerp clamps above 1", S(Lerp(0.0f, 10.0f, 1.5f)), S(10)},
      {"Lerp clamps below 0", S(Lerp(0.0f, 10.0f, -1.0f)), S(0)},
      {"LerpUnclamped extrapolates", S(LerpUnclamped(0.0f, 10.0f, 1.5f)), S(15)},
      {"Lerp(Vec3) clamps", Lerp(vec::kZero, vec::kOne, 2.0f), vec::kOne},
      {"Lerp(Color) clamps", [] {
         // With t = 3 an unclamped blend would give 3 in every channel, so a result of 1 shows
         // that t was held at 1.
         const Color c = Lerp(Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, 3.0f);
         // A Vec3 has room for three of the four channels; alpha is among them because it must be
         // blended and clamped like the colours.
         return Vec3{c.r, c.g, c.a};
       }(),
       Vec3{1, 1, 1}},
      {"Lerp(Quat) clamps t", S(Angle(Lerp(Identity(), yaw90, 2.0f), yaw90)), S(0), 1e-3f},
      {"Lerp(Quat) takes the shorter arc", S(Angle(Lerp(Identity(), -yaw90, 0.5f), yaw45)), S(0),
       1e-3f},
      {"Lerp(Quat) is unit length", S(glm::length(Lerp(Identity(), yaw90, 0.5f))), S(1), 1e-6f},
      {"Slerp halfway", S(Angle(Slerp(Identity(), yaw90, 0.5f), yaw45)), S(0), 1e-3f},
      {"Slerp clamps t", S(Angle(Slerp(Identity(), yaw90, -1.0f), Identity())), S(0), 1e-3f},
      {"Slerp takes the shorter arc", S(Angle(Slerp(Identity(), -yaw90, 0.5f), yaw45)), S(0),
       1e-3f},
      {"Slerp(Vec3) turns the direction and blends the length", Slerp(Vec3{2, 0, 0}, Vec3{0, 0, 4}, 0.5f),
       Vec3{0.70710678f, 0, 0.70710678f} * 3.0f},
      {"Slerp(Vec3) of one direction blends the length alone", Slerp(Vec3{0, 350, 0}, Vec3{0, 380, 0}, 0.25f),
       Vec3{0, 357.5f, 0}, 1e-3f},
      {"Slerp(Vec3) of level opposite directions stays level", Slerp(vec::kForward, vec::kBack * 3.0f, 0.5f),
       vec::kRight * 2.0f},
      {"Slerp(Vec3) of vertical opposite directions turns about right", Slerp(vec::kUp, vec::kDown, 0.5f),
       vec::kForward},
      {"Slerp(Vec3) from zero is linear", Slerp(vec::kZero, Vec3{0, 0, 2}, 0.25f), Vec3{0, 0, 0.5f}},
      {"Slerp(Vec3) clamps t", Slerp(vec::kRight, vec::kForward, 1.5f), vec::kForward},
      {"Slerp(Vec3) of nearly one direction", Slerp(Vec3{1, 0, 0}, Vec3{1, 1e-6f, 0}, 0.5f), Vec3{1, 5e-7f, 0}},
      {"RotateTowards limits the step",
       S(Angle(RotateTowards(Identity(), yaw90, 30), Euler(0, 30, 0))), S(0), 1e-3f},
      {"RotateTowards reaches the target", S(Angle(RotateTowards(Identity(), yaw90, 200), yaw90)),
       S(0), 1e-3f},
      {"LerpAngle across 0 (unwrapped)", S(LerpAngle(350, 10, 0.5f)), S(360)},
      {"LerpAngle across 0 backwards", S(LerpAngle(10, 350, 0.25f)), S(5)},
      {"DeltaAngle across 0", S(DeltaAngle(350, 10)), S(20)},
      {"DeltaAngle across 0 backwards", S(DeltaAngle(10, 350)), S(-20)},
      {"DeltaAngle of a half turn is +180", S(DeltaAngle(0, -180)), S(180)},
      {"DeltaAngle over several turns", S(DeltaAngle(0, 725)), S(5)},
      {"InverseLerp", S(InverseLerp(10, 20, 12.5f)), S(0.25f)},
      {"InverseLerp with a == b", S(InverseLerp(3, 3, 3)), S(0)},
      {"Repeat of a negative value", S(Repeat(-1, 360)), S(359)},
      {"Repeat above length", S(Repeat(725, 360)), S(5)},
      {"Repeat just below 0 never returns length", S(Repeat(-1e-6f, 360)), S(0)},
      {"PingPong on the way back", S(PingPong(3, 2)), S(1)},
      {"Sign of 0 is +1", S(Sign(0.0f)), S(1)},
      {"Clamp(int)", S(float(Clamp(7, 0, 5))), S(5)},
      {"Approximately scales with size", S(Approximately(1000.0f, 1000.0005f) ? 1.0f : 0.0f), S(1)},
      {"Approximately tells apart", S(Approximately(1.0f, 1.001f) ? 1.0f : 0.0f), S(0)},
  };
  // A row that misses does not end the loop, so one run reports every convention that broke, each
  // under its own `what`.
  for (const Case& c : cases) {
    // A NaN anywhere in `got` makes this length NaN, and the comparison below is then false, so
    // such a row fails rather than slipping through.
    const float err = glm::length(c.got - c.want);
    EXPECT_LE(err, c.tolerance) << c.what << ": got " << Str(c.got) << ", want " << Str(c.want);
  }
}

// Euler(EulerAngles(q)) must give back q's rotation everywhere, including at and next to the
// gimbal pitches, and each read angle must lie in [0, 360).
TEST(Math, EulerRoundTripOverAGrid) {
  // Holds both gimbal pitches exactly and values 0.01 degrees to either side, where reading the
  // angles is least stable. Pitches past 90 are there because they come back as another triple for
  // the same rotation: (135, 0, 0) can also be written as (45, 180, 180).
  const float pitches[] = {-90, -89.99f, -45, 0, 30, 89.99f, 90, 90.01f, 135, 180, 270};
  // Used for both yaw and roll, which makes 11 * 8 * 8 = 704 rotations. -30 and 359.5 make the
  // reading wrap into the 0..360 range from either side.
  const float turns[] = {-30, 0, 45, 90, 170, 180, 270, 359.5f};
  for (float p : pitches) {
    for (float y : turns) {
      for (float r : turns) {
        const Quat q = Euler(p, y, r);
        const Vec3 e = EulerAngles(q);
        std::ostringstream out;
        out << "Euler(" << p << ", " << y << ", " << r << ") read " << Str(e);
        const std::string where = out.str();
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(e[i], 0.0f) << where;
          // The strict bound matters because a tiny negative angle plus 360 rounds to exactly 360
          // in float, so wrapping by addition alone can land on the excluded end.
          EXPECT_LT(e[i], 360.0f) << where;
        }
        // Compares rotations, not angles, so it holds for every pitch in the grid, including those
        // where many triples mean the same rotation. The bound is in degrees.
        EXPECT_LT(Angle(Euler(e), q), 2e-3f) << where;
        // Away from the gimbal pitches the angles themselves come back (mod 360).
        if (p > -89 && p < 89) {
          // DeltaAngle takes the difference around the circle: a pitch of -45 reads back as 315,
          // and the two differ by 0 here, where a plain subtraction would give 360.
          EXPECT_NEAR(DeltaAngle(e.x, p), 0, 1e-3f) << where;
          EXPECT_NEAR(DeltaAngle(e.y, y), 0, 1e-3f) << where;
          EXPECT_NEAR(DeltaAngle(e.z, r), 0, 1e-3f) << where;
        }
      }
    }
  }
}

// A heading alone takes a short way through Euler; every rotation must still carry the very
// bits of the full yaw * pitch * roll product in double, zeros' signs and NaNs included.
TEST(Math, EulerOfAHeadingIsTheFullProductToTheBit) {
  // The reference that Euler is held to: three single-axis quaternions, each built from the cosine
  // and sine of half its angle, multiplied with roll rightmost so that it acts first. It has no
  // shortcut for any input, so whatever Euler does to save work must agree with it.
  const auto product = [](Vec3 degrees) {
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    // The literal 0.5 is a double, so each float angle is widened before any arithmetic. A yaw of
    // 90 gives hy = pi/4. Doing this step in float would round early and change the last bits of
    // the result.
    const double hx = 0.5 * degrees.x * kRad, hy = 0.5 * degrees.y * kRad, hz = 0.5 * degrees.z * kRad;
    const glm::dquat pitch(std::cos(hx), std::sin(hx), 0, 0);
    const glm::dquat yaw(std::cos(hy), 0, std::sin(hy), 0);
    const glm::dquat roll(std::cos(hz), 0, 0, std::sin(hz));
    // The only narrowing to float is here, after the whole product; rounding the three factors
    // separately would give different bits.
    return Quat(yaw * pitch * roll);
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Values picked by hand: both zeros, whole turns, subnormals such as 1e-45f, the limits of
  // float, and infinities and NaNs of both signs. The memcmp below tells the two zeros apart, so
  // each of them is a case of its own.
  std::vector<float> yaws = {0.0f, -0.0f, 90, -90, 180, -180, 270, 360, -360, 720, kPi, -kPi, 1e-45f, -1e-45f,
                             std::numeric_limits<float>::min(), 1e-30f, -1e-7f, 1e6f, -3.5e7f, 1e30f,
                             std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), inf, -inf,
                             nan, -nan};
  // Covers a little more than two turns each way in about 3900 steps; 0.37 does not divide 90, so
  // the sweep is not confined to round angles.
  for (float y = -725; y < 725; y += 0.37f) yaws.push_back(y);
  // Scattered bit patterns reach exponents and signs a sweep does not.
  for (uint32_t bits = 0x1234567u, i = 0; i < 4000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which is well defined, and the start value is fixed,
    // so every run tests the same 4000 patterns and a failure can be repeated.
    bits = bits * 1664525u + 1013904223u;
    // Takes the bits as they are instead of converting the number, so a pattern may turn out to be
    // a NaN, an infinity or a subnormal. That is fine here, since the results are compared by
    // their bits.
    yaws.push_back(std::bit_cast<float>(bits));
  }
  // Pitches and rolls of -0, tiny or not finite must keep the full product too.
  const Vec3 others[] = {{0, 0, 0}, {-0.0f, 0, 0}, {0, 0, -0.0f}, {1e-45f, 0, 0}, {0, 0, nan}, {inf, 0, 0}, {30, 0, -15}};
  // The first entry, all +0, makes a pure heading. The other six differ from it in pitch or roll,
  // if only by the sign of a zero, and each is crossed with every yaw.
  for (const Vec3& other : others) {
    for (float y : yaws) {
      // Only the pitch and roll of `other` are taken; its y gives way to the yaw being tried.
      const Vec3 degrees{other.x, y, other.z};
      const Quat got = Euler(degrees), want = product(degrees);
      // Comparing with == would be wrong both ways: it takes 0 and -0 as equal, and a NaN as
      // different from itself. The message adds the yaw's bits in hex because decimal text cannot
      // tell all of these values apart.
      EXPECT_EQ(std::memcmp(&got, &want, sizeof(Quat)), 0)
          << "Euler(" << degrees.x << ", " << y << " [0x" << std::hex << std::bit_cast<uint32_t>(y) << std::dec
          << "], " << degrees.z << ") gave (" << got.w << ", " << got.x << ", " << got.y << ", " << got.z
          << ") for (" << want.w << ", " << want.x << ", " << want.y << ", " << want.z << ")";
    }
  }
}

// LookRotation must give a proper unit rotation for every forward, including along up.
TEST(Math, LookRotationIsAlwaysAValidRotation) {
  // Straight up and down are parallel to the default up, so they fix no sideways axis; the two
  // vectors beside them are off by 1e-7 and 1e-6, where such an axis would come from almost
  // nothing. {0, 1e-3, 0} is parallel and short as well, and {-3, 2, 1} is an ordinary direction
  // that is not unit length.
  const Vec3 forwards[] = {vec::kUp,           vec::kDown,          Vec3{0, 1, 1e-7f},
                           Vec3{1e-6f, -1, 0}, Vec3{0, 0, -1},      Vec3{-3, 2, 1},
                           Vec3{0, 1e-3f, 0}};
  for (const Vec3& f : forwards) {
    const Quat q = LookRotation(f);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << Str(f);
    // The forwards have different lengths while a rotated kForward has length 1, so f must be
    // normalised before the two are compared.
    EXPECT_LT(glm::length(q * vec::kForward - Normalized(f)), 1e-4f) << Str(f);
    // Up stays on the side of world up as far as the look allows.
    EXPECT_GE(Dot(q * vec::kUp, vec::kUp), -1e-4f) << Str(f);
  }
}

// A camera following a step in the target with a fixed frame time: arrives, never passes.
TEST(Math, SmoothDampSettlesWithoutOvershoot) {
  constexpr float kDt = 1.0f / 60.0f;  // s
  // The velocity is state carried from one call to the next, so each follower needs its own,
  // starting at rest.
  float x = 0, v = 0;
  Vec3 p{0, 0, 0}, pv{0, 0, 0};
  const Vec3 target{0, 0, 10};
  float lastX = x;
  for (int frame = 0; frame < 120; ++frame) {
    x = SmoothDamp(x, 10.0f, v, 0.3f, kDt);
    p = SmoothDamp(p, target, pv, 0.3f, kDt);
    // Fatal on purpose: once a frame has passed the target, the later frames would only repeat the
    // same failure.
    ASSERT_LE(x, 10.0f) << "frame " << frame << ": passed the target";
    ASSERT_GE(x, lastX) << "frame " << frame << ": moved backwards";
    ASSERT_LE(p.z, 10.0f) << "frame " << frame << ": vector form passed the target";
    lastX = x;
    // Frame 8 is the ninth step, and 9/60 is 0.15 s. Without this check a follower that hardly
    // moved would satisfy every bound inside the loop.
    if (frame == 8) {
      EXPECT_GT(x, 1.0f) << "after 0.15 s the follower should be well under way";
    }
  }
  EXPECT_NEAR(x, 10.0f, 0.05f) << "after 2 s (about 7 smooth times) it should have arrived";
  EXPECT_NEAR(p.z, 10.0f, 0.05f);
  // Start and target agree in x, so the vector form must not leak movement from z into it.
  EXPECT_FLOAT_EQ(p.x, 0.0f);

  float capped = 0, cv = 0;
  // The target is 100 units away so that the cap, not the easing, sets the pace: 60 frames of 1/60
  // s at 5 units/s make 5 units. The slack in the check is for rounding summed over the frames.
  for (int frame = 0; frame < 60; ++frame) capped = SmoothDamp(capped, 100.0f, cv, 0.3f, kDt, 5.0f);
  EXPECT_LE(capped, 5.0f + 1e-3f) << "with a 5 units/s cap, one second covers at most 5 units";
}

}  // namespace
}  // namespace rt
