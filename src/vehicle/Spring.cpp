#include "vehicle/Spring.h"

#include "platform/core/GameObject.h"
#include "vehicle/Frames.h"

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
  localPosition = UnscaledLocalOffset(*downParent, springDownDetail->Position());
}

void Spring::LateUpdate() {
  rt::Transform* follow = downDetailParent.Get();
  if (!follow) {
    SetEnabled(false);
    return;
  }
  rt::Transform& down = *springDownDetail;
  rt::Transform& up = *springUpDetail;
  down.SetPosition(UnscaledWorldPoint(*follow, localPosition));
  down.LookAt(up.Position());
  up.LookAt(down.Position());
  const float d = rt::Distance(downPivot->Position(), upPivot->Position());
  spring->SetLocalScale({springStartScale.x, springStartScale.y, d / detailsStartDistance * springStartScale.z});
}

void Spring::TryToSet(rt::Transform* absorber) {
  if (!absorber) return;
  // The first name test that matches decides what a part is; a later part of the same kind
  // replaces an earlier one.
  for (rt::Transform* t : absorber->gameObject().GetComponentsInChildren<rt::Transform>()) {
    const std::string& name = t->Name();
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
  this->springDownDetail = springDownDetail;
  this->springUpDetail = springUpDetail;
  this->downPivot = downPivot;
  this->upPivot = upPivot;
  this->spring = spring;
}

}  // namespace game
