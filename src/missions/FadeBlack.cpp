#include "missions/FadeBlack.h"

namespace game {

RT_REGISTER(FadeBlack) {
  RT_FIELD(m_Image);
  RT_FIELD(m_Fading);
  RT_OP(DeActivate);
}

void FadeBlack::Awake() {
  if (m_Image) TempColor = m_Image->color;
}

void FadeBlack::Update() {
  if (!m_Image) return;
  // Not clamped: the alpha may end up to one frame's time past 0 or 1.
  if (m_Fading && TempColor.a < 1) TempColor.a += rt::Time::DeltaTime();
  else if (!m_Fading && TempColor.a > 0) TempColor.a -= rt::Time::DeltaTime();
  m_Image->color = TempColor;
  if (m_Image->color.a <= 0) gameObject().SetActive(false);
}

void FadeBlack::DeActivate() { gameObject().SetActive(false); }

}  // namespace game
