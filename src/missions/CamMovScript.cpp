/*
 * Drives the camera through a travel, a level-dependent wait and the circling, all from Update and
 * a few flags. Presses arrive as the controller's Proceed flag, which is cleared once handled;
 * delayed calls by name start the circling and later hand over control. Start must run first,
 * because it loads the counter that Rotate brings up to zero.
 */
#include "missions/CamMovScript.h"

#include "missions/GameManager.h"

namespace game {

RT_REGISTER(CamMovScript) {
  RT_FIELD(targetObject);
  RT_FIELD(RotationSpeed);
  RT_FIELD(startRotation);
  RT_FIELD(Target1);
  RT_FIELD(Target2);
  RT_FIELD(lerpPct);
  RT_FIELD(lerpMultiplier);

  RT_OP(Rotate);
  RT_OP(ToggleCamFade);
  RT_OP(ToggleCam);
  RT_OP(StartRotation);
  RT_OP(FadeIn);
}

void CamMovScript::Start() {
  checkOnce = true;
  CallOnce = true;
  startRotation = false;
  targetAngle -= 360;
}

void CamMovScript::Update() {
  if (!startRotation) {
    // A lerpMultiplier of 0.25 finishes the travel in 4 s. Progress stops once the circling
    // starts, so the camera is no longer put back on the line between the targets.
    lerpPct += rt::Time::DeltaTime() * lerpMultiplier;
    if (Target1 && Target2) transform().SetPosition(rt::Lerp(Target1->Position(), Target2->Position(), lerpPct));
  }

  GameManager* manager = GameManager::Instance().Get();
  if (lerpPct >= 1 && manager) {
    // The first two levels wait for the player at the end of the travel.
    if (manager->CurrentLevel == 0) {
      // First press: a message; second press: the circling.
      if (manager->Proceed && checkOnce) {
        manager->DisplayMessage();
        // Cleared here so that the same press does not also pass the check below and start the
        // circling.
        manager->Proceed = false;
        checkOnce = false;
      }
      if (manager->Proceed) {
        Invoke("StartRotation", 0.5f);
        manager->Proceed = false;
      }
    } else if (manager->CurrentLevel == 1) {
      // First press: a message; from the next frame on the camera goes on by itself.
      if (manager->Proceed && checkOnce) {
        manager->DisplayMessage();
        manager->Proceed = false;
        checkOnce = false;
      } else if (!checkOnce && !startRotation) {
        manager->Proceed = true;
        manager->DisabelMessageBox();
      }
      if (manager->Proceed) {
        Invoke("StartRotation", 0.5f);
        manager->Proceed = false;
      }
    }
  }

  if (targetObject) transform().LookAt(targetObject->transform().Position());

  if (startRotation) {
    // The exact comparison works because whole steps of 1 lead from -360 to 0; a step that missed
    // zero would keep the camera turning.
    if (targetAngle != 0) {
      Rotate();
    } else if (CallOnce) {
      ToggleCamFade();
      CallOnce = false;
    }
  }
}

void CamMovScript::Rotate() {
  const rt::Vec3 pivot = targetObject ? targetObject->transform().Position() : transform().Position();
  // The turn scales with frame time but the counter with frames: at 60 frames per second the 360
  // frames last 6 s, so a RotationSpeed of 60 gives one full turn.
  const float step = rt::Time::DeltaTime() * RotationSpeed;
  if (targetAngle > 0) {
    transform().RotateAround(pivot, rt::vec::kUp, -step);
    targetAngle -= rotationAmount;
  } else if (targetAngle < 0) {
    transform().RotateAround(pivot, rt::vec::kUp, step);
    targetAngle += rotationAmount;
  }
}

void CamMovScript::ToggleCamFade() { Invoke("ToggleCam", 2.0f); }

void CamMovScript::ToggleCam() {
  if (GameManager* manager = GameManager::Instance().Get()) manager->Level().EnableTPC();
  gameObject().SetActive(false);
}

void CamMovScript::StartRotation() {
  startRotation = true;
  if (GameManager* manager = GameManager::Instance().Get()) manager->Level().SpawnEnemies = true;
}

void CamMovScript::FadeIn(bool isTrue) {
  if (GameManager* manager = GameManager::Instance().Get()) manager->FadeIn(isTrue);
}

}  // namespace game
