// Hinge joints: a motor holding its speed against a load, a spring settling at its angle,
// limits holding against a motor, an arm between two dynamic bodies carrying its own weight,
// and switches flipped at run time. Cone-twist joints: each limit holding a limb pushed into
// it, and a limb that loses its collider (and with it its centre of mass) still held.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace physicstest;
using rt::Vec3;

namespace {

// Brakes its body with a constant torque about a world axis every fixed step.
class Load : public rt::Behaviour {
  RT_COMPONENT(Load, rt::Behaviour)
 public:
  Vec3 torque{0, 0, 0};  // N·m, world
  void FixedUpdate() override { GetComponent<rt::Rigidbody>()->AddTorque(torque); }
};
RT_REGISTER(Load) {}

class JointTest : public testing::Test {
 protected:
  rt::Engine engine;
  SceneBuilder scene{engine};

  // A 10 kg ball (inertia 0.64 kg·m² about any axis) hinged to the world at its centre.
  rt::HingeJoint* Wheel(Vec3 axis, Vec3 position = {0, 2, 0}) {
    rt::GameObject* wheel = scene.Ball("Wheel", position, 0.4f, 10);
    Body(wheel)->SetAngularDrag(0);
    auto* hinge = wheel->AddComponent<rt::HingeJoint>();
    hinge->SetAxis(axis);
    return hinge;
  }
};

TEST_F(JointTest, AMotorReachesAndHoldsItsSpeedAgainstALoadItCanCarry) {
  rt::HingeJoint* hinge = Wheel({1, 0, 0});
  auto* load = hinge->gameObject().AddComponent<Load>();
  load->torque = {-20, 0, 0};  // brakes a spin about +x
  hinge->SetUseMotor(true);
  hinge->SetMotor(rt::JointMotor{180, 100, false});  // deg/s, N·m
  engine.RunFrames(100, kFrame);

  EXPECT_NEAR(hinge->Velocity(), 180, 2) << "after 2 s the motor holds 180 deg/s against a 20 N·m load";
  EXPECT_NEAR(Body(&hinge->gameObject())->AngularVelocity().x, rt::kPi, 0.04f)
      << "the wheel spins about +x at pi rad/s (positive as AngleAxis turns it)";
  EXPECT_NEAR(Body(&hinge->gameObject())->AngularVelocity().y, 0, 1e-3f) << "only about the axis";
  EXPECT_NEAR(hinge->gameObject().transform().Position().y, 2, 1e-3f) << "the pivot holds the wheel in place";
  const float before = hinge->Angle();
  engine.Frame(kFrame);
  EXPECT_NEAR(rt::DeltaAngle(before, hinge->Angle()), 180 * kFrame, 0.2f) << "the angle advances 3.6 degrees a step";

  // A load beyond the motor's torque wins: 150 N·m against 100 N·m reverses the wheel.
  load->torque = {-150, 0, 0};
  engine.RunFrames(50, kFrame);
  EXPECT_LT(hinge->Velocity(), 0) << "an overloaded motor cannot hold its speed";

  // Turned off at run time, the wheel coasts to a stop under a small load.
  load->torque = {0, 0, 0};
  hinge->SetMotor(rt::JointMotor{360, 100, false});
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(hinge->Velocity(), 360, 4) << "a new motor record applies at once";
  hinge->SetUseMotor(false);
  load->torque = {-6.4f, 0, 0};  // 10 rad/s² on 0.64 kg·m²
  engine.RunFrames(25, kFrame);
  EXPECT_NEAR(hinge->Velocity(), 360 - 10 * 0.5f * rt::kRad2Deg, 5) << "without the motor only the load acts";
}

TEST_F(JointTest, AFreeSpinningMotorDrivesButNeverBrakes) {
  rt::HingeJoint* hinge = Wheel({0, 0, 1});
  hinge->SetUseMotor(true);
  hinge->SetMotor(rt::JointMotor{90, 50, true});
  engine.RunFrames(50, kFrame);
  EXPECT_NEAR(hinge->Velocity(), 90, 3) << "it drives up to its speed";
  Body(&hinge->gameObject())->SetAngularVelocity({0, 0, 6});  // 344 deg/s, faster than the motor
  engine.RunFrames(10, kFrame);
  EXPECT_GT(hinge->Velocity(), 300) << "spinning faster than its target, it lets go";
}

TEST_F(JointTest, ASpringDrivenHingeSettlesAtItsTargetAngle) {
  for (float target : {45.0f, -60.0f, 120.0f}) {
    rt::Engine local;
    SceneBuilder s{local};
    // A 1 m bar turning about +y through its centre, so gravity does not turn it.
    rt::GameObject* bar = s.Box("Bar", {0, 1, 0}, {1, 0.1f, 0.1f}, 1);
    auto* hinge = bar->AddComponent<rt::HingeJoint>();
    hinge->SetAxis({0, 1, 0});
    hinge->SetUseSpring(true);
    hinge->SetSpring(rt::JointSpring{20, 2, target});
    local.RunFrames(250, kFrame);
    EXPECT_NEAR(hinge->Angle(), target, 1) << "after 5 s the spring holds the bar at " << target << " degrees";
    EXPECT_NEAR(hinge->Velocity(), 0, 1) << "and it has stopped";
    const float yaw = rt::SignedAngle(Vec3{1, 0, 0}, bar->transform().Right(), Vec3{0, 1, 0});
    EXPECT_NEAR(yaw, target, 1) << "the angle is the bar's turn about the axis";
  }
}

TEST_F(JointTest, ASpringHoldsALightArmAsStiffAsAsked) {
  // A 1 kg, 0.5 m bar hinged to the world at one end about +z, level at the start: its weight
  // pulls with 1 * 9.81 * 0.25 = 2.45 N·m about the pivot. Sprung towards level, it sags by
  // torque / stiffness. A spring softened to the light bar's inertia would let it sag eight
  // times as far.
  struct Case {
    float stiffness;  // N·m per radian
    float sagDeg;     // 2.45 N·m / stiffness, in degrees
  } cases[] = {{100, 1.405f}, {400, 0.351f}};
  for (const Case& c : cases) {
    rt::Engine local;
    SceneBuilder s{local};
    rt::GameObject* bar = s.Box("Bar", {0.25f, 1, 0}, {0.5f, 0.05f, 0.05f}, 1);
    auto* hinge = bar->AddComponent<rt::HingeJoint>();
    hinge->SetAnchor({-0.25f, 0, 0});
    hinge->SetAxis({0, 0, 1});
    hinge->SetUseSpring(true);
    hinge->SetSpring(rt::JointSpring{c.stiffness, 2, 0});
    local.RunFrames(150, kFrame);
    EXPECT_NEAR(hinge->Angle(), -c.sagDeg, 0.1f)
        << "after 3 s a " << c.stiffness << " N·m/rad spring holds the bar " << c.sagDeg << " degrees below level";
    EXPECT_NEAR(hinge->Velocity(), 0, 0.5f) << "at rest";
  }
}

TEST_F(JointTest, LimitsHoldAgainstAMotorDrivingIntoThem) {
  // A door: a bar hinged at one end about +y, driven both ways into its stops.
  rt::GameObject* frame = scene.Box("Frame", {0, 1, 0}, {0.2f, 2, 0.2f}, 1);
  Body(frame)->SetIsKinematic(true);
  rt::GameObject* door = scene.Box("Door", {0.6f, 1, 0}, {1, 2, 0.05f}, 5);
  auto* hinge = door->AddComponent<rt::HingeJoint>();
  hinge->SetConnectedBody(Body(frame));
  hinge->SetAnchor({-0.5f, 0, 0});
  hinge->SetAxis({0, 1, 0});
  hinge->SetUseLimits(true);
  hinge->SetLimits(rt::JointLimits{-30, 45, 0});
  hinge->SetUseMotor(true);
  hinge->SetMotor(rt::JointMotor{200, 40, false});
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(hinge->Angle(), 45, 2) << "driven open, it stops at the upper limit";
  EXPECT_NEAR(hinge->connectedAnchor().x, 0.1f, 1e-4f) << "the connected anchor was placed at the pivot";

  hinge->SetMotor(rt::JointMotor{-200, 40, false});
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(hinge->Angle(), -30, 2) << "driven shut, it stops at the lower limit";

  hinge->SetUseLimits(false);
  engine.RunFrames(20, kFrame);
  EXPECT_LT(hinge->Angle(), -60) << "without limits the motor turns it on";
  const Vec3 pivot = door->transform().TransformPoint(hinge->anchor());
  EXPECT_NEAR(pivot.x, 0.1f, 0.01f) << "the door stays on its pivot";
  EXPECT_NEAR(pivot.z, 0, 0.01f);
}

TEST_F(JointTest, AnArmHingedToADynamicBaseIsHeldLiftedCaughtAndSwungUnderItsOwnWeight) {
  // A 40 kg block on the ground carries a 2 kg, 1 m arm hinged at its inner end about +z,
  // level at the start: gravity pulls on the arm with 2 * 9.81 * 0.5 = 9.8 N·m about the pivot.
  scene.Ground();
  rt::GameObject* base = scene.Box("Base", {0, 0.5f, 0}, {1, 1, 1}, 40);
  rt::GameObject* arm = scene.Box("Arm", {1, 1.05f, 0}, {1, 0.1f, 0.1f}, 2);
  auto* hinge = arm->AddComponent<rt::HingeJoint>();
  hinge->SetConnectedBody(Body(base));
  hinge->SetAnchor({-0.5f, 0, 0});
  hinge->SetAxis({0, 0, 1});
  hinge->SetUseLimits(true);
  hinge->SetLimits(rt::JointLimits{-45, 30, 0});
  hinge->SetUseMotor(true);
  hinge->SetMotor(rt::JointMotor{0, 30, false});  // deg/s, N·m: a brake three times the load
  const Vec3 basePosition = base->transform().Position();
  auto tipRise = [&] { return arm->transform().TransformPoint({0.5f, 0, 0}).y - 1.05f; };  // m above the pivot
  auto pivotGap = [&] {
    const Vec3 onArm = arm->transform().TransformPoint(hinge->anchor());
    const Vec3 onBase = base->transform().TransformPoint(hinge->connectedAnchor());
    return rt::Magnitude(onArm - onBase);
  };

  engine.RunFrames(50, kFrame);
  ASSERT_TRUE(hinge->IsInWorld());
  // The solver's ten passes leave a motor at zero speed creeping by about 1.5 deg/s under
  // this load; without the motor the arm would have fallen onto its lower limit.
  EXPECT_NEAR(hinge->Angle(), 0, 2.5f) << "after 1 s the motor at zero speed holds the arm level against its weight";
  EXPECT_NEAR(tipRise(), 0, 0.045f) << "the tip has barely sagged";
  EXPECT_LT(pivotGap(), 0.005f) << "the pivot holds the arm to the base";

  hinge->SetMotor(rt::JointMotor{60, 30, false});
  engine.RunFrames(10, kFrame);
  EXPECT_NEAR(hinge->Velocity(), 60, 3) << "0.2 s later the motor lifts the arm at 60 deg/s under its load";
  engine.RunFrames(65, kFrame);
  EXPECT_NEAR(hinge->Angle(), 30, 1.5f) << "after 1.5 s of lifting the upper limit stops the arm at 30 degrees";
  EXPECT_NEAR(hinge->Velocity(), 0, 2) << "and holds it there against the motor";
  EXPECT_NEAR(tipRise(), 0.5f, 0.03f) << "the tip stands sin 30 degrees of the arm's length above the pivot";

  hinge->SetUseMotor(false);
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(hinge->Angle(), -45, 2) << "2 s after the motor lets go the lower limit carries the fallen arm";
  EXPECT_NEAR(hinge->Velocity(), 0, 2) << "at rest";
  EXPECT_NEAR(tipRise(), -0.707f, 0.03f) << "its tip sin 45 degrees of its length below the pivot";
  EXPECT_LT(pivotGap(), 0.005f) << "the pivot holds after the arm struck the limit";

  // Without limits the arm swings as a pendulum: from rest at -45 degrees its centre of mass
  // falls 0.146 m to the bottom, where a 1 m rod about its end (0.67 kg·m²) turns at
  // sqrt(2 * 2 * 9.81 * 0.146 / 0.67) = 2.9 rad/s = 167 deg/s, and it rises to -135 degrees.
  hinge->SetUseLimits(false);
  float lowest = 0, fastest = 0;
  for (int frame = 0; frame < 60; ++frame) {
    engine.Frame(kFrame);
    lowest = std::min(lowest, hinge->Angle());
    fastest = std::max(fastest, std::fabs(hinge->Velocity()));
  }
  EXPECT_NEAR(fastest, 167, 5) << "the free swing is as fast at the bottom as its fall allows";
  EXPECT_NEAR(lowest, -135, 3) << "and rises on the far side as high as it started";
  EXPECT_LT(pivotGap(), 0.005f) << "the pivot holds through the swing";
  EXPECT_LT(rt::Magnitude(base->transform().Position() - basePosition), 0.01f)
      << "the base took the arm's load without sliding or tipping";
  EXPECT_NEAR(arm->transform().Position().z, 0, 1e-3f) << "the arm stays in the plane across its axis";
}

// A 1 m, 2 kg bar along +x, held at its inner end to a kinematic post by a cone-twist joint
// twisting about the bar (+x) and swinging first about +y: swing 1 turns the bar towards -z,
// swing 2 (about +z) tilts it up or down, the twist rolls it about itself.
struct Limb {
  rt::GameObject* bar = nullptr;
  rt::ConeTwistJoint* joint = nullptr;

  explicit Limb(SceneBuilder& scene) {
    rt::GameObject* post = scene.Box("Post", {0, 2, 0}, {0.1f, 0.1f, 0.1f}, 1);
    Body(post)->SetIsKinematic(true);
    bar = scene.Box("Bar", {0.55f, 2, 0}, {1, 0.1f, 0.1f}, 2);
    Body(bar)->SetAngularDrag(2);
    joint = bar->AddComponent<rt::ConeTwistJoint>();
    joint->SetConnectedBody(Body(post));
    joint->SetAnchor({-0.5f, 0, 0});
    joint->SetAxis({1, 0, 0});
    joint->SetSwingAxis({0, 1, 0});
    joint->SetTwistMin(-10);
    joint->SetTwistMax(40);
    joint->SetSwing1Limit(25);
    joint->SetSwing2Limit(20);
  }
  // The bar's turn about world `about` from where it started (degrees).
  float SwingAbout(Vec3 about) const { return rt::SignedAngle(Vec3{1, 0, 0}, bar->transform().Right(), about); }
  float Twist() const { return rt::SignedAngle(Vec3{0, 1, 0}, bar->transform().Up(), bar->transform().Right()); }
  // How far the bar's end has left the pivot (m).
  float PivotGap() const { return rt::Distance(bar->transform().TransformPoint(joint->anchor()), Vec3{0.05f, 2, 0}); }
};

TEST_F(JointTest, AConeTwistJointHoldsEachSwingAndTheTwistAtItsLimit) {
  enum class Measure { AboutY, AboutZ, Twist };
  struct Case {
    const char* what;
    Vec3 torque;  // N·m, world, held for 2 s
    bool gravity;
    Measure measure;
    float expected;  // degrees
  } cases[] = {
      {"the bar's own weight tilts it down to swing 2", {0, 0, 0}, true, Measure::AboutZ, -20},
      {"a push about +y swings it to swing 1", {0, 6, 0}, false, Measure::AboutY, 25},
      {"a push about -y the same way the other side", {0, -6, 0}, false, Measure::AboutY, -25},
      {"a roll about +x twists it to the upper twist limit", {4, 0, 0}, false, Measure::Twist, 40},
      {"a roll about -x twists it to the lower twist limit", {-4, 0, 0}, false, Measure::Twist, -10},
  };
  for (const Case& c : cases) {
    rt::Engine local;
    SceneBuilder s{local};
    Limb limb(s);
    Body(limb.bar)->SetUseGravity(c.gravity);
    limb.bar->AddComponent<Load>()->torque = c.torque;
    local.RunFrames(100, kFrame);
    ASSERT_TRUE(limb.joint->IsInWorld()) << c.what;
    const float angle = c.measure == Measure::AboutY   ? limb.SwingAbout({0, 1, 0})
                        : c.measure == Measure::AboutZ ? limb.SwingAbout({0, 0, 1})
                                                       : limb.Twist();
    EXPECT_NEAR(angle, c.expected, 2.5f) << c.what << ": after 2 s";
    EXPECT_LT(limb.PivotGap(), 0.01f) << c.what << ": the pivot holds the bar to the post";
    if (c.measure == Measure::Twist) {
      EXPECT_NEAR(limb.SwingAbout({0, 1, 0}), 0, 1) << c.what << ": a roll does not swing the bar";
    }
  }
}

TEST_F(JointTest, AConeTwistLimbKeepsItsPivotAndLimitsWhenItsColliderComesAndGoes) {
  // A ragdoll limb's collider is off while it is carried and on once it falls: the centre of
  // mass moves from the object's origin to the collider and the joint is rebuilt.
  Limb limb(scene);
  auto* box = limb.bar->GetComponent<rt::BoxCollider>();
  box->SetEnabled(false);
  Body(limb.bar)->SetIsKinematic(true);
  engine.RunFrames(10, kFrame);
  EXPECT_LT(limb.PivotGap(), 1e-3f) << "carried, the bar stays where it was put";

  box->SetEnabled(true);
  Body(limb.bar)->SetIsKinematic(false);
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(limb.SwingAbout({0, 0, 1}), -20, 2.5f) << "let go, it hangs at its swing limit";
  EXPECT_LT(limb.PivotGap(), 0.01f) << "held at its pivot";
}

}  // namespace
