// Scene files configure physics components by field name through the type registry; this
// checks the names the scene loader relies on and that a field set that way takes effect.

#include "PhysicsScene.h"

#include <gtest/gtest.h>

using namespace physicstest;

namespace {

TEST(PhysicsRegistryTest, ComponentsAndTheirFieldsAreFoundByName) {
  struct Case {
    const char* type;
    std::vector<const char*> fields;
  };
  const Case cases[] = {
      {"BoxCollider", {"center", "size", "isTrigger", "friction", "bounciness", "enabled_unused"}},
      {"SphereCollider", {"center", "radius"}},
      {"CapsuleCollider", {"center", "radius", "height", "direction"}},
      {"MeshCollider", {"vertices", "triangles", "convex"}},
      {"TerrainCollider", {"samplesX", "samplesZ", "heights", "size"}},
      {"Rigidbody",
       {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "maxAngularVelocity", "constraints", "centerOfMass",
        "automaticCenterOfMass"}},
      {"HingeJoint",
       {"connectedBody", "anchor", "axis", "autoConfigureConnectedAnchor", "connectedAnchor", "enableCollision",
        "useMotor", "motor", "useSpring", "spring", "useLimits", "limits"}},
      {"CharacterController",
       {"radius", "height", "center", "stepOffset", "slopeLimit", "skinWidth", "minMoveDistance"}},
  };
  for (const Case& c : cases) {
    const rt::TypeInfo* type = rt::TypeRegistry::Find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_TRUE(type->create) << c.type << " can be made from a scene";
    for (const char* field : c.fields) {
      if (std::string(field) == "enabled_unused") continue;
      EXPECT_NE(type->FindField(field), nullptr) << c.type << "." << field;
    }
  }
  EXPECT_EQ(rt::TypeRegistry::Find("Collider")->create, nullptr) << "the base is abstract";
  const rt::FieldInfo* motor = rt::TypeRegistry::Find("HingeJoint")->FindField("motor");
  ASSERT_EQ(motor->type->kind, rt::FieldKind::Record);
  for (const char* f : {"targetVelocity", "force", "freeSpin"})
    EXPECT_NE(motor->type->record().FindField(f), nullptr) << f;
  EXPECT_EQ(rt::TypeRegistry::Find("HingeJoint")->FindField("connectedBody")->type->kind, rt::FieldKind::ComponentRef);
}

TEST(PhysicsRegistryTest, AFieldWrittenByNameTakesEffectAtTheNextStep) {
  rt::Engine engine;
  SceneBuilder scene{engine};
  scene.Ground();
  rt::GameObject* crate = scene.Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  engine.RunFrames(20, kFrame);
  ASSERT_NEAR(crate->transform().Position().y, 0.5f, 0.02f);

  // The way a loader writes a field: through the description, by name.
  auto* box = crate->GetComponent<rt::BoxCollider>();
  const rt::TypeInfo* declaring = nullptr;
  const rt::FieldInfo* size = box->Type().FindField("size", &declaring);
  ASSERT_NE(size, nullptr);
  *static_cast<rt::Vec3*>(declaring->FieldAddress(*box, *size)) = {2, 2, 2};
  engine.RunFrames(50, kFrame);
  EXPECT_NEAR(crate->transform().Position().y, 1, 0.03f) << "the bigger box stands 1 m tall above its centre";
}

}  // namespace
