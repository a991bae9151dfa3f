// The suspension's drawing parts on a small arm built in code: the spring stretched between
// its mount and the arm, springs that lack a part, and arms that are not hinged to anything.

#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/AngularAbsorber.h"
#include "vehicle/QuadBike.h"
#include "vehicle/Spring.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using rt::Vec3;

constexpr float kFrame = 0.02f;

// A bike frame (kinematic, no gravity) with one arm: the arm body and, at the hinge, its
// absorber, whose spring rises 0.25 m from the arm's end (0.3 m out along the arm) to a mount
// above it. The coil starts at a Z scale of 1.5.
struct Arm {
  rt::Engine engine;
  rt::Rigidbody* frame = nullptr;
  rt::Rigidbody* armBody = nullptr;
  game::AngularAbsorber* absorber = nullptr;
  game::Spring* spring = nullptr;
  rt::Transform* coil = nullptr;
  int notified = 0;

  explicit Arm(const std::function<void(Arm&)>& configure = {}) {
    engine.BeginCreation();
    rt::GameObject* bike = engine.CreateObject("Bike");
    frame = Kinematic(*bike);
    bike->AddComponent<game::QuadBike>()->body = frame;
    rt::GameObject* arm = engine.CreateObject("RearLeftArm", &bike->transform());
    armBody = Kinematic(*arm);
    spring = arm->AddComponent<game::Spring>();
    rt::GameObject* hinge = engine.CreateObject("RearLeftAngularAbsorber", &bike->transform());
    absorber = hinge->AddComponent<game::AngularAbsorber>();
    absorber->body = armBody;
    absorber->connectedBody = frame;
    rt::GameObject* up = engine.CreateObject("RearLeftSpringUpDetail", &hinge->transform());
    up->transform().SetLocalPosition({0, 0.25f, 0.3f});
    rt::GameObject* upPivot = engine.CreateObject("RearLeftSpringUpPivot", &up->transform());
    coil = &engine.CreateObject("RearLeftSpring", &up->transform())->transform();
    coil->SetLocalScale({0.5f, 0.5f, 1.5f});
    rt::GameObject* down = engine.CreateObject("RearLeftSpringDownDetail", &hinge->transform());
    down->transform().SetLocalPosition({0, 0, 0.3f});
    rt::GameObject* downPivot = engine.CreateObject("RearLeftSpringDownPivot", &down->transform());
    spring->TryToSetFromEditorWindow(&down->transform(), &up->transform(), &downPivot->transform(),
                                     &upPivot->transform(), coil);
    absorber->OnUpdade.Subscribe([this] { ++notified; });
    if (configure) configure(*this);
    engine.EndCreation();
  }
  static rt::Rigidbody* Kinematic(rt::GameObject& object) {
    auto* rb = object.AddComponent<rt::Rigidbody>();
    rb->SetIsKinematic(true);
    rb->SetUseGravity(false);
    return rb;
  }
};

TEST(SpringTest, TheCoilStretchesWithTheDistanceBetweenItsPivots) {
  // The arm's end rises or drops with the whole absorber; the mount stays on the frame.
  struct Case {
    float riseM;  // of the arm's end from where it started
    float coilZ;  // the coil's Z scale then
  } cases[] = {{0.05f, 1.2f}, {0, 1.5f}, {-0.05f, 1.8f}};
  for (const Case& c : cases) {
    Arm arm;
    arm.engine.Frame(kFrame);
    EXPECT_FLOAT_EQ(arm.spring->detailsStartDistance, 0.25f) << "measured before the first frame";
    arm.engine.Settle();
    const Vec3 before = arm.coil->LocalScale();
    arm.absorber->transform().SetLocalPosition({0, c.riseM, 0});
    arm.engine.Frame(kFrame);
    EXPECT_EQ(arm.coil->LocalScale(), before) << "the parts wait until the scene is read";
    arm.engine.Settle();
    const Vec3 scale = arm.coil->LocalScale();
    EXPECT_NEAR(scale.z, c.coilZ, 1e-4f) << "pivots " << 0.25f - c.riseM << " m apart against 0.25 m at start";
    EXPECT_EQ(scale.x, 0.5f) << "the coil keeps its width";
    EXPECT_EQ(scale.y, 0.5f);
    const rt::Transform& down = *arm.spring->springDownDetail;
    const rt::Transform& up = *arm.spring->springUpDetail;
    EXPECT_NEAR(rt::Dot(down.Forward(), rt::Normalized(up.Position() - down.Position())), 1, 1e-4f)
        << "the end pieces face each other";
    EXPECT_NEAR(rt::Dot(up.Forward(), rt::Normalized(down.Position() - up.Position())), 1, 1e-4f);
  }
}

TEST(SpringTest, ASpringMissingAPartOrNeverAttachedSwitchesItselfOff) {
  Arm withoutPivot([](Arm& a) { a.spring->upPivot = nullptr; });
  withoutPivot.absorber->transform().SetLocalPosition({0, 0.05f, 0});
  withoutPivot.engine.Frame(kFrame);
  EXPECT_FALSE(withoutPivot.spring->IsEnabled()) << "a spring without its upper pivot is off before its first frame";
  EXPECT_EQ(withoutPivot.coil->LocalScale().z, 1.5f) << "and never stretched";

  // An arm with nothing to hang on does not attach its spring.
  Arm loose([](Arm& a) { a.absorber->connectedBody = nullptr; });
  loose.engine.Frame(kFrame);
  EXPECT_FALSE(loose.spring->IsEnabled()) << "a spring that was never attached switches itself off";
}

TEST(SpringTest, TryToSetFindsThePartsByTheirNames) {
  // The parts' names all hold "Spring" as well; the end pieces and pivots are still told apart,
  // because the end piece and pivot tests come before the coil's.
  Arm arm;
  game::Spring& s = *arm.spring;
  rt::Transform* const given[] = {s.springDownDetail.Get(), s.springUpDetail.Get(), s.downPivot.Get(), s.upPivot.Get(),
                                  s.spring.Get()};
  s.TryToSetFromEditorWindow(nullptr, nullptr, nullptr, nullptr, nullptr);
  s.TryToSet(&arm.frame->transform());  // the end pieces moved up to the frame when attached
  rt::Transform* const found[] = {s.springDownDetail.Get(), s.springUpDetail.Get(), s.downPivot.Get(), s.upPivot.Get(),
                                  s.spring.Get()};
  const char* const part[] = {"lower end piece", "upper end piece", "lower pivot", "upper pivot", "coil"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(found[i], nullptr) << part[i];
    EXPECT_EQ(found[i], given[i]) << part[i] << " found as " << found[i]->Name();
  }
}

TEST(AngularAbsorberTest, AnArmFollowsItsBodyAndNotifiesOnlyWhenHinged) {
  Arm hinged;
  EXPECT_EQ(hinged.absorber->springDetail.Get(), hinged.spring) << "the spring on the arm body is the arm's";
  EXPECT_EQ(hinged.absorber->upDirection, 1);
  hinged.armBody->transform().SetRotation(rt::Euler(-20, 0, 0));  // the arm swings up 20 degrees
  hinged.engine.Frame(kFrame);
  EXPECT_NEAR(rt::Angle(hinged.absorber->transform().Rotation(), rt::Euler(-20, 0, 0)), 0, 0.01f)
      << "late in the frame the absorber turns with its arm";
  EXPECT_EQ(hinged.notified, 1) << "and then tells its wheels, once a frame";

  Arm loose([](Arm& a) { a.absorber->connectedBody = nullptr; });
  loose.armBody->transform().SetRotation(rt::Euler(-20, 0, 0));
  loose.engine.Frame(kFrame);
  EXPECT_EQ(loose.notified, 0) << "an arm without a connected body notifies no wheel";
  EXPECT_NEAR(rt::Angle(loose.absorber->transform().Rotation(), rt::Quat{1, 0, 0, 0}), 0, 0.01f) << "nor turns";

  // An arm mounted on its side counts as upright; one mounted upside down keeps that way up.
  struct Case {
    float rollDeg;
    float upDirection;
  } cases[] = {{90, 1}, {180, -1}};
  for (const Case& c : cases) {
    Arm mounted([&](Arm& a) { a.absorber->transform().SetLocalRotation(rt::Euler(0, 0, c.rollDeg)); });
    EXPECT_EQ(mounted.absorber->upDirection, c.upDirection) << "rolled " << c.rollDeg << " degrees";
  }
}

}  // namespace
