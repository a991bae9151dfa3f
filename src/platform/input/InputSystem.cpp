/*
 * Turns queued input events into one fixed picture of keys, axes, pointer and touches per frame.
 * The feed calls and a playing script only supply events; BeginFrame gathers them in one work
 * list, applies them in order, and keeps those that Apply turns down for the next frame. It then
 * derives the axes from the held keys, pointer movement and scroll, and the readers return that
 * result until the next BeginFrame. Play sorts a script into one list by frame and one by time,
 * which QueueDueScriptEvents drains.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"

#include <algorithm>
#include <cmath>

namespace rt {
namespace {

// Game time is a sum of float frame times; 1 us of leeway keeps "time >= t" from missing
// its frame by round-off (0.02 s frames reach t = 1 at frame 50, not 51).
constexpr double kTimeLeeway = 1e-6;

size_t Index(Key key) { return static_cast<size_t>(key); }
bool Valid(Key key) { return key != Key::None && Index(key) < kKeyCount; }

}  // namespace

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
  queue_.reserve(64);
  work_.reserve(64);
  carry_.reserve(16);
  touches_.reserve(10);
  waitingFingers_.reserve(10);
}

void InputSystem::BeginFrame(float unscaledDeltaTime) {
  // Last frame's edges end; fingers lifted last frame are gone.
  down_.fill(false);
  up_.fill(false);
  changed_.fill(kUnchanged);
  waitingFingers_.clear();
  pointerDelta_ = {0, 0};
  scroll_ = {0, 0};
  // Must precede the new events: while an ended touch is still listed, a new landing of that
  // finger would have to wait again.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }

  // Held-over events first (they are the oldest), then the feed, then the script.
  work_.clear();
  // The swap leaves carry_ empty, so events refused in the loop below can be stored there while
  // work_ is being walked.
  work_.swap(carry_);
  work_.insert(work_.end(), queue_.begin(), queue_.end());
  queue_.clear();
  QueueDueScriptEvents();
  for (const InputEvent& e : work_) {
    if (!Apply(e)) carry_.push_back(e);
  }
  work_.clear();

  pointerVelocity_ = unscaledDeltaTime > 0 ? pointerDelta_ / unscaledDeltaTime : Vec2{0, 0};
  UpdateAxes(unscaledDeltaTime);
}

void InputSystem::QueueDueScriptEvents() {
  if (!playing_) return;
  int64_t frame = engine_.FrameCount() - playFrameBase_;
  double time = engine_.Time() - playTimeBase_ + kTimeLeeway;
  // Both lists are sorted, so each scan stops at the first entry not yet due; a long frame can
  // make several timed events due at once. The merge below compares `order` at the two heads only,
  // so each list keeps its own sequence.
  size_t frameEnd = nextByFrame_, timeEnd = nextByTime_;
  while (frameEnd < byFrame_.size() && byFrame_[frameEnd].frame <= frame) ++frameEnd;
  while (timeEnd < byTime_.size() && byTime_[timeEnd].time <= time) ++timeEnd;
  // Due events of both kinds, merged back into script order.
  while (nextByFrame_ < frameEnd || nextByTime_ < timeEnd) {
    bool takeFrame = nextByTime_ == timeEnd ||
                     (nextByFrame_ < frameEnd && byFrame_[nextByFrame_].order < byTime_[nextByTime_].order);
    work_.push_back(takeFrame ? byFrame_[nextByFrame_++].event : byTime_[nextByTime_++].event);
  }
  if (nextByFrame_ == byFrame_.size() && nextByTime_ == byTime_.size()) playing_ = false;
}

// False means only that the event must be offered again next frame. Events that can have no
// effect, such as one for an invalid key, return true, or they would be carried over for ever.
bool InputSystem::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key: {
      if (!Valid(e.key)) return true;
      size_t k = Index(e.key);
      // One change per key per frame; once one event of a key waits, the later ones wait
      // behind it so the key's events keep their order.
      if (changed_[k] == kWaiting) return false;
      // Must follow the waiting test. With press, release, press of one key in a frame, the
      // release waits while held_ is still true; tested first, the second press would look like no
      // change and be dropped, leaving the key up afterwards.
      if (held_[k] == e.down) return true;  // nothing changes
      if (changed_[k] == kChanged) {
        changed_[k] = kWaiting;
        return false;
      }
      held_[k] = e.down;
      (e.down ? down_ : up_)[k] = true;
      changed_[k] = kChanged;
      return true;
    }
    case InputEvent::Kind::Axis: {
      AxisState& a = axes_[static_cast<size_t>(e.axis)];
      a.scripted = true;
      a.scriptedValue = e.value;
      return true;
    }
    case InputEvent::Kind::ClearAxis:
      axes_[static_cast<size_t>(e.axis)].scripted = false;
      return true;
    case InputEvent::Kind::PointerTo:
      // Moves add up: from (10, 0) to (15, 0) and then (12, 0) gives 5 - 3 = 2 pixels for the
      // frame.
      pointerDelta_ += e.vector - pointer_;
      pointer_ = e.vector;
      return true;
    case InputEvent::Kind::PointerBy:
      pointerDelta_ += e.vector;
      pointer_ += e.vector;
      return true;
    case InputEvent::Kind::Scroll:
      scroll_ += e.vector;
      return true;
    case InputEvent::Kind::TouchDown:
    case InputEvent::Kind::TouchMove:
    case InputEvent::Kind::TouchUp: return ApplyTouch(e);
  }
  return true;
}

bool InputSystem::ApplyTouch(const InputEvent& e) {
  // As with keys, once one event of a finger waits, its later events wait behind it.
  auto waiting = [&] {
    waitingFingers_.push_back(e.touch);
    return false;
  };
  if (std::find(waitingFingers_.begin(), waitingFingers_.end(), e.touch) != waitingFingers_.end()) return false;
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.touch; });
  Touch* t = it == touches_.end() ? nullptr : &*it;
  switch (e.kind) {
    case InputEvent::Kind::TouchDown:
      if (!t) {
        touches_.push_back({e.touch, e.vector, {0, 0}, TouchPhase::Began});
        return true;
      }
      if (t->phase == TouchPhase::Ended) return waiting();  // the same finger lands again next frame
      [[fallthrough]];  // a finger already down: treat as a move
    case InputEvent::Kind::TouchMove:
      if (!t || t->phase == TouchPhase::Ended) return true;
      t->deltaPosition += e.vector - t->position;
      t->position = e.vector;
      // A finger that landed this frame keeps Began even if it also moved, so the landing is not
      // hidden; its movement still counts in deltaPosition.
      if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
      return true;
    case InputEvent::Kind::TouchUp:
      if (!t || t->phase == TouchPhase::Ended) return true;
      if (t->phase == TouchPhase::Began) return waiting();  // seen landing for one frame first
      t->phase = TouchPhase::Ended;
      return true;
    default: return true;
  }
}

// Two keys for one direction count once, so D with RightArrow gives 1, while D with A gives 1 - 1
// = 0.
float InputSystem::KeyTarget(Key positive, Key positiveAlt, Key negative, Key negativeAlt) const {
  float target = 0;
  if (held_[Index(positive)] || held_[Index(positiveAlt)]) target += 1;
  if (held_[Index(negative)] || held_[Index(negativeAlt)]) target -= 1;
  return target;
}

void InputSystem::UpdateAxes(float dt) {
  auto smooth = [&](AxisState& a, float target) {
    a.raw = target;
    // At 0.6 with the target now -1, the value first drops to 0, then moves by 3 * 0.1 to -0.3 in
    // a 0.1 s frame.
    if (target != 0 && a.value * target < 0) a.value = 0;  // reversing: start from rest
    a.value = MoveTowards(a.value, target, (target != 0 ? kAxisSensitivity : kAxisGravity) * dt);
  };
  smooth(axes_[static_cast<size_t>(Axis::Horizontal)], KeyTarget(Key::D, Key::RightArrow, Key::A, Key::LeftArrow));
  smooth(axes_[static_cast<size_t>(Axis::Vertical)], KeyTarget(Key::W, Key::UpArrow, Key::S, Key::DownArrow));
  // No smoothing or clamp: 15 pixels read 1.5, and a frame without movement reads 0.
  auto direct = [&](Axis axis, float value) {
    AxisState& a = axes_[static_cast<size_t>(axis)];
    a.value = a.raw = value;
  };
  direct(Axis::MouseX, pointerDelta_.x * kMouseAxisPerPixel);
  direct(Axis::MouseY, pointerDelta_.y * kMouseAxisPerPixel);
  direct(Axis::MouseScrollWheel, scroll_.y * kScrollAxisPerNotch);
  // An override wins over everything above, and is where a cleared axis eases back from.
  for (AxisState& a : axes_) {
    if (a.scripted) a.value = a.raw = a.scriptedValue;
  }
}

bool InputSystem::GetKey(Key key) const { return Valid(key) && held_[Index(key)]; }
bool InputSystem::GetKeyDown(Key key) const { return Valid(key) && down_[Index(key)]; }
bool InputSystem::GetKeyUp(Key key) const { return Valid(key) && up_[Index(key)]; }
bool InputSystem::AnyKey() const { return std::find(held_.begin(), held_.end(), true) != held_.end(); }
bool InputSystem::AnyKeyDown() const { return std::find(down_.begin(), down_.end(), true) != down_.end(); }

float InputSystem::GetAxis(Axis axis) const {
  auto i = static_cast<size_t>(axis);
  return i < kAxisCount ? axes_[i].value : 0.0f;
}

float InputSystem::GetAxisRaw(Axis axis) const {
  auto i = static_cast<size_t>(axis);
  return i < kAxisCount ? axes_[i].raw : 0.0f;
}

// Remembers the names it has warned about, so a lookup repeated every frame logs once. That
// comparison is exact: unknown names "Foo" and "foo" warn separately.
std::optional<Axis> InputSystem::AxisNamed(std::string_view name) {
  if (auto axis = FindAxis(name)) return axis;
  if (std::find(warnedAxisNames_.begin(), warnedAxisNames_.end(), name) == warnedAxisNames_.end()) {
    warnedAxisNames_.emplace_back(name);
    LogWarning("input: there is no axis named " + Quote(name) +
               "; the axes are Horizontal, Vertical, Mouse ScrollWheel, Mouse X, Mouse Y");
  }
  return std::nullopt;
}

float InputSystem::GetAxis(std::string_view name) {
  auto axis = AxisNamed(name);
  return axis ? GetAxis(*axis) : 0.0f;
}

float InputSystem::GetAxisRaw(std::string_view name) {
  auto axis = AxisNamed(name);
  return axis ? GetAxisRaw(*axis) : 0.0f;
}

// True means that the name was known and the change queued; GetAxis shows it after the next
// BeginFrame.
bool InputSystem::SetAxis(std::string_view name, float value) {
  auto axis = AxisNamed(name);
  if (axis) SetAxis(*axis, value);
  return axis.has_value();
}

void InputSystem::PointerButton(int button, bool down) {
  Key key = PointerButtonKey(button);
  if (key == Key::None) {
    LogWarning("input: pointer button " + std::to_string(button) + " does not exist (buttons are 0, 1 and 2)");
    return;
  }
  Queue(InputEvent::KeyChange(key, down));
}

// Copies the events, so `script` need not outlive the call. `order` keeps the script position for
// the merge of due events.
void InputSystem::Play(const InputScript& script) {
  byFrame_.clear();
  byTime_.clear();
  const auto& entries = script.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    (e.frame > 0 ? byFrame_ : byTime_).push_back({e.frame, e.time, i, e.event});
  }
  // Stable, so events due at the same frame keep script order; the next sort does the same for
  // equal times.
  std::stable_sort(byFrame_.begin(), byFrame_.end(), [](const Scheduled& a, const Scheduled& b) { return a.frame < b.frame; });
  std::stable_sort(byTime_.begin(), byTime_.end(), [](const Scheduled& a, const Scheduled& b) { return a.time < b.time; });
  nextByFrame_ = nextByTime_ = 0;
  playFrameBase_ = engine_.FrameCount();
  playTimeBase_ = engine_.Time();
  playing_ = played_ = true;
}

// Clears played_ as well, so a stopped script does not count as finished. Its events already
// waiting in carry_ still apply, and held keys stay held.
void InputSystem::StopScript() {
  playing_ = played_ = false;
  byFrame_.clear();
  byTime_.clear();
  nextByFrame_ = nextByTime_ = 0;
}

}  // namespace rt
