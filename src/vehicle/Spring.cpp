/*
 * Works out late in the frame where a spring's parts belong and, where it can, puts off moving
 * them. SetParent fixes the offset on the arm and Start the unstretched measures; a placement
 * relies on both. LateUpdate then either calls Place or fills kept_, which Settle consumes,
 * reached through SpringSettling or OnDisable. Place and Settle do the same sum, one against live
 * transforms and the other against the kept frame, so a change to one belongs in the other.
 */
#include "vehicle/Spring.h"

#include "platform/core/GameObject.h"
#include "vehicle/Frames.h"

#include <algorithm>
#include <string_view>

namespace game {

namespace {

bool Contains(const std::string& name, std::string_view part) {
  return name.find(part) != std::string::npos;
}

}  // namespace

RT_REGISTER(Spring) {
  t.Order(Spring::kExecutionOrder);
  RT_FIELD(springDownDetail);
  RT_FIELD(springUpDetail);
  RT_FIELD(downPivot);
  RT_FIELD(upPivot);
  RT_FIELD(spring);
}

// Start and SetParent switch the spring off when this fails, because LateUpdate and Place
// dereference the parts unchecked.
bool Spring::HasAllParts() const {
  return springDownDetail && springUpDetail && downPivot && upPivot && spring;
}

void Spring::Start() {
  if (!HasAllParts()) {
    SetEnabled(false);
    return;
  }
  springStartScale = spring->LocalScale();
  detailsStartDistance = rt::Distance(downPivot->Position(), upPivot->Position());
}

void Spring::SetParent(rt::Transform* upDetailParent, rt::Transform* downParent) {
  if (!HasAllParts()) {
    SetEnabled(false);
    return;
  }
  springUpDetail->SetParent(upDetailParent, true);
  springDownDetail->SetParent(upDetailParent, true);
  downDetailParent = downParent;
  if (!downParent) {
    SetEnabled(false);
    return;
  }
  // Measured after the reparenting, which keeps world positions, so it is still the offset the
  // piece had on the arm.
  localPosition = UnscaledLocalOffset(*downParent, springDownDetail->Position());
}

void Spring::OnEnable() { rt::Engine::Current().Get<SpringSettling>().Add(*this); }

void Spring::OnDisable() {
  // Whoever looks from now on sees the last frame's placement.
  Settle();
  if (auto* settling = rt::Engine::Current().Find<SpringSettling>()) settling->Remove(*this);
}

void Spring::LateUpdate() {
  rt::Transform* follow = downDetailParent.Get();
  if (!follow) {
    SetEnabled(false);
    return;
  }
  const rt::Vec3 downAt = UnscaledWorldPoint(*follow, localPosition);
  const rt::Transform& down = *springDownDetail;
  const rt::Transform* mount = springUpDetail->Parent();
  // Settle rebuilds world frames only along mount, end piece and pivot, so deferring needs exactly
  // this parentage.
  if (!mount || down.Parent() != mount || downPivot->Parent() != &down || upPivot->Parent() != springUpDetail.Get()) {
    Place(downAt);
    return;
  }
  // Overwrites a record not yet read, so several unread frames cost one placement.
  kept_.due = true;
  kept_.downAt = downAt;
  kept_.mountFrame = mount->LocalToWorldMatrix();
  kept_.mountRotation = mount->Rotation();
}

void Spring::Place(rt::Vec3 downAt) {
  rt::Transform& down = *springDownDetail;
  rt::Transform& up = *springUpDetail;
  down.SetPosition(downAt);
  down.LookAt(up.Position());
  up.LookAt(down.Position());
  // Taken after the turns, since pivots hanging on the end pieces swing with them. With 0.4 m at
  // start, 0.3 m now and a start scale of 1, the coil's Z becomes 0.75.
  const float d = rt::Distance(downPivot->Position(), upPivot->Position());
  spring->SetLocalScale({springStartScale.x, springStartScale.y, d / detailsStartDistance * springStartScale.z});
}

void Spring::Settle() {
  if (!kept_.due) return;
  // Cleared before the work, so a second read of the same frame places nothing.
  kept_.due = false;
  if (!HasAllParts()) return;
  // Place() against the kept frame of the mount, which may have moved since.
  rt::Transform& down = *springDownDetail;
  rt::Transform& up = *springUpDetail;
  const rt::Mat4& frame = kept_.mountFrame;
  const rt::Quat rotation = kept_.mountRotation;
  // The inverse takes the kept world point into the mount's local space.
  down.SetPositionUnder(glm::inverse(frame), kept_.downAt);
  down.LookAtUnder(frame, rotation, up.PositionUnder(frame));
  up.LookAtUnder(frame, rotation, down.PositionUnder(frame));
  const float d =
      rt::Distance(downPivot->PositionUnder(down.FrameUnder(frame)), upPivot->PositionUnder(up.FrameUnder(frame)));
  spring->SetLocalScale({springStartScale.x, springStartScale.y, d / detailsStartDistance * springStartScale.z});
}

void SpringSettling::Settle() {
  for (Spring* s : springs_) s->Settle();
}

void SpringSettling::Add(Spring& spring) {
  if (std::find(springs_.begin(), springs_.end(), &spring) == springs_.end()) springs_.push_back(&spring);
}

void SpringSettling::Remove(Spring& spring) { std::erase(springs_, &spring); }

void Spring::TryToSet(rt::Transform* absorber) {
  if (!absorber) return;
  // The first name test that matches decides what a part is; a later part of the same kind
  // replaces an earlier one.
  for (rt::Transform* t : absorber->gameObject().GetComponentsInChildren<rt::Transform>()) {
    const std::string& name = t->Name();
    // The bare word Spring is tested last: a part called "SpringUpDetail" contains it too and must
    // land in springUpDetail.
    if (Contains(name, "DownDetail"))
      springDownDetail = t;
    else if (Contains(name, "UpDetail"))
      springUpDetail = t;
    else if (Contains(name, "DownPivot"))
      downPivot = t;
    else if (Contains(name, "UpPivot"))
      upPivot = t;
    else if (Contains(name, "Spring"))
      spring = t;
  }
}

void Spring::TryToSetFromEditorWindow(rt::Transform* springDownDetail, rt::Transform* springUpDetail,
                                      rt::Transform* downPivot, rt::Transform* upPivot, rt::Transform* spring) {
  // The parameters hide the members of the same name, hence this->. A null is stored as well and
  // empties that part.
  this->springDownDetail = springDownDetail;
  this->springUpDetail = springUpDetail;
  this->downPivot = downPivot;
  this->upPivot = upPivot;
  this->spring = spring;
}

}  // namespace game
