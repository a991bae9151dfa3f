/*
 * Requests each standard system from the engine; the pointer bridge follows input within a frame
 * through its Order value.
 */
#include "platform/setup/StandardSystems.h"

#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/setup/PointerBridge.h"
#include "platform/ui/EventSystem.h"

namespace rt {

void InstallStandardSystems(Engine& engine) {
  engine.Get<InputSystem>();
  engine.Get<PointerBridge>();
  engine.Get<EventSystem>();
  engine.Get<AudioSystem>();
  engine.Get<AppServices>();
}

}  // namespace rt
