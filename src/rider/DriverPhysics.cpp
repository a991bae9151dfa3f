/*
 * Swaps a rider between its animated skeleton and a ragdoll. OnAwake gathers renderers, colliders,
 * bodies and both node lists; SetActive then works purely from those lists, so it has to come
 * second. The two skeletons are matched by position in their lists, which is how a pose passes
 * from one to the other.
 */
#include "rider/DriverPhysics.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "rider/CrashChecker.h"
#include "rider/Driver.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleUserController.h"

#include <algorithm>
#include <string>

namespace game {

RT_REGISTER(DriverPhysics) {
  RT_FIELD(driver);
  RT_FIELD(driverPhysics);
  RT_FIELD(rootBody);
  RT_FIELD(ragdollRender);
  RT_FIELD(driverRender);
  RT_FIELD(crashChecker);
}

namespace {

template <class T>
void GatherAll(const rt::GameObject& root, std::vector<rt::Ref<T>>& out) {
  out.clear();
  for (T* found : root.GetComponentsInChildren<T>(true)) out.emplace_back(found);
}

// Every node from `root` down, root first, depth first, children in order.
void GatherNodes(rt::Transform& root, std::vector<rt::Ref<rt::Transform>>& out) {
  // Appends without clearing, because it calls itself; OnAwake empties both lists beforehand.
  out.emplace_back(&root);
  for (rt::Transform* child : root.Children()) GatherNodes(*child, out);
}

}  // namespace

rt::Transform* DriverPhysics::RagdollRoot() const {
  const DriverPhysics* ragdoll = driverPhysics.Get();
  return &(ragdoll ? ragdoll : this)->transform();
}

void DriverPhysics::OnAwake() {
  rt::Transform& ragdoll = *RagdollRoot();
  Driver* rider = driver.Get();
  if (ragdollRender.empty()) GatherAll(ragdoll.gameObject(), ragdollRender);
  if (driverRender.empty() && rider) GatherAll(rider->gameObject(), driverRender);
  // Colliders and bodies come from this object, whereas renderers and nodes come from RagdollRoot,
  // which may be another object when driverPhysics is set.
  GatherAll(gameObject(), colliders);
  GatherAll(gameObject(), bodyes);
  driverTransforms.clear();
  ragdollTransforms.clear();
  if (rider) GatherNodes(rider->transform(), driverTransforms);
  GatherNodes(ragdoll, ragdollTransforms);
  // Nodes pair by index, so both trees need the same child order: a node added midway in one
  // shifts every pair after it. With 20 ragdoll nodes and 18 rider nodes, the last two are not
  // posed.
  if (ragdollTransforms.size() > driverTransforms.size()) {
    rt::LogWarning("DriverPhysics on " + gameObject().Path() + ": the ragdoll has " +
                   std::to_string(ragdollTransforms.size()) + " nodes but the rider only " +
                   std::to_string(driverTransforms.size()) + "; the extra nodes keep their own pose");
  }
  rt::Log("Driver Phsics Awake called");
}

void DriverPhysics::ShowRagdoll(bool ragdoll) {
  for (auto& r : ragdollRender) {
    if (rt::SkinnedMeshRenderer* renderer = r.Get()) renderer->SetEnabled(ragdoll);
  }
  for (auto& r : driverRender) {
    if (rt::SkinnedMeshRenderer* renderer = r.Get()) renderer->SetEnabled(!ragdoll);
  }
}

void DriverPhysics::SwitchColliders(bool on) {
  for (auto& c : colliders) {
    rt::Collider* collider = c.Get();
    if (collider && collider->Name() != "HitBox") collider->SetEnabled(on);
  }
}

void DriverPhysics::CopyRiderPose() {
  // The rider's skeleton is posed when read: it takes the last frame's pose before it is copied.
  if (Driver* rider = driver.Get()) {
    // Needed before the loop below, which would otherwise read a stale skeleton.
    if (rt::Animator* anim = rider->animator.Get()) anim->SettlePose();
  }
  const size_t n = std::min(driverTransforms.size(), ragdollTransforms.size());
  for (size_t i = 0; i < n; ++i) {
    const rt::Transform* from = driverTransforms[i].Get();
    rt::Transform* to = ragdollTransforms[i].Get();
    if (!from || !to) continue;
    // Local values are copied, so the ragdoll's root lands on the rider only while both roots'
    // parents share a frame. Scale is left alone.
    to->SetLocalPosition(from->LocalPosition());
    to->SetLocalRotation(from->LocalRotation());
  }
}

void DriverPhysics::SetActive(bool value, bool isDead) {
  if (isDead) {
    // The rider is done riding: the ragdoll takes over where the rider sits now.
    CopyRiderPose();
    // Comes after the pose copy, which needs the rider's animator before it is switched off below.
    ShowRagdoll(true);
    SwitchColliders(true);
    for (auto& b : bodyes) {
      rt::Rigidbody* body = b.Get();
      if (!body) continue;
      body->SetIsKinematic(false);
      body->SetDrag(kDeadDrag);
      body->SetAngularDrag(kDeadDrag);
    }
    if (Driver* rider = driver.Get()) {
      if (rt::Animator* anim = rider->animator.Get()) anim->SetEnabled(false);
      rider->SetEnabled(false);
    }
    if (auto* anim = GetComponent<rt::Animator>()) anim->SetEnabled(false);
    // Returning here is what leaves a dead rider without the throw; `value` is not looked at on
    // this path.
    return;
  }

  ShowRagdoll(value);
  SwitchColliders(value);
  for (auto& b : bodyes) {
    // Kinematic bodies are moved by their transforms instead of forces, as the animated mode
    // needs.
    if (rt::Rigidbody* body = b.Get()) body->SetIsKinematic(!value);
  }
  CopyRiderPose();
  if (!value) return;

  // Thrown off with the vehicle's motion at the ragdoll's place (the spin taken one metre
  // out along the line from the vehicle's centre of mass).
  rt::Rigidbody* root = rootBody.Get();
  const Driver* rider = driver.Get();
  const VehicleUserController* controller = rider ? rider->vehicleController.Get() : nullptr;
  const Vehicle* v = controller ? controller->vehicle.Get() : nullptr;
  const rt::Rigidbody* carrier = v ? v->body.Get() : nullptr;
  // Without a root body or a vehicle body the ragdoll is already free and simply drops without a
  // throw.
  if (!root || !carrier) return;
  const rt::Vec3 centre = v->centerOfMass ? v->centerOfMass->Position() : carrier->WorldCenterOfMass();
  // Reduced to length 1, so the distance from the centre does not matter: a spin of (0, 2, 0) with
  // d = (1, 0, 0) adds (0, 0, -2) to the vehicle's velocity.
  const rt::Vec3 d = rt::Normalized(root->Position() - centre);
  root->SetVelocity(carrier->Velocity() + rt::Cross(carrier->AngularVelocity(), d));
}

}  // namespace game
