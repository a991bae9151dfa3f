#pragma once
// The listener: the component on the camera that hears, and the global audio switches.
// SetPause / IsPaused and SetVolume / Volume act on the current engine's AudioSystem;
// what a pause does is described in AudioSystem.h.

#include "platform/core/Component.h"

namespace rt {

class AudioListener : public Behaviour {
  RT_COMPONENT(AudioListener, Behaviour)
 public:
  static void SetPause(bool paused);
  static bool IsPaused();
  static void SetVolume(float gain);  // 0..1, scales every source
  static float Volume();
};

}  // namespace rt
