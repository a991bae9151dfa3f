#pragma once
// Timed sequences: routines of a behaviour that run in steps and wait between them.
//
//   rt::Sequence Blink() {
//     for (;;) {
//       lamp->SetActive(!lamp->activeSelf());
//       co_await rt::WaitSeconds(0.5f);  // game time: stretches with the time scale
//     }
//   }
//   ...  StartSequence("Blink", Blink());
//
// A sequence belongs to the behaviour that started it. It runs at once up to its first wait,
// then resumes in the frame's sequence step (after Update). It ends when it returns, when it
// is stopped by name or id, or when its behaviour's object is destroyed or deactivated.
// A sequence may wait for game seconds, for the next frame, for an asynchronous operation,
// for a condition, or for another sequence (`co_await OtherRoutine();` runs it nested).
// Everything runs on the main thread; resuming a waiting sequence allocates nothing.

#include "platform/core/Object.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// Delays, waits and destruction come due up to this much game time early (s), so that float
// frame times adding up to a hair under a delay do not cost a whole extra frame.
inline constexpr double kDueTimeTolerance = 1e-4;

// Something that finishes over several frames (a scene load, a download).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }  // 0..1
};

struct SequenceId {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(SequenceId, SequenceId) = default;
};

class Sequence {
 public:
  struct promise_type {
    uint32_t entry = 0;  // scheduler slot, set when the sequence starts
    std::exception_ptr error;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : coro_(std::exchange(other.coro_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (coro_) coro_.destroy();
      coro_ = std::exchange(other.coro_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (coro_) coro_.destroy();  // never started
  }
  Handle Release() { return std::exchange(coro_, {}); }
  explicit operator bool() const { return static_cast<bool>(coro_); }

  // `co_await Child();` inside a sequence runs Child as a nested sequence of the same
  // behaviour and waits until it ends.
  bool await_ready() const noexcept { return !coro_; }
  bool await_suspend(Handle outer);
  void await_resume() const noexcept {}

 private:
  explicit Sequence(Handle h) : coro_(h) {}
  Handle coro_;
};

// The awaitables below have constructors on purpose: GCC 12 destroys an aggregate-initialised
// temporary in a co_await expression twice, which corrupts shared pointers and functions held
// by the awaitable. Keep any new awaitable a non-aggregate too.

// Wait `seconds` of game time (scaled by the time scale).
struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Wait until the sequence step of the next frame.
struct NextFrame {
  NextFrame() {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Wait until an asynchronous operation is done; checked once per frame.
struct WaitFor {
  explicit WaitFor(std::shared_ptr<AsyncOperation> op) : operation(std::move(op)) {}
  std::shared_ptr<AsyncOperation> operation;
  bool await_ready() const noexcept { return !operation || operation->IsDone(); }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Wait until a condition holds; checked once per frame.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Wait until another running sequence ends (or at once if it has ended).
struct WaitSequence {
  explicit WaitSequence(SequenceId s) : id(s) {}
  SequenceId id;
  bool await_ready() const;
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// The engine's scheduler of sequences. Behaviours use it through StartSequence / StopSequence.
class SequenceScheduler {
 public:
  SequenceScheduler();
  ~SequenceScheduler();

  // Starts `sequence` for `owner` (a behaviour's handle) and runs it to its first wait.
  SequenceId Start(Handle owner, uint32_t& ownerList, std::string name, Sequence sequence);
  void Stop(SequenceId id);
  // Stops every sequence of the owner's list, or only those named `name`.
  void StopAll(uint32_t& ownerList);
  void StopNamed(uint32_t& ownerList, std::string_view name);
  bool IsRunning(SequenceId id) const;
  bool AnyNamed(uint32_t ownerList, std::string_view name) const;
  size_t RunningCount() const { return running_; }

  // The frame's sequence step: resumes every sequence whose wait is over.
  void ResumeDue(double now, int64_t frame);
  // Ends everything without resuming (engine shut-down).
  void Clear();

  // Used by the awaitables.
  void WaitTime(uint32_t entry, double seconds);
  void WaitFrame(uint32_t entry);
  void WaitPolled(uint32_t entry, std::shared_ptr<AsyncOperation> op, std::function<bool()> until);
  bool WaitOn(uint32_t entry, SequenceId other);  // false: the other has ended already
  bool StartNested(uint32_t outer, Sequence sequence);
  bool IsRunning(uint32_t index, uint32_t generation) const;
  SequenceId IdOf(uint32_t entry) const;

  void SetClock(double now, int64_t frame) {
    now_ = now;
    frame_ = frame;
  }

 private:
  enum class WaitKind : uint8_t { None, Time, Frame, Polled, Sequence };
  struct Entry {
    Sequence::Handle coro;
    Handle owner;
    uint32_t* ownerList = nullptr;  // head of the owner's intrusive list
    std::string name;
    uint32_t generation = 1;
    uint32_t prevOfOwner = 0, nextOfOwner = 0;
    uint32_t firstWaiter = 0, nextWaiter = 0, awaited = 0;
    WaitKind wait = WaitKind::None;
    bool alive = false;
    bool running = false;
    bool stopRequested = false;
    std::shared_ptr<AsyncOperation> op;
    std::function<bool()> until;
  };
  struct Ticket {
    uint32_t index;
    uint32_t generation;
    int64_t stamp;  // frame in which the wait began
  };
  struct Timer {
    double due;
    uint64_t order;
    Ticket ticket;
  };

  uint32_t Allocate();
  void Resume(uint32_t index);
  void Finish(uint32_t index);
  void Release(uint32_t index);
  void WakeWaiters(uint32_t index);
  bool Valid(const Ticket& t) const { return entries_[t.index].alive && entries_[t.index].generation == t.generation; }
  void DrainReady();

  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  std::vector<Ticket> frameQueue_, processing_, polled_, polledNext_, ready_;
  std::vector<Timer> timers_;
  uint64_t timerOrder_ = 0;
  double now_ = 0;
  int64_t frame_ = 0;
  size_t running_ = 0;
};

// The scheduler of the current engine.
SequenceScheduler& CurrentScheduler();

}  // namespace rt
