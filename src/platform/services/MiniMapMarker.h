#pragma once
// A MiniMapMarker puts its object on the mini-map. The mini-map shows the marker at its
// object's world position while `active` is set and the object is active; game code
// switches it off when what it marks is gone (a destroyed vehicle, a dead animal). It owns
// nothing and runs no per-frame work: whatever draws the mini-map reads the markers it finds.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace rt {

class MiniMapMarker : public Component {
  RT_COMPONENT(MiniMapMarker, Component)
 public:
  bool active = true;                    // shown on the mini-map
  Color color{0.95f, 0.27f, 0.2f, 1};    // the blip's colour
};

}  // namespace rt
