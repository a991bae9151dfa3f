#pragma once
// Hides the next-level button after the last level.

#include "platform/core/Engine.h"

namespace game {

class NextHideAfterLastLevel : public rt::Behaviour {
  RT_COMPONENT(NextHideAfterLastLevel, rt::Behaviour)
 public:
  int LastLevel = 20;  // 0-based level index from which the button hides itself

  void OnEnable() override;
};

}  // namespace game
