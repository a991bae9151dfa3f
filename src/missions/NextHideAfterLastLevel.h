#pragma once
// Hides the next-level button after the last level. The button it stood beside (`Partner`,
// optional) then moves to the middle of their row, so the screen does not show one button
// off to the side of an empty place.

#include "platform/core/Engine.h"

namespace game {

class NextHideAfterLastLevel : public rt::Behaviour {
  RT_COMPONENT(NextHideAfterLastLevel, rt::Behaviour)
 public:
  int LastLevel = 20;  // 0-based level index from which the button hides itself
  rt::Ref<rt::GameObject> Partner;  // the row's other button, centred when this one hides

  void OnEnable() override;

 private:
  bool partnerCentred_ = false;  // once: the panel may be shown again
};

}  // namespace game
