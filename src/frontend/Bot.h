#pragma once
// A playtest bot for headless runs: it plays a BotPlan (BotPlan.h) by sight, as a player in
// front of the picture would. It reads only what the picture shows: the view of the camera
// that draws it, the objects with an enabled renderer inside that view (where they are, and
// whether they have fallen: a dead animal or soldier is seen lying), the on-screen buttons
// that are shown and what they read, and, for the crosshair, what the centre of the picture
// is on. It never changes the game: it queues input events on the input system, the path
// scripted input takes (look axes with the right button held, the walk axis, the run and
// fire keys, pointer taps), so the game cannot tell it from a player's script.
//
// It is an engine system that looks at the world at the start of every frame, before the
// input system applies that frame's events, and queues its own for the same frame: what it
// does in frame N follows from the world as frame N-1 left it. It keeps no pointers across
// frames, only handles, and uses no random numbers, so the same world gives the same input
// and a run with the bot repeats bit for bit.
//
// Hunting: it picks the nearest living object of the hunted tags that it sees and keeps it
// while it stays in view; turns the view onto it in corrections of at most kMaxTurnDegrees a
// frame; walks (running) towards it while it is beyond reach or something stands in the
// line; fires when the centre of the picture is on it within reach, and waits for the gun
// before firing again. With nothing in view it turns on the spot, and after a full turn
// without a sight it walks on a little the way it faces. It hunts only while the picture is
// the player's own third-person view with the player alive, and sees nothing while a
// full-screen image at least half opaque (the fade to black) covers the picture. A ridden
// vehicle's rider counts among the living until his vehicle's health is gone and he falls off.
//
// Riding: while the picture is not the player's view on foot (he sits on a vehicle) it holds
// the throttle and steers towards the named object when the picture shows it, harder the
// further it lies off the centre, and straight on when it does not; the ride ends when the
// player is on foot under his own view.

#include "frontend/BotPlan.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

#include <string>

namespace rt {
class Camera;
class CharacterMotor;
class GameObject;
class ThirdPersonCamera;
}  // namespace rt

namespace frontend {

class Bot : public rt::System {
 public:
  static constexpr int kOrder = rt::InputSystem::kOrder - 1;  // its events apply in the same frame
  static constexpr float kMaxTurnDegrees = 8;      // most the view turns in one frame (degrees)
  static constexpr float kSearchTurnDegrees = 4;   // turn per frame while nothing is in view (degrees)
  static constexpr float kOnTargetM = 0.18f;       // the crosshair's ray passes this close to the aimed point (m)
  static constexpr float kTapDelaySeconds = 0.25f;  // a shown button is tapped this long after it shows (s)
  static constexpr float kShotPauseSeconds = 0.4f;  // between two shots (s); the guns fire at most 3 a second
  static constexpr float kSteerFullDegrees = 20;   // a ride's mark this far off the centre steers fully (degrees)

  explicit Bot(rt::Engine& engine) : engine_(engine) {}

  int Order() const override { return kOrder; }
  void BeginFrame(float unscaledDeltaTime) override;

  // Starts `plan` from its first step; its from-frame counts the engine's frames.
  void Play(const BotPlan& plan);
  bool Playing() const { return step_ < plan_.steps.size(); }
  // The step being played (index into the plan), or the plan's length when it is over.
  size_t Step() const { return step_; }
  int ShotsFired() const { return shots_; }

 private:
  struct View {
    rt::Camera* camera = nullptr;
    rt::ThirdPersonCamera* rig = nullptr;  // set when the picture is the player's view
    rt::CharacterMotor* player = nullptr;
  };

  View CurrentView() const;
  rt::GameObject* ShownButton(const std::string& text, rt::Vec2& screen) const;
  rt::GameObject* NearestSeen(const View& view, const BotStep& step) const;
  bool Veiled() const;
  void Hunt(const View& view, const BotStep& step, float dt);
  void Ride(const View& view, const BotStep& step);
  void Turn(float yawDegrees, float pitchDegrees);
  void Walk(bool on);
  void LetGo();
  void NextStep();

  rt::Engine& engine_;
  BotPlan plan_;
  size_t step_ = 0;
  double stepStarted_ = -1;  // game time the step began waiting (s); < 0: not yet
  double tapDue_ = -1;       // game time the shown button is tapped at (s); < 0: none shown
  int pointerUpFrames_ = 0;  // frames until a tapping button goes up
  int fireUpFrames_ = 0;     // frames until the fire key goes up
  float shotWait_ = 0;       // s until the next shot may be tried
  bool aiming_ = false;      // right button held, look axes set
  bool walking_ = false;
  bool riding_ = false;      // throttle and steering axes set
  rt::Ref<rt::GameObject> target_;
  float searched_ = 0;       // degrees turned since the last sight
  float wanderLeft_ = 0;     // s of walking on after a fruitless turn
  int shots_ = 0;
};

}  // namespace frontend
