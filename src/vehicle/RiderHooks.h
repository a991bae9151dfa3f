#pragma once
// What the driving controller needs of the rider sitting on its vehicle, without knowing the
// rider's classes (the rider builds on the vehicle, not the other way round).
//
// The rider's physics component (DriverPhysics) implements DriverPhysicsHooks and its pose
// driver (QuadDriver) implements QuadDriverHooks, next to rt::Behaviour:
//   class DriverPhysics : public rt::Behaviour, public game::DriverPhysicsHooks { ... };
// VehicleUserController finds the first DriverPhysicsHooks in its vehicle's hierarchy on
// creation, and on death turns the rider into a ragdoll through it and switches off every
// QuadDriverHooks behaviour on the same object. A vehicle without a rider skips both.

namespace game {

class DriverPhysicsHooks {
 public:
  virtual ~DriverPhysicsHooks() = default;
  // Switches the rider's physics on or off; off with `isDead` lets the rider fall as a ragdoll.
  virtual void SetActive(bool value, bool isDead) = 0;
};

class QuadDriverHooks {
 public:
  virtual ~QuadDriverHooks() = default;
};

}  // namespace game
