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
// Nothing but the picture reads the parts, so late in the frame the spring only keeps where
// its lower end piece goes and the frame of the object both end pieces hang on; the parts are
// placed from those, with the same numbers, when the scene is read (drawn or fingerprinted:
// Engine::Settle) or the spring is switched off. A frame nobody reads is never placed.
// End pieces on different objects, or pivots not on their end pieces, are placed at once.
//
// A spring that lacks one of its five parts, or that is never attached, switches itself off
// and is no longer drawn. Pivots that coincide at start leave the stretch undefined; that is
// a configuration error.

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

#include <vector>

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

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void LateUpdate() override;
  // Places the parts where the last late frame left them to go, if they are not there yet.
  void Settle();

 private:
  // Where the parts go, from the lower end piece's world position and the mount's frame.
  struct Kept {
    bool due = false;
    rt::Vec3 downAt{0, 0, 0};  // m, world
    rt::Mat4 mountFrame{1.0f};
    rt::Quat mountRotation{1, 0, 0, 0};
  };
  bool HasAllParts() const;
  void Place(rt::Vec3 downAt);
  Kept kept_;
};

// The springs of the scene, placed when the scene is read (see Spring).
class SpringSettling final : public rt::System {
 public:
  void Settle() override;
  void Add(Spring& spring);
  void Remove(Spring& spring);

 private:
  std::vector<Spring*> springs_;  // enabled springs; each removes itself when disabled
};

}  // namespace game
