/*
 * Ends the mission once the truck is blasted and clears away loose objects that enter its trigger.
 * Start re-arms the one-shot that Update uses up, while OnTriggerEnter and StopDriving work
 * independently of it.
 */
#include "missions/TruckController.h"

#include "missions/GameManager.h"
#include "platform/driving/CarDriver.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

RT_REGISTER(TruckController) {
  RT_FIELD(IsTruckBlasted);
  RT_FIELD(IsTruckSaved);
  RT_OP(StopDriving);
}

void TruckController::Start() {
  check = true;
  IsTruckBlasted = false;
  IsTruckSaved = false;
}

void TruckController::Update() {
  if (IsTruckBlasted && check) {
    if (GameManager* manager = GameManager::Instance().Get()) manager->GameCompleted = true;
    check = false;
  }
}

void TruckController::OnTriggerEnter(rt::Collider& other) {
  rt::GameObject& hit = other.gameObject();
  if (hit.name.find("TI") == std::string::npos) return;
  // A loose object the truck runs into gets a light body, is knocked aside and cleared away.
  auto* body = hit.GetComponent<rt::Rigidbody>();
  // Only a body added here gets the light mass; an object that already has one keeps its own, so
  // the same impulse moves a heavier object less.
  if (!body) {
    body = hit.AddComponent<rt::Rigidbody>();
    body->SetMass(kThrownMassKg);
  }
  body->AddExplosionForce(kPushNs, hit.transform().Position(), kPushRadiusM, 0, rt::ForceMode::Impulse);
  rt::Destroy(&hit, kClearAfterS);
}

void TruckController::StopDriving() {
  if (auto* driver = GetComponent<rt::CarDriver>()) driver->isDriving = false;
}

}  // namespace game
