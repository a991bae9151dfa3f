/*
 * Keeps a yaw and a tilt angle and writes them out as rotations in each LateUpdate. Start seeds
 * them from the current placement, and Look accumulates input into them within limits. Rotation
 * set on the rig by other code after Start is therefore overwritten.
 */
#include "platform/camera/FreeLookRig.h"

#include "platform/input/Input.h"

#include <cmath>

namespace rt {

RT_REGISTER(FreeLookRig) {
  RT_FIELD(target);
  RT_FIELD(pivot);
  RT_FIELD(trackPad);
  RT_FIELD(readMouse);
  RT_FIELD(followSharpness);
  RT_FIELD(turnDegPerUnit);
  RT_FIELD(tiltUpLimitDeg);
  RT_FIELD(tiltDownLimitDeg);
}

Transform* FreeLookRig::Pivot() const {
  if (Transform* p = pivot.Get()) return p;
  const auto& children = transform().Children();
  return children.empty() ? nullptr : children.front();
}

void FreeLookRig::Start() {
  yawDeg_ = transform().EulerAngles().y;
  // DeltaAngle gives a signed angle, so 350 degrees becomes -10 and fits the signed limits in
  // Look.
  if (Transform* p = Pivot()) tiltDeg_ = DeltaAngle(0, p->LocalEulerAngles().x);
}

void FreeLookRig::Look(Vec2 lookInput) {
  yawDeg_ = Repeat(yawDeg_ + lookInput.x * turnDegPerUnit, 360.0f);
  tiltDeg_ = Clamp(tiltDeg_ - lookInput.y * turnDegPerUnit, -tiltDownLimitDeg, tiltUpLimitDeg);
}

void FreeLookRig::LateUpdate() {
  // Follow first, so the turn below swings the camera about where the target is now.
  if (Transform* t = target.Get(); t && followSharpness > 0) {
    // Exponential smoothing makes the pace independent of frame rate: sharpness 5 over 0.1 s
    // closes about 39% of the distance, and two steps of 0.05 s close the same.
    const float k = 1.0f - std::exp(-followSharpness * Time::DeltaTime());
    transform().SetPosition(Lerp(transform().Position(), t->Position(), k));
  }
  Vec2 input{0, 0};
  if (readMouse) input += Vec2{Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")};
  if (TouchTrackPad* pad = trackPad.Get(); pad && pad->IsActiveAndEnabled()) input += pad->Output();
  Look(input);
  transform().SetRotation(Euler(0, yawDeg_, 0));
  if (Transform* p = Pivot()) p->SetLocalRotation(Euler(tiltDeg_, 0, 0));
}

}  // namespace rt
