#pragma once
// The sky and sunlight of one level. The gameplay scene shares one third-person camera and one
// sun among all its levels; a level whose hour or weather differs names a LevelLook in its
// record, and the mission controller hands it the level when the level starts (Apply). A
// level that names none keeps the cameras' and the sun's own settings.
//
// It owns nothing: it writes the background colour of the cameras it names and the colour,
// intensity and ambient share of the sun it names, once, and never reads them back. Only
// what is drawn changes; nothing that plays reads these values.

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

#include <vector>

namespace game {

class LevelLook : public rt::Behaviour {
  RT_COMPONENT(LevelLook, rt::Behaviour)
 public:
  rt::Color sky = rt::Camera::kDefaultBackground;  // what the cameras show where nothing is drawn
  std::vector<rt::Ref<rt::Camera>> cameras;        // the level's cameras that show this sky
  rt::Ref<rt::Light> sun;                           // the light to tint; empty: the sun is left alone
  rt::Color sunColor = rt::Light::kDefaultColor;
  float sunIntensity = rt::Light::kDefaultIntensity;  // multiplies sunColor
  float ambient = rt::Light::kDefaultAmbient;         // share of light everywhere, lit or not (0..1)

  // Paints the named cameras' sky and tints the named sun.
  void Apply();
};

}  // namespace game
