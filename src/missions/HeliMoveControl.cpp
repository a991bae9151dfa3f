#include "missions/HeliMoveControl.h"

#include "missions/GameManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

namespace game {

RT_REGISTER(HeliMoveControl) {
  RT_FIELD(startRotation);
  RT_FIELD(Targets);
  RT_FIELD(ObjectToDrop);
  RT_FIELD(MainCamera);
  RT_FIELD(DropCamera);
  RT_FIELD(lerpPct);
  RT_FIELD(lerpMultiplier);

  RT_OP(changeTargets);
  RT_OP(ChangeCamera);
  RT_OP(DropItem);
  RT_OP(GiveBackControlToPlayer);
  RT_OP(FadeIn);
}

void HeliMoveControl::Start() {
  checkOnce = true;
  CallOnce = true;
  isFinalTarget = false;
  startRotation = false;
  TargetIndex = 0;
  targetAngle -= 360;
  if (Targets.size() < 3) {
    rt::LogError("HeliMoveControl: " + gameObject().Path() + " has " + std::to_string(Targets.size()) +
                 " waypoints in Targets; it needs at least three (the flight, the drop point, the fly-off point) and "
                 "never drops with fewer");
  }
  changeTargets();
}

void HeliMoveControl::Update() {
  if (!startRotation) {
    lerpPct += rt::Time::DeltaTime() * lerpMultiplier;
    // With no segment (fewer than two waypoints, or one of them missing) there is nowhere to fly.
    if (currentTarget && NextTarget) {
      rt::Transform& self = transform();
      const rt::Vec3 to = NextTarget->Position();
      // At the end of a segment the direction is zero and the heading settles on the identity.
      targetRotation = rt::LookRotation(to - self.Position());
      self.SetPosition(rt::Lerp(currentTarget->Position(), to, lerpPct));
      self.SetRotation(rt::Lerp(self.Rotation(), targetRotation, lerpPct));
    }
  }
  if (lerpPct >= 1) {
    if (static_cast<int>(Targets.size()) != TargetIndex + 2) {
      changeTargets();
    } else if (checkOnce) {
      // Hovering over the drop point.
      ChangeCamera();
      checkOnce = false;
    }
  }
}

void HeliMoveControl::changeTargets() {
  const int count = static_cast<int>(Targets.size());
  if (count > TargetIndex + 1) {
    currentTarget = Targets[static_cast<size_t>(TargetIndex)];
    NextTarget = Targets[static_cast<size_t>(TargetIndex + 1)];
    TargetIndex += 1;
    if (isFinalTarget) {
      // The drop camera stays over the drop point and watches the helicopter go.
      if (DropCamera) DropCamera->transform().SetParent(nullptr, true);
      Invoke("GiveBackControlToPlayer", 3.0f);
    }
  }
  lerpPct = 0;
}

void HeliMoveControl::ChangeCamera() {
  if (DropCamera) DropCamera->gameObject().SetActive(true);
  if (MainCamera) MainCamera->gameObject().SetActive(false);
  Invoke("DropItem", 2.0f);
}

void HeliMoveControl::DropItem() {
  rt::Rigidbody* body = ObjectToDrop ? ObjectToDrop->GetComponent<rt::Rigidbody>() : nullptr;
  if (body) {
    body->SetIsKinematic(false);
  } else {
    // The flight goes on without a drop so that the player still gets control.
    rt::LogError("HeliMoveControl: " + gameObject().Path() + " has " +
                 (ObjectToDrop ? "an ObjectToDrop (" + ObjectToDrop->Path() + ") without a Rigidbody" : "no ObjectToDrop") +
                 "; nothing falls");
  }
  isFinalTarget = true;
  Invoke("changeTargets", 2.0f);
}

void HeliMoveControl::GiveBackControlToPlayer() {
  GameManager* manager = GameManager::Instance().Get();
  if (manager) manager->DisplayMessage();
  if (DropCamera) DropCamera->gameObject().SetActive(false);
  if (manager) {
    LevelDetails& record = manager->Level();
    if (rt::GameObject* player = record.LevelPlayer.Get()) player->SetActive(true);
    if (rt::Camera* follow = record.ThirdPersonCam.Get()) follow->gameObject().SetActive(true);
  }
  gameObject().SetActive(false);
}

void HeliMoveControl::FadeIn(bool isTrue) {
  if (GameManager* manager = GameManager::Instance().Get()) manager->FadeIn(isTrue);
}

}  // namespace game
