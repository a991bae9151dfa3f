#pragma once
// The input system: this frame's keys, axes, pointer, touches and cursor flags.
//
// Input arrives as events (InputEvent) from the window front end, a test, or a playing
// input script. Events only queue; the system's BeginFrame, the first thing of every frame,
// applies them in order, so all of a frame's game code sees one consistent state and
// "pressed this frame" means exactly this frame. Reading is const and may happen anywhere
// in the frame; the feed calls may be made at any time.
//
// Keys and pointer buttons (keys Mouse0..Mouse2):
//   - GetKeyDown is true in the one frame the key went down, GetKeyUp in the one frame it
//     went up, GetKey from the down frame up to (not including) the up frame.
//   - A press of a key already held, or a release of a key not held, changes nothing.
//   - A key changes at most once per frame: a press and release that both arrive before one
//     frame give a pressed-and-held frame, and the release lands at the next frame. Taps are
//     never lost; a key's events keep their order, so input that changes one key more than
//     once a frame, frame after frame, is shown later and later rather than dropped.
// Axes:
//   - Horizontal (+1 from D or RightArrow, -1 from A or LeftArrow) and Vertical (+1 from W
//     or UpArrow, -1 from S or DownArrow) move toward their keys' target (-1, 0 or +1; both
//     directions held give 0) at kAxisSensitivity units per second of unscaled frame time,
//     fall back to 0 at kAxisGravity units per second when no key is held, and snap to 0
//     first when the target has the opposite sign (so turning round never drifts through
//     the old direction). At 0.1 s frames holding D reads 0.3, 0.6, 0.9, 1.0; letting go reads
//     0.7, 0.4, 0.1, 0. GetAxisRaw gives the target itself.
//   - "Mouse X" / "Mouse Y" read this frame's pointer movement times kMouseAxisPerPixel;
//     "Mouse ScrollWheel" reads this frame's vertical scroll times kScrollAxisPerNotch.
//   - SetAxis overrides an axis: it then reads exactly that value (raw and smoothed alike)
//     every frame until set again or cleared with ClearAxis; a cleared Horizontal/Vertical
//     eases from the last value toward its keys.
// Pointer: position in screen pixels, origin bottom-left, +y up; movement is the sum of this
// frame's moves (pixels) and that over the frame's unscaled time (pixels per second).
// Touches: fingers by id, with a phase per frame (Began, Moved, Stationary, Ended); a finger
// lifted in the frame it landed lifts at the next frame. An ended finger is gone the frame
// after.
// Cursor lock and visibility are plain flags set by game code and read by the front end,
// which hides a locked cursor and feeds its motion with MovePointer.
//
// Scripts: Play(script) applies its events at their frame or game time (see InputScript.h),
// after the queued feed events of the same frame.

#include "platform/core/Engine.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputScript.h"
#include "platform/input/Key.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // screen pixels, origin bottom-left
  Vec2 deltaPosition{0, 0};  // movement this frame (pixels)
  TouchPhase phase = TouchPhase::Began;
};

class InputSystem : public System {
 public:
  static constexpr int kOrder = -1000;               // before every other system
  static constexpr float kAxisSensitivity = 3.0f;    // units per second toward a held key
  static constexpr float kAxisGravity = 3.0f;        // units per second back to 0
  static constexpr float kMouseAxisPerPixel = 0.1f;  // "Mouse X"/"Mouse Y" per pixel moved
  static constexpr float kScrollAxisPerNotch = 0.1f; // "Mouse ScrollWheel" per wheel notch

  explicit InputSystem(Engine& engine);

  int Order() const override { return kOrder; }
  void BeginFrame(float unscaledDeltaTime) override;

  // This frame's state.
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  bool AnyKey() const;      // any key or button held
  bool AnyKeyDown() const;  // any key or button went down this frame

  float GetAxis(Axis axis) const;
  float GetAxisRaw(Axis axis) const;
  // By name ("Horizontal", "Mouse X"; case ignored). An unknown name reads 0 and logs a
  // warning the first time it is asked for.
  float GetAxis(std::string_view name);
  float GetAxisRaw(std::string_view name);

  bool GetMouseButton(int button) const { return GetKey(PointerButtonKey(button)); }
  bool GetMouseButtonDown(int button) const { return GetKeyDown(PointerButtonKey(button)); }
  bool GetMouseButtonUp(int button) const { return GetKeyUp(PointerButtonKey(button)); }
  Vec2 MousePosition() const { return pointer_; }  // pixels, origin bottom-left
  Vec2 MouseDelta() const { return pointerDelta_; }  // pixels this frame
  Vec2 MouseVelocity() const { return pointerVelocity_; }  // pixels per second (unscaled)
  Vec2 ScrollDelta() const { return scroll_; }  // notches this frame (+y away from the user)

  std::span<const Touch> Touches() const { return touches_; }

  bool CursorLocked() const { return cursorLocked_; }
  void SetCursorLocked(bool locked) { cursorLocked_ = locked; }
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

  // Feed: every change queues and takes effect at the next BeginFrame.
  void Queue(const InputEvent& event) { queue_.push_back(event); }
  void PressKey(Key key) { Queue(InputEvent::KeyChange(key, true)); }
  void ReleaseKey(Key key) { Queue(InputEvent::KeyChange(key, false)); }
  void SetAxis(Axis axis, float value) { Queue(InputEvent::AxisValue(axis, value)); }
  void ClearAxis(Axis axis) { Queue(InputEvent::AxisCleared(axis)); }
  // By name; an unknown name changes nothing, logs a warning and returns false.
  bool SetAxis(std::string_view name, float value);
  void SetPointer(Vec2 position) { Queue(InputEvent::Pointer(InputEvent::Kind::PointerTo, position)); }
  void MovePointer(Vec2 deltaPixels) { Queue(InputEvent::Pointer(InputEvent::Kind::PointerBy, deltaPixels)); }
  void PointerButton(int button, bool down);  // button 0, 1 or 2
  void Scroll(Vec2 notches) { Queue(InputEvent::Pointer(InputEvent::Kind::Scroll, notches)); }
  void Scroll(float verticalNotches) { Scroll(Vec2{0, verticalNotches}); }
  void TouchDown(int finger, Vec2 position) { Queue(InputEvent::Finger(InputEvent::Kind::TouchDown, finger, position)); }
  void TouchMove(int finger, Vec2 position) { Queue(InputEvent::Finger(InputEvent::Kind::TouchMove, finger, position)); }
  void TouchUp(int finger) { Queue(InputEvent::Finger(InputEvent::Kind::TouchUp, finger)); }

  // Scripts.
  // Starts `script`, replacing one already playing (whatever it pressed stays pressed).
  // Frame 1 of the script is the next frame to begin.
  void Play(const InputScript& script);
  void StopScript();
  bool ScriptPlaying() const { return playing_; }
  // A script was played (and not stopped) and every one of its events has been applied.
  bool ScriptFinished() const { return played_ && !playing_; }

 private:
  struct Scheduled {
    int64_t frame;
    double time;
    size_t order;  // position in the script
    InputEvent event;
  };
  struct AxisState {
    float value = 0;      // what GetAxis reads
    float raw = 0;        // what GetAxisRaw reads
    bool scripted = false;
    float scriptedValue = 0;
  };

  void QueueDueScriptEvents();
  bool Apply(const InputEvent& event);  // false: the event waits for the next frame
  bool ApplyTouch(const InputEvent& event);
  void UpdateAxes(float dt);
  float KeyTarget(Key positive, Key positiveAlt, Key negative, Key negativeAlt) const;
  std::optional<Axis> AxisNamed(std::string_view name);

  Engine& engine_;
  enum : uint8_t { kUnchanged, kChanged, kWaiting };
  std::array<bool, kKeyCount> held_{}, down_{}, up_{};
  std::array<uint8_t, kKeyCount> changed_{};  // this frame: kUnchanged, kChanged or kWaiting
  std::array<AxisState, kAxisCount> axes_{};
  Vec2 pointer_{0, 0}, pointerDelta_{0, 0}, pointerVelocity_{0, 0}, scroll_{0, 0};
  std::vector<Touch> touches_;
  std::vector<int> waitingFingers_;  // fingers with an event held over to the next frame
  bool cursorLocked_ = false, cursorVisible_ = true;

  std::vector<InputEvent> queue_, work_, carry_;
  std::vector<std::string> warnedAxisNames_;

  std::vector<Scheduled> byFrame_, byTime_;
  size_t nextByFrame_ = 0, nextByTime_ = 0;
  int64_t playFrameBase_ = 0;
  double playTimeBase_ = 0;
  bool playing_ = false, played_ = false;
};

}  // namespace rt
