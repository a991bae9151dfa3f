/*
 * Registers the tint colour and raycast flag with the type registry.
 */
#include "platform/ui/Graphic.h"

namespace rt {

RT_REGISTER(Graphic) {
  RT_FIELD(color);
  RT_FIELD(raycastTarget);
}

}  // namespace rt
