/*
 * Registers the marker's fields so that scene files can set them.
 */
#include "platform/services/MiniMapMarker.h"

namespace rt {

RT_REGISTER(MiniMapMarker) {
  RT_FIELD(active);
  RT_FIELD(color);
}

}  // namespace rt
