#pragma once
// CrashChecker takes control of a vehicle away when its rider hits something, and gives it
// back once the vehicle is upright again. It sits on a collider of the rider with a rigid
// body of its own, inside the vehicle's hierarchy, and ignores every collider of the vehicle,
// so only the world outside sets it off. Its body carries no weight and is kept on its place
// on the rider every fixed step (a body of its own would otherwise stay behind); it is
// kinematic while crashed.
//
//   armed (isActive): a collision is a crash: the driving controller stops and switches off,
//     the checker's collider goes off and its body kinematic;
//   crashed: 3 s later, unless the controller is dead, the recovery (Resset) starts;
//   recovering: it waits for the vehicle's up·world up to reach 0.2, then gives control back,
//     puts the checker back and the rider animated;
//   re-arming: 3 s after control came back it is armed again.
// A dead controller ends the cycle: control stays lost. VehicleResset also runs Resset, on
// its own behalf, when it puts a tipped vehicle back on its wheels.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <vector>

namespace rt {
class Collider;
class Renderer;
class Rigidbody;
}  // namespace rt

namespace game {

class Driver;
class DriverPhysics;
class Vehicle;

class CrashChecker : public rt::Behaviour {
  RT_COMPONENT(CrashChecker, rt::Behaviour)
 public:
  static constexpr float kRecoverAfterS = 3;  // from a crash to the start of the recovery (s)
  static constexpr float kRearmAfterS = 3;    // from control back to armed again (s)
  static constexpr float kUprightFrom = 0.2f;  // up·world up from which the vehicle counts as upright

 private:
  rt::Ref<Driver> driver;
  rt::Ref<Vehicle> vehicle;
  rt::Ref<DriverPhysics> driverPhysics;
  bool isActive = false;
  std::vector<rt::Ref<rt::Renderer>> renders;
  rt::Ref<rt::Collider> checker;

 public:
  rt::Ref<rt::Transform> Player;  // the vehicle object, found on creation

  // Gives control back once the vehicle is upright; ends at once when nothing crashed.
  rt::Sequence Resset();
  // Alpha of every shared material drawn on the vehicle: 1 (true) or 0 (false).
  void MakeTransparent(bool value);
  bool IsArmed() const { return isActive; }

  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const rt::Collision& collision) override;

 private:
  rt::Sequence WaitAndResset();
  rt::Sequence WaitAndActivate();
  static rt::Sequence Recover(rt::Ref<CrashChecker> self);
  float Upright() const;
  void GiveControlBack();

  rt::Ref<rt::Rigidbody> body_;     // its own body, looked up again while missing
  rt::Vec3 seatPosition_{0, 0, 0};  // its place on the rider (m, parent frame)
  rt::Quat seatRotation_{1, 0, 0, 0};
};

}  // namespace game
