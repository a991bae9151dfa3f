#pragma once
// What every drawn widget shares: a tint colour and whether it takes the pointer.
//
// Graphics keep their whole state in fields so tests and headless runs read exactly what
// the widget painter (platform/render/ui) draws; nothing here draws. A graphic takes part in hit testing
// when it is active and enabled, its object has a RectTransform and sits under an enabled
// Canvas, and `raycastTarget` is set. A transparent graphic still blocks the pointer.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace rt {

class Graphic : public Behaviour {
  RT_COMPONENT(Graphic, Behaviour)
 public:
  Color color{1, 1, 1, 1};    // tint, straight alpha (0 transparent .. 1 opaque)
  bool raycastTarget = true;  // takes part in "which widget is under the pointer"
};

}  // namespace rt
