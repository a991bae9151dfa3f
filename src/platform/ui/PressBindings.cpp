#include "platform/ui/PressBindings.h"

namespace rt {

RT_REGISTER(PressBindings) {
  RT_FIELD(onPress);
  RT_FIELD(onRelease);
}

void PressBindings::OnPointerDown(const PointerEvent&) { RunBindings(onPress, *this, "press"); }
void PressBindings::OnPointerUp(const PointerEvent&) { RunBindings(onRelease, *this, "release"); }

}  // namespace rt
