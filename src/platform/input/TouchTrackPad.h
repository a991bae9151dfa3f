#pragma once
// The touch-control kit's track pad: a screen area that turns pointer drags into a look
// input (camera yaw and pitch). Reset() drops whatever drag is in progress and zeroes the
// output, so a camera does not jump when control changes hands.

#include "platform/core/Engine.h"

namespace rt {

class TouchTrackPad : public Behaviour {
  RT_COMPONENT(TouchTrackPad, Behaviour)
 public:
  float sensitivity = 0.1f;  // output units per pixel of drag

  void Update() override;
  void Reset();
  Vec2 Output() const { return output_; }  // this frame's look input
  int ResetCount() const { return resets_; }

 private:
  Vec2 output_{0, 0};
  bool dragging_ = false;
  int resets_ = 0;
};

}  // namespace rt
