/*
 * Registers the canvas fields: its sort order and its size.
 */
#include "platform/ui/Canvas.h"

namespace rt {

RT_REGISTER(Canvas) {
  RT_FIELD(sortOrder);
  RT_FIELD(referenceResolution);
}

}  // namespace rt
