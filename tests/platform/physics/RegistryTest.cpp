// Scene files configure physics components by field name through the type registry: a scene
// that sets every physics field must reach the members the physics world reads, and a field
// written by name later must take effect at the next step.

#include "PhysicsScene.h"
#include "platform/scene/SceneFile.h"

#include <gtest/gtest.h>

using namespace physicstest;

namespace {

// Every field of every physics component, each with a value other than its default. The
// terrain is the floor the crate lands on; the trapdoor is switched off by the component's
// own "enabled" flag (not a field), so the parcel above it falls through.
constexpr const char* kEveryField = R"({
  "name": "PhysicsFields",
  "objects": [
    {"name": "Hill", "position": [-20, 0, -20], "components": [
      {"type": "TerrainCollider", "fields": {"samplesX": 2, "samplesZ": 2, "heights": [0, 0, 0, 0],
                                            "size": [40, 10, 40]}}]},
    {"name": "Crate", "position": [0, 3, 0], "components": [
      {"type": "BoxCollider", "fields": {"center": [0, -0.5, 0], "size": [2, 2, 2], "friction": 0.2,
                                        "bounciness": 0.1, "isTrigger": false}},
      {"type": "Rigidbody", "fields": {"mass": 4, "drag": 0.5, "angularDrag": 0.3, "useGravity": true,
                                      "isKinematic": false, "maxAngularVelocity": 20, "constraints": 112,
                                      "centerOfMass": [0, 0.1, 0], "automaticCenterOfMass": false}}]},
    {"name": "Ball", "position": [-5, 1, 5], "components": [
      {"type": "SphereCollider", "fields": {"center": [0, 0, 0.25], "radius": 0.75, "isTrigger": true}}]},
    {"name": "Pill", "position": [5, 0, -5], "components": [
      {"type": "CapsuleCollider", "fields": {"center": [0, 1, 0], "radius": 0.3, "height": 1.5, "direction": 2}}]},
    {"name": "Rock", "position": [10, 0, 10], "components": [
      {"type": "MeshCollider", "fields": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1], [0, 1, 0]],
                                         "triangles": [0, 1, 2, 0, 2, 3], "convex": true}}]},
    {"name": "Frame", "position": [0, 5, 10], "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
    {"name": "Door", "position": [1, 5, 10], "components": [
      {"type": "BoxCollider", "fields": {"size": [1, 2, 0.1]}},
      {"type": "Rigidbody"},
      {"type": "HingeJoint", "fields": {
        "connectedBody": {"ref": "Frame"}, "anchor": [-0.5, 0, 0], "axis": [0, 1, 0],
        "autoConfigureConnectedAnchor": false, "connectedAnchor": [0.5, 0, 0], "enableCollision": true,
        "useMotor": true, "motor": {"targetVelocity": 90, "force": 10, "freeSpin": true},
        "useSpring": true, "spring": {"spring": 5, "damper": 1, "targetPosition": 30},
        "useLimits": true, "limits": {"min": -45, "max": 60, "bounciness": 0.2}}}]},
    {"name": "Arm", "position": [0, 5, 12], "components": [
      {"type": "CapsuleCollider", "fields": {"radius": 0.1, "height": 0.6, "direction": 0}},
      {"type": "Rigidbody"},
      {"type": "ConeTwistJoint", "fields": {
        "connectedBody": {"ref": "Frame"}, "anchor": [-0.3, 0, 0], "axis": [1, 0, 0], "swingAxis": [0, 0, 1],
        "twistMin": -15, "twistMax": 35, "swing1Limit": 40, "swing2Limit": 25}}]},
    {"name": "Walker", "position": [-10, 0, -10], "components": [
      {"type": "CharacterController", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0],
                                                "stepOffset": 0.25, "slopeLimit": 50, "skinWidth": 0.05,
                                                "minMoveDistance": 0.002}}]},
    {"name": "Trapdoor", "position": [30, 0, 0], "components": [
      {"type": "BoxCollider", "enabled": false, "fields": {"size": [4, 1, 4]}}]},
    {"name": "Parcel", "position": [30, 1.5, 0], "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody"}]}
  ]
})";

// The first T on the named object of the built scene, or null.
template <class T>
T* On(rt::Engine& engine, const char* object) {
  // Either way of failing ends in null: no object of that name, or an object without a T. Callers
  // therefore assert on the pointer before reading through it, and name the object in the message
  // where they can.
  rt::GameObject* o = engine.Find(object);
  return o ? o->GetComponent<T>() : nullptr;
}

// Works in two stages: the members are compared with the values written in kEveryField, then the
// scene is run to show that the physics world acts on them. The numbers stand both in the scene
// text and in the expectations, so a change to one needs the same change in the other.
TEST(PhysicsRegistryTest, ASceneFileReachesEveryPhysicsFieldByName) {
  rt::Engine engine;
  rt::SceneReader reader(std::string(kEveryField), "PhysicsFields.json", &engine);
  // Checking comes before building, and each error found is reported as its own failure, so one
  // run shows the full list. The assertion after the loop then stops the test before Build is
  // given a scene that did not pass.
  reader.CheckAll();
  for (const rt::SceneError& e : reader.Errors()) ADD_FAILURE() << e.Line();
  ASSERT_TRUE(reader.Ok());
  reader.Build(engine);

  const auto* hill = On<rt::TerrainCollider>(engine, "Hill");
  ASSERT_NE(hill, nullptr) << "Hill";
  // Terrain settings are plain members, as are those of the character controller further down; the
  // box, sphere, capsule and mesh colliders, the bodies and the joints are read through getters.
  EXPECT_EQ(hill->samplesX, 2);
  EXPECT_EQ(hill->samplesZ, 2);
  EXPECT_EQ(hill->heights, (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(hill->size, rt::Vec3(40, 10, 40));

  const auto* box = On<rt::BoxCollider>(engine, "Crate");
  ASSERT_NE(box, nullptr) << "Crate";
  EXPECT_EQ(box->center(), rt::Vec3(0, -0.5f, 0));
  EXPECT_EQ(box->size(), rt::Vec3(2, 2, 2));
  // Compared exactly, without a tolerance: the 0.2 in the text must arrive as the very float that
  // 0.2f denotes, so a reader that rounded differently would fail here.
  EXPECT_EQ(box->friction(), 0.2f) << "a field of the Collider base, through the derived type";
  EXPECT_EQ(box->bounciness(), 0.1f);
  const auto* body = On<rt::Rigidbody>(engine, "Crate");
  ASSERT_NE(body, nullptr) << "Crate";
  EXPECT_EQ(body->mass(), 4);
  EXPECT_EQ(body->drag(), 0.5f);
  EXPECT_EQ(body->angularDrag(), 0.3f);
  EXPECT_EQ(body->maxAngularVelocity(), 20);
  // The scene gives the constraints as the bare number 112, which has to equal this flag
  // combination. Renumbering the flags would change the meaning of such scene files, and this line
  // would show it.
  EXPECT_EQ(body->constraints(), rt::RigidbodyConstraints::kFreezeRotation);
  EXPECT_EQ(body->centerOfMass(), rt::Vec3(0, 0.1f, 0));
  EXPECT_FALSE(body->automaticCenterOfMass());
  // Kept for the joints below: both the Door and the Arm name "Frame" as their connected body and
  // must hold this same pointer, not merely an equal body.
  const auto* frame = On<rt::Rigidbody>(engine, "Frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isKinematic());

  const auto* ball = On<rt::SphereCollider>(engine, "Ball");
  ASSERT_NE(ball, nullptr) << "Ball";
  EXPECT_EQ(ball->center(), rt::Vec3(0, 0, 0.25f));
  EXPECT_EQ(ball->radius(), 0.75f);
  EXPECT_TRUE(ball->isTrigger());
  const auto* pill = On<rt::CapsuleCollider>(engine, "Pill");
  ASSERT_NE(pill, nullptr) << "Pill";
  EXPECT_EQ(pill->center(), rt::Vec3(0, 1, 0));
  EXPECT_EQ(pill->radius(), 0.3f);
  EXPECT_EQ(pill->height(), 1.5f);
  EXPECT_EQ(pill->direction(), 2);
  const auto* rock = On<rt::MeshCollider>(engine, "Rock");
  ASSERT_NE(rock, nullptr) << "Rock";
  EXPECT_EQ(rock->vertices().size(), 4u);
  EXPECT_EQ(rock->vertices()[3], rt::Vec3(0, 1, 0));
  EXPECT_EQ(rock->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_TRUE(rock->convex());

  const auto* hinge = On<rt::HingeJoint>(engine, "Door");
  ASSERT_NE(hinge, nullptr) << "Door";
  EXPECT_EQ(hinge->connectedBody().Get(), frame) << "a reference takes the named object's body";
  EXPECT_EQ(hinge->anchor(), rt::Vec3(-0.5f, 0, 0));
  EXPECT_EQ(hinge->axis(), rt::Vec3(0, 1, 0));
  EXPECT_FALSE(hinge->autoConfigureConnectedAnchor());
  EXPECT_EQ(hinge->connectedAnchor(), rt::Vec3(0.5f, 0, 0));
  EXPECT_TRUE(hinge->enableCollision());
  EXPECT_TRUE(hinge->useMotor() && hinge->useSpring() && hinge->useLimits());
  // The braced values are positional: target velocity, force, free spin. The spring below is
  // spring, damper, target position, and the limits are min, max, bounciness.
  EXPECT_EQ(hinge->motor(), (rt::JointMotor{90, 10, true})) << "records are read member by member";
  EXPECT_EQ(hinge->spring(), (rt::JointSpring{5, 1, 30}));
  EXPECT_EQ(hinge->limits(), (rt::JointLimits{-45, 60, 0.2f}));

  const auto* cone = On<rt::ConeTwistJoint>(engine, "Arm");
  ASSERT_NE(cone, nullptr) << "Arm";
  EXPECT_EQ(cone->connectedBody().Get(), frame) << "the shared joint fields come with the kind";
  EXPECT_EQ(cone->anchor(), rt::Vec3(-0.3f, 0, 0));
  EXPECT_EQ(cone->swingAxis(), rt::Vec3(0, 0, 1));
  EXPECT_EQ(cone->twistMin(), -15);
  EXPECT_EQ(cone->twistMax(), 35);
  EXPECT_EQ(cone->swing1Limit(), 40);
  EXPECT_EQ(cone->swing2Limit(), 25);

  const auto* walker = On<rt::CharacterController>(engine, "Walker");
  ASSERT_NE(walker, nullptr) << "Walker";
  EXPECT_EQ(walker->radius, 0.4f);
  EXPECT_EQ(walker->height, 1.8f);
  EXPECT_EQ(walker->center, rt::Vec3(0, 0.9f, 0));
  EXPECT_EQ(walker->stepOffset, 0.25f);
  EXPECT_EQ(walker->slopeLimit, 50);
  EXPECT_EQ(walker->skinWidth, 0.05f);
  EXPECT_EQ(walker->minMoveDistance, 0.002f);

  // The lookup finds a component that is switched off too, so a null here would mean that it was
  // not built at all.
  const auto* trapdoor = On<rt::BoxCollider>(engine, "Trapdoor");
  ASSERT_NE(trapdoor, nullptr);
  EXPECT_FALSE(trapdoor->IsEnabled());
  EXPECT_EQ(rt::BoxCollider::StaticType().FindField("enabled"), nullptr) << "enabled is the component's flag";

  // Runs 2 s in steps of 0.02 s. The crate's box has its centre 0.5 m below the origin and a half
  // height of 1 m, so its underside is 1.5 m below the origin and it comes to rest at y = 1.5 on
  // terrain of height 0. It starts at y = 3 and has only 1.5 m to fall, which leaves time to
  // settle.
  engine.RunFrames(100, kFrame);
  EXPECT_NEAR(engine.Find("Crate")->transform().Position().y, 1.5f, 0.03f)
      << "after 2 s the crate rests on the terrain, its 2 m box hanging 0.5 m below its origin";
  // Free fall for 2 s covers about 19.6 m, taking the parcel from 1.5 to roughly -18. A trapdoor
  // that still held would keep it above 0, so -5 separates the two cases clearly.
  EXPECT_LT(engine.Find("Parcel")->transform().Position().y, -5) << "the disabled trapdoor holds nothing up";
}

TEST(PhysicsRegistryTest, AnAbstractBaseIsRefusedAsAComponentOfASceneFile) {
  const auto errors = rt::ValidateSceneText(R"({"objects": [{"name": "X", "components": [{"type": "Collider"}]}]})",
                                            "Abstract.json");
  // Has to be an assertion that stops the test, since the next check reads errors[0].
  ASSERT_EQ(errors.size(), 1u);
  // The whole line is compared, so its wording is fixed by this test: the file name passed in, the
  // path to the offending value with indices counted from 0, then what was expected and what was
  // found.
  EXPECT_EQ(errors[0].Line(),
            "Abstract.json: /objects/0/components/0/type: expected a component type that can be created, found "
            "abstract type \"Collider\"");
}

// Settings set at run time reach the world through their setters, which hand the component to
// the world: a step takes up what changed on it, and nothing else.
TEST(PhysicsRegistryTest, SettingsSetAtRunTimeTakeEffectAtTheNextStep) {
  rt::Engine engine;
  SceneBuilder scene{engine};
  scene.Ground();
  rt::GameObject* crate = scene.Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  rt::GameObject* ball = scene.Ball("Ball", {3, 0.5f, 0}, 0.5f, 1);
  engine.RunFrames(20, kFrame);
  ASSERT_NEAR(crate->transform().Position().y, 0.5f, 0.02f);
  // Read after the settling frames, so that bodies built while the scene was set up do not count
  // towards the difference below.
  const int64_t rebuiltBefore = engine.Get<rt::PhysicsWorld>().Stats().bodyRebuilds;

  // The size changes but the position does not: with the centre still at 0.5 and a half height now
  // of 1, the box reaches down to -0.5. The contact has to push it up by 0.5 m, and the 50 frames
  // give it time to do so. Sideways it now reaches x = 1, still clear of the ball, whose near side
  // is at 2.5.
  crate->GetComponent<rt::BoxCollider>()->SetSize({2, 2, 2});
  ball->GetComponent<rt::SphereCollider>()->SetRadius(0.5f);  // the same value: nothing to do
  engine.RunFrames(50, kFrame);
  EXPECT_NEAR(crate->transform().Position().y, 1, 0.03f) << "the bigger box stands 1 m tall above its centre";
  // A difference of 2 would mean that the unchanged radius also caused a rebuild, and 0 that the
  // new size never reached the world. It is checked before the switches below, which could add
  // rebuilds of their own.
  EXPECT_EQ(engine.Get<rt::PhysicsWorld>().Stats().bodyRebuilds - rebuiltBefore, 1) << "only the crate was rebuilt";

  ball->GetComponent<rt::Rigidbody>()->SetIsKinematic(true);
  // Reached through the base type: asking for a Collider finds the crate's BoxCollider.
  crate->GetComponent<rt::Collider>()->SetIsTrigger(true);
  // One step lets both switches take effect before the ball is moved, so the move is made on a
  // body that is already kinematic.
  engine.RunFrames(1, kFrame);
  ball->transform().SetPosition({3, 5, 0});
  engine.RunFrames(50, kFrame);
  // Over these 50 frames a body still under gravity would drop about 4.9 m, far beyond the
  // tolerance.
  EXPECT_NEAR(ball->transform().Position().y, 5, 1e-4f) << "made kinematic, the ball stays where it is put";
  EXPECT_LT(crate->transform().Position().y, 0) << "made a trigger, the crate falls through the ground";
}

}  // namespace
