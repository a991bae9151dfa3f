/*
 * Copies a level's sky colour to the cameras it names and its light settings to its sun, passing
 * over empty references.
 */
#include "missions/LevelLook.h"

namespace game {

RT_REGISTER(LevelLook) {
  RT_FIELD(sky);
  RT_FIELD(cameras);
  RT_FIELD(sun);
  RT_FIELD(sunColor);
  RT_FIELD(sunIntensity);
  RT_FIELD(ambient);
  RT_OP(Apply);
}

void LevelLook::Apply() {
  for (auto& camera : cameras) {
    if (rt::Camera* c = camera.Get()) c->backgroundColor = sky;
  }
  if (rt::Light* light = sun.Get()) {
    light->color = sunColor;
    light->intensity = sunIntensity;
    light->ambient = ambient;
  }
}

}  // namespace game
