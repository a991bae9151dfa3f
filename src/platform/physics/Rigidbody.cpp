/*
 * Connects the Rigidbody component to its Bullet body through proxy_, which the physics world
 * provides while the component is enabled. Setters store the value in the component's field and
 * then either mark the body as changed or copy the value into the proxy. Functions that read or
 * push the simulated body go through Live(), which first has pending changes applied, so they act
 * on an up-to-date body. Without a body, reads fall back to zero velocity or the Transform, and
 * forces do nothing.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/internal/WorldImpl.h"

namespace rt {

using phys::ToBt;
using phys::ToRt;

RT_REGISTER(Rigidbody) {
  t.Field<&Rigidbody::mass_>("mass");
  t.Field<&Rigidbody::drag_>("drag");
  t.Field<&Rigidbody::angularDrag_>("angularDrag");
  t.Field<&Rigidbody::useGravity_>("useGravity");
  t.Field<&Rigidbody::isKinematic_>("isKinematic");
  t.Field<&Rigidbody::maxAngularVelocity_>("maxAngularVelocity");
  t.Field<&Rigidbody::constraints_>("constraints");
  t.Field<&Rigidbody::centerOfMass_>("centerOfMass");
  t.Field<&Rigidbody::automaticCenterOfMass_>("automaticCenterOfMass");
  t.Field<&Rigidbody::inertiaTensor_>("inertiaTensor");
}

// Without a proxy there is nothing to notify; the new value simply stays in the field.
void Rigidbody::Changed() {
  if (proxy_) proxy_->world->NoteChanged(*proxy_);
}

void Rigidbody::SetMass(float kilograms) {
  if (AssignChanged(mass_, kilograms)) Changed();
}

// The passes around Bullet's step read these from the world's copy, kept up here.
void Rigidbody::SetDrag(float perSecond) {
  drag_ = perSecond;
  if (proxy_) proxy_->drag = perSecond;
}

void Rigidbody::SetAngularDrag(float perSecond) {
  angularDrag_ = perSecond;
  if (proxy_) proxy_->angularDrag = perSecond;
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
  maxAngularVelocity_ = radiansPerSecond;
  if (proxy_) proxy_->spinLimit = radiansPerSecond;
}

void Rigidbody::SetUseGravity(bool on) {
  if (AssignChanged(useGravity_, on)) Changed();
}

void Rigidbody::SetIsKinematic(bool on) {
  if (AssignChanged(isKinematic_, on)) Changed();
}

void Rigidbody::SetConstraints(int frozenAxes) {
  if (AssignChanged(constraints_, frozenAxes)) Changed();
}

void Rigidbody::SetInertiaTensor(Vec3 moments) {
  if (AssignChanged(inertiaTensor_, moments)) Changed();
}

Rigidbody::~Rigidbody() {
  // OnDisable always comes first; this only guards against a world left pointing here.
  if (proxy_) proxy_->world->RemoveBody(*this);
}

void Rigidbody::Awake() {
  // Called only for its side effect: Get creates the world if it does not exist yet.
  Engine::Current().Get<PhysicsWorld>();
}

void Rigidbody::OnEnable() {
  Engine::Current().Get<PhysicsWorld>().Impl().AddBody(*this);
}

void Rigidbody::OnDisable() {
  // Find, unlike Get, can come back empty, in which case there is no world to leave.
  if (auto* world = Engine::Current().Find<PhysicsWorld>()) world->Impl().RemoveBody(*this);
}

// Applies the kinematic switch and then all pending changes before handing out the body. The proxy
// and its body are tested after Flush because that work can change both. Callers should use the
// pointer at once and not keep it, since a later flush may do the same.
phys::BodyProxy* Rigidbody::Live() const {
  if (!proxy_) return nullptr;
  proxy_->world->TakeKind(*proxy_);
  proxy_->world->Flush();
  if (!proxy_ || !proxy_->body) return nullptr;
  phys::WorldImpl::Reach(*proxy_);
  return proxy_;
}

Vec3 Rigidbody::Velocity() const {
  phys::BodyProxy* b = Live();
  return b ? ToRt(b->body->getLinearVelocity()) : vec::kZero;
}

void Rigidbody::SetVelocity(Vec3 metresPerSecond) {
  // A kinematic body takes its motion from its pose targets, so a velocity given to it is dropped.
  if (phys::BodyProxy* b = Live(); b && !b->kinematic) b->body->setLinearVelocity(ToBt(metresPerSecond));
}

Vec3 Rigidbody::AngularVelocity() const {
  phys::BodyProxy* b = Live();
  return b ? ToRt(b->body->getAngularVelocity()) : vec::kZero;
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond) {
  if (phys::BodyProxy* b = Live(); b && !b->kinematic) b->body->setAngularVelocity(ToBt(radiansPerSecond));
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  phys::BodyProxy* b = Live();
  if (!b) return vec::kZero;
  // Bullet wants the point as an offset from the centre of mass, in world axes, and adds spin ×
  // offset to the linear velocity. With no linear velocity, a spin of (0, 2, 0) rad/s and an
  // offset of (1, 0, 0) m give (0, 0, -2) m/s.
  return ToRt(b->body->getVelocityInLocalPoint(ToBt(worldPoint) - b->body->getCenterOfMassPosition()));
}

Vec3 Rigidbody::Position() const {
  phys::BodyProxy* b = Live();
  // Bullet places a body's origin at its centre of mass, so the pose is converted back to the
  // object's origin.
  return b ? ToRt(b->world->ObjectPoseOfBody(*b).getOrigin()) : transform().Position();
}

Quat Rigidbody::Rotation() const {
  phys::BodyProxy* b = Live();
  return b ? ToRt(b->body->getWorldTransform().getRotation()) : transform().Rotation();
}

void Rigidbody::SetPosition(Vec3 world) {
  // The Transform is written first, so the object moves even without a live body. The teleport
  // then reads both position and rotation back from it, which keeps the two poses the same.
  transform().SetPosition(world);
  if (phys::BodyProxy* b = Live()) b->world->TeleportBody(*b, transform().Position(), transform().Rotation());
}

void Rigidbody::SetRotation(Quat world) {
  transform().SetRotation(world);
  if (phys::BodyProxy* b = Live()) b->world->TeleportBody(*b, transform().Position(), transform().Rotation());
}

Vec3 Rigidbody::WorldCenterOfMass() const {
  phys::BodyProxy* b = Live();
  return b ? ToRt(b->body->getCenterOfMassPosition()) : transform().Position() + transform().Rotation() * centerOfMass_;
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
  // Stored in a variable so that both assignments run; inside the || one could be skipped. If the
  // centre is unchanged but automatic mode was on, moved is false, yet turning automatic off still
  // reports a change.
  const bool moved = AssignChanged(centerOfMass_, local);
  if (AssignChanged(automaticCenterOfMass_, false) || moved) Changed();
}

void Rigidbody::ResetCenterOfMass() {
  SetAutomaticCenterOfMass(true);
}

void Rigidbody::SetAutomaticCenterOfMass(bool on) {
  if (AssignChanged(automaticCenterOfMass_, on)) Changed();
}

void Rigidbody::MovePosition(Vec3 world) {
  if (!proxy_) {
    transform().SetPosition(world);
    return;
  }
  // Only parks the target for the next step; a second call before then replaces the first.
  proxy_->movePos = true;
  proxy_->moveTarget = world;
  proxy_->world->NoteParkedMove(*proxy_);
}

void Rigidbody::MoveRotation(Quat world) {
  if (!proxy_) {
    transform().SetRotation(world);
    return;
  }
  proxy_->moveRot = true;
  proxy_->moveRotTarget = Normalize(world);
  proxy_->world->NoteParkedMove(*proxy_);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  phys::BodyProxy* b = Live();
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides forces by mass, so multiplying first cancels it: 3 m/s² on a 2 kg body
      // becomes 6 N. VelocityChange does the same with an impulse.
      body.applyCentralForce(f * body.getMass());
      break;
    case ForceMode::Impulse:
      body.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      body.applyCentralImpulse(f * body.getMass());
      break;
  }
}

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
  AddForce(Rotation() * force, mode);
}

namespace {
// The inertia tensor in world axes (kg·m²), to turn angular accelerations into torques.
btMatrix3x3 WorldInertia(const btRigidBody& body) {
  const btVector3 inv = body.getInvInertiaDiagLocal();
  // Bullet stores inverse moments, so they are inverted back. A zero inverse means the axis cannot
  // turn; it stays zero here, which avoids a division by zero and yields no torque about that
  // axis.
  const btVector3 local(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0, inv.z() != 0 ? 1 / inv.z() : 0);
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  // Scaling the columns of r and multiplying by its transpose gives R · I · Rᵀ, the local diagonal
  // tensor turned into world axes.
  return r.scaled(local) * r.transpose();
}
}  // namespace

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  phys::BodyProxy* b = Live();
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(t);
      break;
    // The whole tensor is needed rather than one factor, because the moments can differ per axis
    // and the torque need not be parallel to the acceleration.
    case ForceMode::Acceleration:
      body.applyTorque(WorldInertia(body) * t);
      break;
    case ForceMode::Impulse:
      body.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body.applyTorqueImpulse(WorldInertia(body) * t);
      break;
  }
}

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
  AddTorque(Rotation() * torque, mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  phys::BodyProxy* b = Live();
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 f = ToBt(force);
  // Measured from the centre of mass, not the object's origin; a zero arm pushes without turning.
  const btVector3 arm = ToBt(worldPoint) - body.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      body.applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      // Only mass is cancelled, not inertia, so the turning still depends on the body's shape. For
      // 2 kg, 3 m/s² upwards at an arm of (1, 0, 0) m gives 6 N and a torque of 6 N·m about z.
      body.applyForce(f * body.getMass(), arm);
      break;
    case ForceMode::Impulse:
      body.applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      body.applyImpulse(f * body.getMass(), arm);
      break;
  }
}

void Rigidbody::AddExplosionForce(float explosionForce, Vec3 explosionPosition, float explosionRadius,
                                  float upwardsModifier, ForceMode mode) {
  phys::BodyProxy* b = Live();
  if (!b || b->kinematic) return;
  const Vec3 nearest = b->world->NearestPointOfBody(*b, explosionPosition);
  const float distance = Distance(nearest, explosionPosition);
  if (explosionRadius > 0 && distance > explosionRadius) return;
  // With a force of 100, a radius of 10 m and a distance of 4 m, the strength is 100 × (1 - 0.4) =
  // 60. A radius of zero or less skips both the cut-off and this division.
  const float strength = explosionRadius > 0 ? explosionForce * (1 - distance / explosionRadius) : explosionForce;
  // The direction comes from a centre lowered by the upwards modifier.
  const Vec3 origin = explosionPosition - Vec3{0, upwardsModifier, 0};
  // With a modifier of 1 and the nearest point 1 m to the side at the same height, the difference
  // is (1, 1, 0), a push 45° upwards.
  Vec3 direction = Normalized(nearest - origin);
  // When the nearest point coincides with the lowered centre there is no direction, so the centre
  // of mass decides, and straight up if that coincides too.
  if (direction == vec::kZero) direction = Normalized(WorldCenterOfMass() - origin);
  if (direction == vec::kZero) direction = vec::kUp;
  AddForceAtPosition(direction * strength, nearest, mode);
}

}  // namespace rt
