#pragma once
// The bundled quad bike on open ground, built in code: one large static box whose top face
// passes through the origin, flat or tilted so that it rises towards +z at `slopeDeg`, and the
// bike copied from its template standing on its wheels at the origin, facing up the slope (or
// turned `headingDeg` to the right of that, across it).
// The bike comes with its own driving controller, switched on; tests that call the body's
// commands themselves switch it off. Its rider stays off (the bike alone is measured here)
// unless `withRider` is set. Frames are fixed at 0.02 s, one physics step each.

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Template.h"
#include "vehicle/QuadBike.h"
#include "vehicle/VehicleUserController.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace vehicletest {

class BikeScene {
 public:
  static constexpr float kFrame = 0.02f;      // s, one fixed step per frame
  static constexpr float kAxleHeight = 0.3f;  // the template's origin above the ground (m)
  static constexpr float kGroundFriction = 0.8f;

  rt::Engine engine;
  rt::GameObject* bike = nullptr;
  game::QuadBike* vehicle = nullptr;
  rt::Rigidbody* body = nullptr;
  game::VehicleUserController* controller = nullptr;

  explicit BikeScene(float slopeDeg = 0, bool withRider = false, float headingDeg = 0) {
    // Nose up about the bike's right axis: +z climbs.
    const rt::Quat tilt = rt::Euler(-slopeDeg, 0, 0);
    const rt::Vec3 up = tilt * rt::vec::kUp;
    rt::GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition(-up * 0.5f);
    ground->transform().SetRotation(tilt);
    auto* box = ground->AddComponent<rt::BoxCollider>();
    box->SetSize({400, 1, 400});
    box->SetFriction(kGroundFriction);

    std::string why;
    rt::Asset<rt::Template> quad = rt::LoadTemplate("QuadBike", &why);
    if (!quad) throw std::runtime_error("the bundled QuadBike template: " + why);
    bike = rt::Instantiate(quad, up * kAxleHeight, tilt * rt::Euler(0, headingDeg, 0));
    if (rt::Transform* rider = bike->transform().Find("Rider"); rider && !withRider) rider->gameObject().SetActive(false);
    vehicle = bike->GetComponent<game::QuadBike>();
    body = bike->GetComponent<rt::Rigidbody>();
    controller = bike->GetComponent<game::VehicleUserController>();
    if (!vehicle || !body || !controller) throw std::runtime_error("the QuadBike template lost a component");
  }

  // Runs whole frames for `seconds`; `eachFrame` runs after each of them.
  void RunFor(float seconds, const std::function<void()>& eachFrame = {}) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) {
      engine.Frame(kFrame);
      if (eachFrame) eachFrame();
    }
  }
  // Runs frames until `done` holds after one, at most `seconds`; the game time run (s).
  float RunUntil(float seconds, const std::function<bool()>& done) {
    float elapsed = 0;
    while (elapsed < seconds - kFrame / 2) {
      engine.Frame(kFrame);
      elapsed += kFrame;
      if (done()) break;
    }
    return elapsed;
  }

  float ForwardSpeed() const { return rt::Dot(body->Velocity(), bike->transform().Forward()); }  // m/s
  rt::Vec3 Position() const { return bike->transform().Position(); }
  // Heading about world up (degrees, + to the right of +z).
  float Heading() const {
    const rt::Vec3 f = bike->transform().Forward();
    return std::atan2(f.x, f.z) * rt::kRad2Deg;
  }
  // How far up the bike stands (1: upright).
  float Upright() const { return rt::Dot(bike->transform().Up(), rt::vec::kUp); }
};

}  // namespace vehicletest
