#include "frontend/Bot.h"

#include "animals/CustomAI.h"
#include "platform/camera/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/shooter/CharacterMotor.h"
#include "platform/shooter/CharacterShooter.h"
#include "platform/shooter/ShooterInput.h"
#include "platform/shooter/ThirdPersonCamera.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetLayout.h"
#include "vehicle/VehicleUserController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace frontend {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kLevelPitchDegrees = 6;      // the view's tilt while looking round (degrees, + down)
constexpr float kWanderSeconds = 2;         // walk on after a full turn with nothing in view (s)

bool SameText(std::string_view shown, const std::string& upper) {
  // Labels may be padded; the comparison ignores case and the spaces around.
  while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  if (shown.size() != upper.size()) return false;
  for (size_t i = 0; i < shown.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(shown[i])) != static_cast<unsigned char>(upper[i])) return false;
  return true;
}

// A button reads `upper` when a shown label on it or below it says so, or its image's sprite
// is named so.
bool ButtonReads(const rt::GameObject& button, const std::string& upper) {
  if (const auto* image = button.GetComponent<rt::Image>(); image && image->IsActiveAndEnabled() && SameText(image->sprite.name, upper))
    return true;
  bool found = false;
  auto visit = [&](rt::GameObject& o) {
    if (const auto* label = o.GetComponent<rt::Text>(); label && label->IsActiveAndEnabled() && SameText(label->text, upper)) found = true;
  };
  rt::detail::VisitActive(const_cast<rt::GameObject&>(button), visit);
  return found;
}

// A fallen animal or soldier is seen lying, and a rider thrown off his dead vehicle; anything
// else with a renderer stands.
bool Standing(const rt::GameObject& object) {
  if (const auto* animal = object.GetComponent<game::CustomAI>()) return !animal->isDead;
  if (const auto* motor = object.GetComponent<rt::CharacterMotor>()) return motor->isAlive;
  if (const auto* vehicle = object.GetComponent<game::VehicleUserController>()) return !vehicle->isDead;
  return true;
}

// Where a player would aim at `object`: the middle of its biggest shown part; false when no
// part of it is drawn.
bool AimPoint(rt::GameObject& object, rt::Vec3& point) {
  float biggest = -1;
  auto visit = [&](rt::GameObject& o) {
    for (const auto& c : o.Components()) {
      const auto* mesh = dynamic_cast<const rt::MeshRenderer*>(c.get());
      if (!mesh || !mesh->IsActiveAndEnabled()) continue;
      const float volume = std::fabs(mesh->size.x * mesh->size.y * mesh->size.z);
      if (volume > biggest) {
        biggest = volume;
        point = o.transform().TransformPoint(mesh->offset);
      }
    }
  };
  rt::detail::VisitActive(object, visit);
  return biggest >= 0;
}

bool InView(const rt::Camera& camera, rt::Vec3 point) {
  const rt::Vec3 v = camera.WorldToViewportPoint(point);
  return v.z >= camera.nearClipPlane && v.z <= camera.farClipPlane && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

// What the line from `origin` along `direction` meets first within `range` (m), past the
// player's own colliders, is part of `target`.
bool LineMeets(const rt::GameObject& player, rt::Vec3 origin, rt::Vec3 direction, float range, const rt::GameObject& target) {
  rt::RaycastHit hit;
  if (!rt::CharacterShooter::RaycastPastSelf(player, origin, direction, range, hit)) return false;
  const rt::Collider* collider = hit.collider.Get();
  return collider && collider->gameObject().transform().IsChildOf(target.transform());
}

}  // namespace

void Bot::Play(const BotPlan& plan) {
  plan_ = plan;
  step_ = 0;
  stepStarted_ = -1;
  tapDue_ = -1;
  target_ = {};
}

void Bot::BeginFrame(float) {
  rt::InputSystem& input = engine_.Get<rt::InputSystem>();
  // A tap and a shot are a press in one frame and the release in the next.
  if (pointerUpFrames_ > 0 && --pointerUpFrames_ == 0) input.PointerButton(0, false);
  if (fireUpFrames_ > 0 && --fireUpFrames_ == 0) input.ReleaseKey(rt::Key::Space);
  if (!Playing() || engine_.FrameCount() < plan_.fromFrame) return;

  const float dt = engine_.DeltaTime();
  const double now = engine_.Time();
  const BotStep& step = plan_.steps[step_];
  switch (step.kind) {
    case BotStep::Kind::Wait:
      if (stepStarted_ < 0) stepStarted_ = now;
      if (now - stepStarted_ + 1e-6 >= step.seconds) NextStep();
      break;
    case BotStep::Kind::Tap: {
      if (pointerUpFrames_ > 0) break;  // the last tap is still down
      rt::Vec2 at{0, 0};
      if (!ShownButton(step.text, at)) {
        tapDue_ = -1;
        break;
      }
      // A player's hand follows the eye a moment after the button shows.
      if (tapDue_ < 0) tapDue_ = now + kTapDelaySeconds;
      if (now + 1e-6 < tapDue_) break;
      input.SetPointer(at);
      input.PointerButton(0, true);
      pointerUpFrames_ = 1;
      NextStep();
      break;
    }
    case BotStep::Kind::Hunt: {
      // The hunt gives way as soon as the next step's button shows.
      rt::Vec2 at{0, 0};
      if (step_ + 1 < plan_.steps.size() && plan_.steps[step_ + 1].kind == BotStep::Kind::Tap &&
          ShownButton(plan_.steps[step_ + 1].text, at)) {
        NextStep();
        break;
      }
      Hunt(CurrentView(), step, dt);
      break;
    }
    case BotStep::Kind::Ride:
      Ride(CurrentView(), step);
      break;
  }
}

void Bot::NextStep() {
  LetGo();
  ++step_;
  stepStarted_ = -1;
  tapDue_ = -1;
  target_ = {};
  searched_ = 0;
  wanderLeft_ = 0;
}

Bot::View Bot::CurrentView() const {
  // The picture is drawn by the first enabled camera tagged as the main one, else the first.
  View view;
  rt::Camera* first = nullptr;
  rt::ForEachActiveObject(engine_, [&](rt::GameObject& o) {
    if (view.camera) return;
    auto* camera = o.GetComponent<rt::Camera>();
    if (!camera || !camera->IsActiveAndEnabled()) return;
    if (o.CompareTag("MainCamera")) view.camera = camera;
    else if (!first) first = camera;
  });
  if (!view.camera) view.camera = first;
  if (!view.camera) return view;
  auto* rig = view.camera->gameObject().GetComponent<rt::ThirdPersonCamera>();
  rt::CharacterMotor* player = rig && rig->IsActiveAndEnabled() ? rig->target.Get() : nullptr;
  if (player && player->playerInput && player->isAlive && player->IsActiveAndEnabled()) {
    view.rig = rig;
    view.player = player;
  }
  return view;
}

rt::GameObject* Bot::ShownButton(const std::string& text, rt::Vec2& screen) const {
  rt::EventSystem& events = engine_.Get<rt::EventSystem>();
  rt::GameObject* shown = nullptr;
  rt::ForEachActiveObject(engine_, [&](rt::GameObject& o) {
    if (shown) return;
    const auto* button = o.GetComponent<rt::Button>();
    if (!button || !button->IsInteractable() || !ButtonReads(o, text)) return;
    const rt::Canvas* canvas = o.GetComponentInParent<rt::Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    const rt::UiRect rect = rt::VisibleRect(o);
    if (rect.min.x > rect.max.x || rect.min.y > rect.max.y) return;
    const rt::Vec2 at = rect.Center() / rt::CanvasPerScreen(*canvas, events.ScreenSize());
    // Only a button nothing covers can be tapped.
    if (events.HandlerAt(at) != &o) return;
    shown = &o;
    screen = at;
  });
  return shown;
}

rt::GameObject* Bot::NearestSeen(const View& view, const BotStep& step) const {
  rt::GameObject* nearest = nullptr;
  float nearestM = 0;
  const rt::Vec3 eye = view.camera->transform().Position();
  rt::ForEachActiveObject(engine_, [&](rt::GameObject& o) {
    if (std::find(step.tags.begin(), step.tags.end(), o.tag) == step.tags.end() || !Standing(o)) return;
    rt::Vec3 point;
    if (!AimPoint(o, point) || !InView(*view.camera, point)) return;
    const float distance = rt::Distance(eye, point);
    if (!nearest || distance < nearestM) {
      nearest = &o;
      nearestM = distance;
    }
  });
  return nearest;
}

// A full-screen image at least half opaque (the fade to black, the loading screen) hides the
// world behind it.
bool Bot::Veiled() const {
  bool veiled = false;
  rt::ForEachActiveObject(engine_, [&](rt::GameObject& o) {
    if (veiled) return;
    const auto* image = o.GetComponent<rt::Image>();
    if (!image || !image->IsActiveAndEnabled() || image->color.a < 0.5f) return;
    const rt::Canvas* canvas = o.GetComponentInParent<rt::Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    const rt::UiRect rect = rt::VisibleRect(o);
    const rt::Vec2 whole = canvas->referenceResolution;
    veiled = rect.min.x <= 0.5f && rect.min.y <= 0.5f && rect.max.x >= whole.x - 0.5f && rect.max.y >= whole.y - 0.5f;
  });
  return veiled;
}

void Bot::Hunt(const View& view, const BotStep& step, float dt) {
  if (!view.player || Veiled()) {
    // A cut-scene, a fallen player, another view or a picture gone dark: nothing to aim at.
    LetGo();
    return;
  }
  rt::InputSystem& input = engine_.Get<rt::InputSystem>();
  if (!aiming_) {
    input.PointerButton(1, true);  // held, the mouse turns the view
    aiming_ = true;
  }
  const rt::Camera& camera = *view.camera;
  const rt::Vec3 eye = camera.transform().Position();
  const rt::Vec3 forward = camera.transform().Forward();

  // Keep to the animal in view until it falls or leaves the picture.
  rt::GameObject* target = target_.Get();
  rt::Vec3 point{0, 0, 0};
  if (!target || !Standing(*target) || !AimPoint(*target, point) || !InView(camera, point)) {
    target = NearestSeen(view, step);
    target_ = target;
    if (target) AimPoint(*target, point);
  }
  if (shotWait_ > 0) shotWait_ -= dt;
  if (!target) {
    // Look round on the spot, the view level; after a whole turn in vain, walk on a little.
    const float pitch = view.rig->pitch;
    Turn(kSearchTurnDegrees, std::clamp(pitch - kLevelPitchDegrees, -kMaxTurnDegrees, kMaxTurnDegrees));
    searched_ += kSearchTurnDegrees;
    if (searched_ >= 360) {
      searched_ = 0;
      wanderLeft_ = kWanderSeconds;
    }
    Walk(wanderLeft_ > 0);
    wanderLeft_ -= dt;
    return;
  }
  searched_ = 0;
  wanderLeft_ = 0;

  // Where the target lies in the picture, as angles off its centre.
  const rt::Vec3 local = rt::Inverse(camera.transform().Rotation()) * (point - eye);
  const float yaw = std::atan2(local.x, local.z) * kRadToDeg;
  const float up = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)) * kRadToDeg;
  const float distance = rt::Magnitude(point - eye);
  const rt::GameObject& player = view.player->gameObject();
  const bool clear = LineMeets(player, eye, rt::Normalized(point - eye), distance + 2, *target);
  const bool inReach = distance <= step.reachM;
  Walk(!clear || !inReach);

  // The crosshair is on it: the centre ray passes close to the aimed point and meets it first.
  const float miss = rt::Magnitude(rt::Cross(forward, point - eye));
  const bool onTarget = local.z > 0 && miss <= kOnTargetM && LineMeets(player, eye, forward, step.reachM, *target);
  if (onTarget && inReach && shotWait_ <= 0) {
    Turn(0, 0);
    input.PressKey(rt::Key::Space);
    fireUpFrames_ = 1;
    shotWait_ = kShotPauseSeconds;
    ++shots_;
    return;
  }
  Turn(std::clamp(yaw, -kMaxTurnDegrees, kMaxTurnDegrees), std::clamp(up, -kMaxTurnDegrees, kMaxTurnDegrees));
}

void Bot::Ride(const View& view, const BotStep& step) {
  if (view.player) {
    // Off the vehicle and on foot: the ride is over.
    NextStep();
    return;
  }
  if (!view.camera) {
    LetGo();
    return;
  }
  // Steer by where the mark lies in the picture, as a rider keeps it ahead of the handlebars;
  // with the picture dark, straight on.
  rt::GameObject* mark = nullptr;
  rt::Vec3 point{0, 0, 0};
  if (!Veiled()) {
    rt::ForEachActiveObject(engine_, [&](rt::GameObject& o) {
      if (!mark && o.name == step.text && AimPoint(o, point) && InView(*view.camera, point)) mark = &o;
    });
  }
  float steer = 0;
  if (mark) {
    const rt::Vec3 local = rt::Inverse(view.camera->transform().Rotation()) * (point - view.camera->transform().Position());
    steer = std::clamp(std::atan2(local.x, local.z) * kRadToDeg / kSteerFullDegrees, -1.0f, 1.0f);
  }
  rt::InputSystem& input = engine_.Get<rt::InputSystem>();
  input.SetAxis(rt::Axis::Vertical, 1);
  input.SetAxis(rt::Axis::Horizontal, steer);
  riding_ = true;
}

void Bot::Turn(float yawDegrees, float upDegrees) {
  rt::InputSystem& input = engine_.Get<rt::InputSystem>();
  input.SetAxis(rt::Axis::MouseX, yawDegrees / rt::ShooterInput::kLookDegreesPerUnit);
  input.SetAxis(rt::Axis::MouseY, upDegrees / rt::ShooterInput::kLookDegreesPerUnit);
}

void Bot::Walk(bool on) {
  if (on == walking_) return;
  rt::InputSystem& input = engine_.Get<rt::InputSystem>();
  walking_ = on;
  if (on) {
    input.SetAxis(rt::Axis::Vertical, 1);
    input.PressKey(rt::Key::LeftShift);
  } else {
    input.SetAxis(rt::Axis::Vertical, 0);
    input.ReleaseKey(rt::Key::LeftShift);
  }
}

void Bot::LetGo() {
  rt::InputSystem& input = engine_.Get<rt::InputSystem>();
  if (riding_) {
    input.ClearAxis(rt::Axis::Vertical);
    input.ClearAxis(rt::Axis::Horizontal);
    riding_ = false;
  }
  if (walking_) {
    input.ClearAxis(rt::Axis::Vertical);
    input.ReleaseKey(rt::Key::LeftShift);
    walking_ = false;
  }
  if (aiming_) {
    input.ClearAxis(rt::Axis::MouseX);
    input.ClearAxis(rt::Axis::MouseY);
    input.PointerButton(1, false);
    aiming_ = false;
  }
}

}  // namespace frontend
