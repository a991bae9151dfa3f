/*
 * Runs coroutines that pause for a time, a frame, a polled condition or another sequence. A live
 * sequence has a slot in entries_, linked into its owner's list; slots are reused, so queued
 * tickets carry a generation as well as an index. Start runs a sequence at once up to its first
 * suspension, where the awaiter records the kind of wait. ResumeDue then handles timers, frame
 * waits and polled waits in that order, and after each resumed sequence DrainReady resumes those
 * that were waiting for one that ended.
 */
#include "platform/core/Sequence.h"

#include <algorithm>

namespace rt {

namespace {

bool TimerLater(const auto& a, const auto& b) {
  // The standard heap keeps its greatest element in front, so ordering by later due time puts the
  // earliest timer there. On equal due times the timer asked for first goes first.
  return a.due != b.due ? a.due > b.due : a.order > b.order;
}
}  // namespace

bool Sequence::await_suspend(Handle outer) { return CurrentScheduler().StartNested(outer.promise().entry, std::move(*this)); }

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  CurrentScheduler().WaitTime(h.promise().entry, seconds);
}
void NextFrame::await_suspend(Sequence::Handle h) const { CurrentScheduler().WaitFrame(h.promise().entry); }
void WaitFor::await_suspend(Sequence::Handle h) const { CurrentScheduler().WaitPolled(h.promise().entry, operation, {}); }
void WaitUntil::await_suspend(Sequence::Handle h) const { CurrentScheduler().WaitPolled(h.promise().entry, nullptr, condition); }
bool WaitSequence::await_ready() const { return !CurrentScheduler().IsRunning(id); }
void WaitSequence::await_suspend(Sequence::Handle h) const {
  auto& s = CurrentScheduler();
  // The coroutine is already suspended here, so if the other sequence cannot be waited on it must
  // enter some queue, or nothing would resume it.
  if (!s.WaitOn(h.promise().entry, id)) s.WaitFrame(h.promise().entry);
}

SequenceScheduler::SequenceScheduler() {
  entries_.resize(1);  // slot 0 means "none"
  entries_.reserve(256);
}

SequenceScheduler::~SequenceScheduler() { Clear(); }

void SequenceScheduler::Clear() {
  for (uint32_t i = 1; i < entries_.size(); ++i) {
    if (entries_[i].alive) {
      if (entries_[i].ownerList) *entries_[i].ownerList = 0;
      if (entries_[i].coro) entries_[i].coro.destroy();
      uint32_t generation = entries_[i].generation + 1;
      entries_[i] = Entry{};
      entries_[i].generation = generation;
      free_.push_back(i);
    }
  }
  frameQueue_.clear();
  polled_.clear();
  timers_.clear();
  ready_.clear();
  running_ = 0;
}

uint32_t SequenceScheduler::Allocate() {
  if (!free_.empty()) {
    uint32_t i = free_.back();
    free_.pop_back();
    return i;
  }
  entries_.emplace_back();
  return static_cast<uint32_t>(entries_.size() - 1);
}

SequenceId SequenceScheduler::Start(Handle owner, uint32_t& ownerList, std::string name, Sequence sequence) {
  Sequence::Handle coro = sequence.Release();
  if (!coro) return {};
  uint32_t index = Allocate();
  Entry& e = entries_[index];
  e.coro = coro;
  e.owner = owner;
  e.ownerList = &ownerList;
  e.name = std::move(name);
  e.alive = true;
  // New sequences go in at the head: starting 5 when the head is 3 links 5 to 3, sets 3's previous
  // to 5 and makes 5 the head.
  e.nextOfOwner = ownerList;
  e.prevOfOwner = 0;
  if (ownerList) entries_[ownerList].prevOfOwner = index;
  ownerList = index;
  coro.promise().entry = index;
  ++running_;
  // Taken before Resume, because the sequence may end in there and its slot get a new generation,
  // and because e dangles if entries_ grows.
  SequenceId id{index, e.generation};
  Resume(index);
  return id;
}

bool SequenceScheduler::StartNested(uint32_t outer, Sequence sequence) {
  Entry& o = entries_[outer];
  // The child takes the outer's owner and name, so stopping by either reaches both. o is not used
  // after this call, which may grow entries_.
  SequenceId child = Start(o.owner, *o.ownerList, o.name, std::move(sequence));
  if (!IsRunning(child)) return false;  // ended at once: carry on without suspending
  return WaitOn(outer, child);
}

void SequenceScheduler::Resume(uint32_t index) {
  Entry& e = entries_[index];
  e.running = true;
  e.wait = WaitKind::None;
  Sequence::Handle coro = e.coro;
  coro.resume();
  // The vector may have grown while the sequence ran: look the entry up again.
  Entry& after = entries_[index];
  after.running = false;
  if (coro.done()) {
    // The error lives in the promise, which Finish destroys with the frame, so it is copied out
    // first and thrown once the slot is free.
    std::exception_ptr error = coro.promise().error;
    Finish(index);
    if (error) std::rethrow_exception(error);
  } else if (after.stopRequested) {
    Finish(index);
  }
}

void SequenceScheduler::Finish(uint32_t index) { Release(index); }

void SequenceScheduler::WakeWaiters(uint32_t index) {
  uint32_t w = entries_[index].firstWaiter;
  entries_[index].firstWaiter = 0;
  while (w) {
    uint32_t next = entries_[w].nextWaiter;
    entries_[w].nextWaiter = 0;
    entries_[w].awaited = 0;
    if (entries_[w].alive && entries_[w].wait == WaitKind::Sequence) {
      // Waiters are only queued here and resumed by DrainReady, which takes from the back. Two
      // waiters A then B are listed as B, A, so A is resumed first.
      ready_.push_back({w, entries_[w].generation, -1});
    }
    w = next;
  }
}

void SequenceScheduler::Release(uint32_t index) {
  Entry& e = entries_[index];
  // Unlink from the owner's list.
  if (e.prevOfOwner) entries_[e.prevOfOwner].nextOfOwner = e.nextOfOwner;
  else if (e.ownerList) *e.ownerList = e.nextOfOwner;
  if (e.nextOfOwner) entries_[e.nextOfOwner].prevOfOwner = e.prevOfOwner;
  // A stopped waiter leaves the list of the sequence it waited for.
  if (e.awaited) {
    // link points at the index that leads to the entry, so the head and later places are handled
    // alike: in 7, 4, 9, removing 4 makes 7 lead to 9.
    uint32_t* link = &entries_[e.awaited].firstWaiter;
    while (*link && *link != index) link = &entries_[*link].nextWaiter;
    if (*link == index) *link = e.nextWaiter;
  }
  // Sequences still waiting for this one are woken as if it had ended.
  WakeWaiters(index);
  Sequence::Handle coro = e.coro;
  uint32_t generation = e.generation + 1;
  e = Entry{};
  e.generation = generation;
  free_.push_back(index);
  --running_;
  // Destroying the frame runs the destructors of its locals, which may not touch this entry.
  if (coro) coro.destroy();
}

void SequenceScheduler::Stop(SequenceId id) {
  if (!IsRunning(id)) return;
  Entry& e = entries_[id.index];
  // A coroutine must not be destroyed while it is executing, for instance when it stops itself or
  // its owner's sequences.
  if (e.running) {
    e.stopRequested = true;  // finished when it next suspends
    return;
  }
  Finish(id.index);
}

void SequenceScheduler::StopAll(uint32_t& ownerList) {
  uint32_t i = ownerList;
  while (i) {
    uint32_t next = entries_[i].nextOfOwner;
    Stop({i, entries_[i].generation});
    i = next;
  }
}

void SequenceScheduler::StopNamed(uint32_t& ownerList, std::string_view name) {
  uint32_t i = ownerList;
  while (i) {
    uint32_t next = entries_[i].nextOfOwner;
    if (entries_[i].name == name) Stop({i, entries_[i].generation});
    i = next;
  }
}

bool SequenceScheduler::AnyNamed(uint32_t ownerList, std::string_view name) const {
  for (uint32_t i = ownerList; i; i = entries_[i].nextOfOwner) {
    if (entries_[i].name == name && !entries_[i].stopRequested) return true;
  }
  return false;
}

bool SequenceScheduler::IsRunning(SequenceId id) const { return IsRunning(id.index, id.generation); }

bool SequenceScheduler::IsRunning(uint32_t index, uint32_t generation) const {
  return index != 0 && index < entries_.size() && entries_[index].alive && entries_[index].generation == generation &&
         !entries_[index].stopRequested;
}

SequenceId SequenceScheduler::IdOf(uint32_t entry) const { return {entry, entries_[entry].generation}; }

void SequenceScheduler::WaitTime(uint32_t entry, double seconds) {
  Entry& e = entries_[entry];
  e.wait = WaitKind::Time;
  timers_.push_back({now_ + seconds, timerOrder_++, {entry, e.generation, frame_}});
  std::push_heap(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return TimerLater(a, b); });
}

void SequenceScheduler::WaitFrame(uint32_t entry) {
  Entry& e = entries_[entry];
  e.wait = WaitKind::Frame;
  // The stamp keeps a wait from ending in the frame it began: one stamped 10 is held back in frame
  // 10 and resumed in frame 11.
  frameQueue_.push_back({entry, e.generation, frame_});
}

void SequenceScheduler::WaitPolled(uint32_t entry, std::shared_ptr<AsyncOperation> op, std::function<bool()> until) {
  Entry& e = entries_[entry];
  e.wait = WaitKind::Polled;
  e.op = std::move(op);
  e.until = std::move(until);
  polled_.push_back({entry, e.generation, frame_});
}

bool SequenceScheduler::WaitOn(uint32_t entry, SequenceId other) {
  if (!IsRunning(other)) return false;
  Entry& e = entries_[entry];
  e.wait = WaitKind::Sequence;
  e.awaited = other.index;
  e.nextWaiter = entries_[other.index].firstWaiter;
  entries_[other.index].firstWaiter = entry;
  return true;
}

void SequenceScheduler::DrainReady() {
  // A resumed sequence may itself end and queue its own waiters, so a chain of nested sequences
  // unwinds within one step.
  while (!ready_.empty()) {
    Ticket t = ready_.back();
    ready_.pop_back();
    if (Valid(t) && entries_[t.index].wait == WaitKind::Sequence) Resume(t.index);
  }
}

void SequenceScheduler::ResumeDue(double now, int64_t frame) {
  SetClock(now, frame);
  auto later = [](const Timer& a, const Timer& b) { return TimerLater(a, b); };

  // Timers that began before this frame's step and are due.
  while (!timers_.empty() && timers_.front().due <= now + kDueTimeTolerance && timers_.front().ticket.stamp < frame) {
    std::pop_heap(timers_.begin(), timers_.end(), later);
    Ticket t = timers_.back().ticket;
    timers_.pop_back();
    if (Valid(t) && entries_[t.index].wait == WaitKind::Time) Resume(t.index);
    DrainReady();
  }

  // Sequences that asked for the next frame before this step.
  processing_.swap(frameQueue_);
  // After the swap, new frame waits go into frameQueue_, so the vector being walked does not
  // change under the loop.
  for (const Ticket& t : processing_) {
    if (t.stamp >= frame) {
      frameQueue_.push_back(t);
    } else if (Valid(t) && entries_[t.index].wait == WaitKind::Frame) {
      Resume(t.index);
      DrainReady();
    }
  }
  processing_.clear();

  // Polled waits: asynchronous operations and conditions.
  polledNext_.clear();
  // The size and the ticket are read afresh each round, because a resumed sequence may append to
  // polled_ and move its storage.
  for (size_t i = 0; i < polled_.size(); ++i) {
    Ticket t = polled_[i];
    if (!Valid(t) || entries_[t.index].wait != WaitKind::Polled) continue;
    Entry& e = entries_[t.index];
    // The stamp is tested first, so a condition is not called in the frame its wait began. With
    // neither operation nor condition, the wait counts as done in a later frame.
    bool done = t.stamp < frame && (e.op ? e.op->IsDone() : (e.until ? e.until() : true));
    if (!done) {
      polledNext_.push_back(t);
      continue;
    }
    // Cleared before Resume, since the sequence may begin another polled wait and store new ones
    // in this slot.
    entries_[t.index].op.reset();
    entries_[t.index].until = nullptr;
    Resume(t.index);
    DrainReady();
  }
  // Waits that began while resuming were appended to polled_ and carried over by the loop.
  polled_.swap(polledNext_);
  DrainReady();
}

}  // namespace rt
