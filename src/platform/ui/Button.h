#pragma once
// A button: a click runs its persistent bindings (set in the scene) in order, then the
// listeners code subscribed to `clicked`.

#include "platform/core/Notification.h"
#include "platform/ui/CallBinding.h"
#include "platform/ui/Selectable.h"

#include <vector>

namespace rt {

class Button : public Selectable {
  RT_COMPONENT(Button, Selectable)
 public:
  std::vector<CallBinding> onClick;  // persistent bindings, run in order on each click
  Notification<> clicked;           // code listeners, after the bindings

 protected:
  void OnClicked() override;
};

}  // namespace rt
