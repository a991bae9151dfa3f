#pragma once
// Helpers for the driving-control tests: the process-wide player input put back to rest
// around each test, a journal of what a controller announces, and readable names for the
// kinds of input in assertion messages.

#include "vehicle/CrossPlatformControl.h"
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
