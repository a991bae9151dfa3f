#pragma once
// Helpers for the driving-control tests: a row of on-screen driving buttons that a test
// presses as a finger would, a journal of what a controller announces, and readable names for
// the kinds of input in assertion messages. The player's input itself lives in the engine's
// session, so every test's engine starts with it at rest.

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "camera/CrossPlatformControl.h"
#include "vehicle/VehicleInput.h"
#include "vehicle/VehicleUserController.h"

#include <ostream>
#include <string>
#include <vector>

namespace game {
inline void PrintTo(VehiclesInputType type, std::ostream* os) {
  for (const rt::EnumEntry& e : EnumEntries(type)) {
    if (e.value == static_cast<int64_t>(type)) *os << e.name;
  }
}
}  // namespace game

namespace vehicletest {

using game::VehiclesInputType;

// One on-screen driving button per kind given, in a row along the bottom of the screen of a
// canvas of their own, pressed and released through the engine's event system.
class RidingButtons {
 public:
  RidingButtons(rt::Engine& engine, const std::vector<VehiclesInputType>& kinds) : engine_(engine) {
    rt::GameObject* canvas = engine.CreateObject("RidingControls");
    canvas->AddComponent<rt::Canvas>();
    for (VehiclesInputType kind : kinds) {
      rt::GameObject* b = engine.CreateObject("Button" + std::to_string(static_cast<int>(kind)), &canvas->transform());
      b->AddComponent<rt::RectTransform>()->Place(Centre(kind), {150, 150}, {0, 0});
      b->AddComponent<game::VehicleInput>()->inputType = kind;
    }
  }
  // Every kind of driving button.
  static std::vector<VehiclesInputType> All() {
    return {VehiclesInputType::Gas,
            VehiclesInputType::BackGas,
            VehiclesInputType::FrontBrake,
            VehiclesInputType::BackBrake,
            VehiclesInputType::LeftSteering,
            VehiclesInputType::RightSteering,
            VehiclesInputType::ForceAccelerate};
  }
  // Where the button of `kind` sits on the screen (px).
  static rt::Vec2 Centre(VehiclesInputType kind) { return {200.0f * static_cast<float>(kind), 100}; }
  // A finger of its own per kind, so that buttons can be held together.
  void Press(VehiclesInputType kind) {
    engine_.Get<rt::EventSystem>().PointerDown(Centre(kind), static_cast<int>(kind));
  }
  void Release(VehiclesInputType kind) {
    engine_.Get<rt::EventSystem>().PointerUp(Centre(kind), static_cast<int>(kind));
  }

 private:
  rt::Engine& engine_;
};

// Everything a controller announces on OnInput, in order.
class InputJournal {
 public:
  explicit InputJournal(game::VehicleUserController& controller) : controller_(&controller) {
    token_ = controller.OnInput.Subscribe([this](VehiclesInputType t) { seen_.push_back(t); });
  }
  ~InputJournal() {
    if (game::VehicleUserController* c = controller_.Get()) c->OnInput.Unsubscribe(token_);
  }
  // What was announced since the last call.
  std::vector<VehiclesInputType> Take() {
    std::vector<VehiclesInputType> out;
    out.swap(seen_);
    return out;
  }

 private:
  rt::Ref<game::VehicleUserController> controller_;
  rt::Notification<VehiclesInputType>::Token token_ = 0;
  std::vector<VehiclesInputType> seen_;
};

// Every isFront a brake notification carried, in order, while this lives.
class BrakeJournal {
 public:
  explicit BrakeJournal(rt::Notification<bool>& notification) : notification_(notification) {
    token_ = notification.Subscribe([this](bool isFront) { seen_.push_back(isFront); });
  }
  ~BrakeJournal() { notification_.Unsubscribe(token_); }
  std::vector<bool> Take() {
    std::vector<bool> out;
    out.swap(seen_);
    return out;
  }

 private:
  rt::Notification<bool>& notification_;
  rt::Notification<bool>::Token token_ = 0;
  std::vector<bool> seen_;
};

}  // namespace vehicletest
