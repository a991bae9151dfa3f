#pragma once
// The full-screen fade: its image darkens towards opaque while `m_Fading` is set and clears
// towards transparent otherwise, by the frame time per frame (a full fade takes 1 s), and
// the object switches itself off once the image is fully clear.

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace game {

class FadeBlack : public rt::Behaviour {
  RT_COMPONENT(FadeBlack, rt::Behaviour)
 public:
  rt::Ref<rt::Image> m_Image;  // the image whose transparency is animated
  bool m_Fading = false;       // true: towards opaque; false: towards transparent

  void Awake() override;
  void Update() override;
  void DeActivate();

 private:
  float Alpha = 0;      // not read
  rt::Color TempColor;  // the image's colour; its alpha is the animated value
};

}  // namespace game
