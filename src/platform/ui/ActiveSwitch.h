#pragma once
// Lets a button binding show or hide an object: put it on the object (a panel) and bind
// `SetActive` with a bool argument, or `Toggle`. It works while its object is inactive.

#include "platform/core/Engine.h"

namespace rt {

class ActiveSwitch : public Behaviour {
  RT_COMPONENT(ActiveSwitch, Behaviour)
 public:
  void SetActive(bool active) { gameObject().SetActive(active); }
  void Toggle() { gameObject().SetActive(!gameObject().ActiveSelf()); }
};

}  // namespace rt
