/*
 * Registers both operations so that bindings can call them by name.
 */
#include "platform/ui/ActiveSwitch.h"

namespace rt {

RT_REGISTER(ActiveSwitch) {
  RT_OP(SetActive);
  RT_OP(Toggle);
}

}  // namespace rt
