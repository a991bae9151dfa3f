#pragma once
// Scene building for the physics tests: ground, boxes, balls, and a behaviour that journals
// the trigger and collision callbacks its object receives.

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace physicstest {

inline constexpr float kFrame = 0.02f;  // s, one fixed step per frame

// Every callback of every ContactJournal, in delivery order: "TriggerEnter Zone<-Ball".
std::vector<std::string>& Events();

class ContactJournal : public rt::Behaviour {
  RT_COMPONENT(ContactJournal, rt::Behaviour)
 public:
  std::string label;            // defaults to the object's name
  rt::Collision lastCollision;  // the last OnCollisionEnter, contacts dropped
  std::vector<rt::ContactPoint> lastContacts;

  void OnTriggerEnter(rt::Collider& other) override { Note("TriggerEnter", other); }
  void OnTriggerExit(rt::Collider& other) override { Note("TriggerExit", other); }
  void OnCollisionEnter(const rt::Collision& c) override {
    lastCollision = c;
    lastContacts.assign(c.contacts.begin(), c.contacts.end());
    lastCollision.contacts = {};
    Note("CollisionEnter", *c.collider);
  }
  void OnCollisionExit(const rt::Collision& c) override { Note("CollisionExit", *c.collider); }

  void Note(const char* what, rt::Collider& other) {
    Events().push_back(std::string(what) + " " + (label.empty() ? Name() : label) + "<-" + other.gameObject().name);
  }
};

// Objects at world positions, built through the engine like game code does.
struct SceneBuilder {
  rt::Engine& engine;

  // A static box whose top face is at y = topY.
  rt::GameObject* Ground(float topY = 0, rt::Vec3 size = {40, 1, 40}, const std::string& name = "Ground") {
    rt::GameObject* g = engine.CreateObject(name);
    g->transform().SetPosition({0, topY - size.y * 0.5f, 0});
    g->AddComponent<rt::BoxCollider>()->SetSize(size);
    return g;
  }
  rt::GameObject* StaticBox(const std::string& name, rt::Vec3 position, rt::Vec3 size) {
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<rt::BoxCollider>()->SetSize(size);
    return o;
  }
  rt::GameObject* Box(const std::string& name, rt::Vec3 position, rt::Vec3 size, float mass) {
    rt::GameObject* o = StaticBox(name, position, size);
    o->AddComponent<rt::Rigidbody>()->SetMass(mass);
    return o;
  }
  rt::GameObject* Ball(const std::string& name, rt::Vec3 position, float radius, float mass) {
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(position);
    o->AddComponent<rt::SphereCollider>()->SetRadius(radius);
    o->AddComponent<rt::Rigidbody>()->SetMass(mass);
    return o;
  }
  ContactJournal* Journal(rt::GameObject* o) { return o->AddComponent<ContactJournal>(); }
};

inline rt::Rigidbody* Body(rt::GameObject* o) {
  return o->GetComponent<rt::Rigidbody>();
}

// Bit-exact fingerprint of every object's placement, for determinism checks.
inline uint64_t HashPlacements(const rt::Engine& engine) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  };
  engine.ForEachObject([&](rt::GameObject& o) {
    const rt::Vec3 p = o.transform().Position();
    const rt::Quat q = o.transform().Rotation();
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) mix(f);
    return true;
  });
  return h;
}

}  // namespace physicstest
