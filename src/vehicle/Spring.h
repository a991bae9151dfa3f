#pragma once
// A Spring draws a suspension coil and its two end pieces between an upper mount and a
// swinging arm. It owns no physics: the arm's hinge does the springing, and this only keeps
// the picture consistent with it.
//
// Its arm (an AngularAbsorber) attaches it when enabled (SetParent): both end pieces move up
// to the upper mount's object, keeping where they are, and the lower end piece remembers its
// offset on the arm. Late in every frame the lower end piece is put back on the arm at that
// offset, the two end pieces turn to face each other, and the coil (`spring`, stretched along
// its local Z) is scaled in Z by how far apart the two pivots are now against how far apart
// they were before the first frame.
//
// A spring that lacks one of its five parts, or that is never attached, switches itself off
// and is no longer drawn. Pivots that coincide at start leave the stretch undefined; that is
// a configuration error.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace game {

class Spring : public rt::Behaviour {
  RT_COMPONENT(Spring, rt::Behaviour)
 public:
  // After the arms, so that the spring draws this frame's swing.
  static constexpr int kExecutionOrder = 10;

  rt::Ref<rt::Transform> springDownDetail;  // lower end piece
  rt::Ref<rt::Transform> springUpDetail;    // upper end piece
  rt::Ref<rt::Transform> downPivot;         // lower measuring point
  rt::Ref<rt::Transform> upPivot;           // upper measuring point
  rt::Ref<rt::Transform> spring;            // the coil, stretched along its local Z
  rt::Vec3 springStartScale{1, 1, 1};       // the coil's local scale before the first frame
  float detailsStartDistance = 0;           // distance between the pivots then (m)
  rt::Ref<rt::Transform> downDetailParent;  // what the lower end piece follows; from SetParent
  rt::Vec3 localPosition{0, 0, 0};          // lower end piece's offset on it, unscaled (m)

  // Mounts both end pieces on `upDetailParent` and has the lower one follow `downDetailParent`.
  void SetParent(rt::Transform* upDetailParent, rt::Transform* downDetailParent);
  // Set-up: takes the five parts from `absorber`'s hierarchy by their names.
  void TryToSet(rt::Transform* absorber);
  // Set-up: takes the five parts as given.
  void TryToSetFromEditorWindow(rt::Transform* springDownDetail, rt::Transform* springUpDetail,
                                rt::Transform* downPivot, rt::Transform* upPivot, rt::Transform* spring);

  void Start() override;
  void LateUpdate() override;

 private:
  bool HasAllParts() const;
};

}  // namespace game
