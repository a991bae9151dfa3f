/*
 * Runs a click's scene bindings first, then notifies code listeners.
 */
#include "platform/ui/Button.h"

namespace rt {

RT_REGISTER(Button) { RT_FIELD(onClick); }

void Button::OnClicked() {
  RunBindings(onClick, *this, "click");
  clicked.Raise();
}

}  // namespace rt
