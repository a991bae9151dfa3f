/*
 * Runs the game loop and manages scene objects from creation through waking, enabling and
 * destruction. Frame advances the clock once, then drives behaviours and systems through a fixed
 * series of steps; delayed calls, sequences and queued destruction have their own places in it.
 * The engine's list of objects holds the storage, while scenes and transforms refer to those
 * objects by plain pointer, so deletion must unlink before it frees. Game callbacks can change
 * nearly everything in the middle of a walk, which is why many loops here keep handles, copies or
 * indices and check state again before each call. The current engine is a per-thread setting, and
 * the free functions at the end go through it.
 */
#include "platform/core/Engine.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace rt {

namespace {
thread_local Engine* tCurrent = nullptr;


// Reversed on purpose: the standard heap functions keep the largest element in front, so "later"
// as "less" puts the earliest call there. Equal due times fall back to scheduling order.
bool CallLater(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

// Lower execution order comes first, then the older component. Creation numbers are not reused
// within an engine, so no two components tie, and UnregisterPhases can find one entry by binary
// search.
bool EntryBefore(int orderA, uint64_t creationA, int orderB, uint64_t creationB) {
  return orderA != orderB ? orderA < orderB : creationA < creationB;
}
// Atomic because engines may be constructed on different threads.
std::atomic<uint64_t> gEngineSerial{0};
}  // namespace

SequenceScheduler& CurrentScheduler() { return Engine::Current().Sequences(); }

// A step of zero or less falls back to 0.02, since Frame's fixed-step loop would not end if the
// accumulator did not shrink. The engine that was current is remembered before this one takes its
// place.
Engine::Engine(EngineSettings settings)
    : settings_(settings),
      previous_(tCurrent),
      fixedDeltaTime_(settings.fixedDeltaTime > 0 ? settings.fixedDeltaTime : 0.02f),
      maximumDeltaTime_(settings.maximumDeltaTime),
      active_(std::make_unique<Scene>()),
      rng_(settings.seed),
      serial_(++gEngineSerial) {
  MakeCurrent(this);
  active_->name = "Untitled";
  persistent_.name = "DontDestroyOnLoad";
  templates_.name = "Templates";
  // Roots take their active state from the scene's runs_ flag, so objects placed here stay
  // inactive and their components are not awakened.
  templates_.runs_ = false;
  objects_.reserve(1024);
  calls_.reserve(256);
  dueCalls_.reserve(256);
  pendingStart_.reserve(256);
}

// Objects go first, while sequences and systems still exist for their OnDisable and OnDestroy
// callbacks to use. This engine is made current for the duration because those callbacks may reach
// it through Engine::Current.
Engine::~Engine() {
  Engine* saved = tCurrent;
  MakeCurrent(this);
  inFrame_ = false;
  for (Scene* scene : {active_.get(), &persistent_, &templates_}) {
    while (!scene->roots_.empty()) DestroyNow(*scene->roots_.back());
  }
  sequences_.Clear();
  // Removes systems in reverse order of addition, so one being destroyed can still use those added
  // before it. The version changes before each removal, as it does on each addition.
  while (!systems_.empty()) {
    ++systemsVersion_;
    systems_.pop_back();
  }
  // If another engine was current on entry it stays current; otherwise the one from before
  // construction returns.
  MakeCurrent(saved == this ? previous_ : saved);
}

// Aborts when there is none, so callers get a usable reference without checking. TryCurrent is for
// code that can run without an engine.
Engine& Engine::Current() {
  if (!tCurrent) {
    LogError("no engine is running on this thread");
    std::abort();
  }
  return *tCurrent;
}

Engine* Engine::TryCurrent() { return tCurrent; }

// The engine and its handle table switch together; otherwise handles of one engine could be looked
// up in the table of another.
void Engine::MakeCurrent(Engine* engine) {
  tCurrent = engine;
  HandleTable::SetCurrent(engine ? &engine->handles_ : nullptr);
}

// Zero and negative values are ignored and the old step stays, which keeps the fixed-step loop in
// Frame finite.
void Engine::SetFixedDeltaTime(float seconds) {
  if (seconds > 0) fixedDeltaTime_ = seconds;
}

// Negative scales become 0. At 0 game time stands still, and with it delayed calls and delayed
// destruction, while unscaled time goes on.
void Engine::SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

System* Engine::FindSystem(const std::type_info& type) const {
  // By address first; names are compared only for a type seen through another copy.
  for (const auto& s : systems_) {
    if (s.type.name() == type.name()) return s.system.get();
  }
  for (const auto& s : systems_) {
    if (s.type == type) return s.system.get();
  }
  return nullptr;
}

void Engine::AddSystem(std::type_index type, std::unique_ptr<System> system) {
  ++systemsVersion_;
  systems_.push_back({type, std::move(system)});
  systemsDirty_ = true;
  // During a frame hooks_ is being iterated, so the rebuild waits for the start of the next Frame.
  // A system added mid-frame gets its first hooks then.
  if (!inFrame_) RebuildHooks();
}

void Engine::RebuildHooks() {
  SystemsInHookOrder(hooks_);
  systemsDirty_ = false;
}

void Engine::SystemsInHookOrder(std::vector<System*>& out) const {
  out.clear();
  for (const auto& s : systems_) out.push_back(s.system.get());
  // The stable sort keeps systems of equal Order in the sequence they were added.
  std::stable_sort(out.begin(), out.end(), [](System* a, System* b) { return a->Order() < b->Order(); });
}

void Engine::Settle() const {
  for (const auto& s : systems_) s.system->Settle();
}

void Engine::Frame(float deltaSeconds) {
  // The timer writes its result when Frame returns, so clearing the stats on the next line does
  // not lose it.
  FrameTimer whole(*this, &FrameStats::frameMs);
  if (timing_) stats_ = FrameStats{};
  MakeCurrent(this);
  if (systemsDirty_) RebuildHooks();
  inFrame_ = true;
  inPhase_ = true;
  unscaledDeltaTime_ = deltaSeconds > 0 ? deltaSeconds : 0;
  // The cap applies before the scale: a delta of 0.5 with a maximum of 0.1 and a scale of 2 gives
  // 0.2. Unscaled time still advances by the full 0.5.
  deltaTime_ = std::min(unscaledDeltaTime_, maximumDeltaTime_) * timeScale_;
  ++frameCount_;
  time_ += deltaTime_;
  unscaledTime_ += unscaledDeltaTime_;
  sequences_.SetClock(time_, frameCount_);

  for (System* s : hooks_) s->BeginFrame(unscaledDeltaTime_);
  // Starts come before the fixed steps, so a behaviour that starts in this frame already takes
  // part in all of its phases.
  RunStarts();

  accumulator_ += deltaTime_;
  // Runs as many whole steps as fit and carries the rest over: with a step of 0.02 and 0.05
  // accumulated, two steps run and 0.01 remains. The small tolerance lets a sum that rounding left
  // just short of a step still count.
  while (accumulator_ + 1e-7 >= fixedDeltaTime_) {
    accumulator_ -= fixedDeltaTime_;
    if (timing_) ++stats_.fixedSteps;
    inFixedStep_ = true;
    RunPhase(fixedPhase_, &Behaviour::FixedUpdate);
    // Systems step after the behaviours, so they see what FixedUpdate changed in the same step.
    for (System* s : hooks_) s->FixedStep(fixedDeltaTime_);
    inFixedStep_ = false;
  }

  RunPhase(updatePhase_, &Behaviour::Update);
  for (System* s : hooks_) s->AfterUpdate(deltaTime_);

  // Delayed calls and then sequences run between Update and LateUpdate, so LateUpdate sees their
  // results in the same frame.
  RunDelayedCalls();
  sequences_.ResumeDue(time_, frameCount_);

  RunPhase(latePhase_, &Behaviour::LateUpdate);
  for (System* s : hooks_) s->AnimationPass(deltaTime_);
  // From here DestroyImmediate is accepted again, so end-of-frame tasks may use it.
  inPhase_ = false;

  ProcessDestruction(false);
  if (!endOfFrame_.empty()) {
    // The swap empties endOfFrame_ before tasks run, so a task queued by another task waits for
    // the next frame and does not disturb this loop.
    endTasks_.swap(endOfFrame_);
    for (auto& task : endTasks_) task();
    endTasks_.clear();
  }
  // Entries of destroyed behaviours were only set to null, because a phase may have been iterating
  // over them. No phase is running now, so they can be removed.
  for (Phase* p : {&fixedPhase_, &updatePhase_, &latePhase_}) {
    if (p->dirty) {
      std::erase_if(p->entries, [](const PhaseEntry& e) { return e.behaviour == nullptr; });
      p->dirty = false;
    }
  }
  for (System* s : hooks_) s->EndFrame();
  inFrame_ = false;
}

void Engine::RunFrames(int count, float deltaSeconds) {
  for (int i = 0; i < count; ++i) Frame(deltaSeconds);
}

// Sorts only the newcomers and appends them. A merge is needed only if the first newcomer belongs
// before the last existing entry: creation 7 after creation 5 at equal execution order just stays
// at the end, while a lower execution order forces the merge.
void Engine::MergePending(Phase& phase) {
  if (phase.pending.empty()) return;
  auto before = [](const PhaseEntry& a, const PhaseEntry& b) {
    return EntryBefore(a.order, a.creation, b.order, b.creation);
  };
  std::sort(phase.pending.begin(), phase.pending.end(), before);
  size_t mid = phase.entries.size();
  phase.entries.insert(phase.entries.end(), phase.pending.begin(), phase.pending.end());
  phase.pending.clear();
  if (mid > 0 && before(phase.entries[mid], phase.entries[mid - 1])) {
    std::inplace_merge(phase.entries.begin(), phase.entries.begin() + static_cast<ptrdiff_t>(mid), phase.entries.end(),
                       before);
  }
}

void Engine::RunPhase(Phase& phase, void (Behaviour::*callback)()) {
  MergePending(phase);
  // Behaviours added while the phase runs wait in `pending`, so `entries` does not move.
  const size_t count = phase.entries.size();
  for (size_t i = 0; i < count; ++i) {
    // Read afresh on each turn, since an earlier callback may have nulled the entry or disabled
    // the behaviour. One enabled after RunStarts has not started yet and is passed over until the
    // next frame.
    Behaviour* b = phase.entries[i].behaviour;
    if (b && b->live_ && b->started_) (b->*callback)();
  }
}

void Engine::RunStarts() {
  if (pendingStart_.empty()) return;
  startScratch_.clear();
  for (Handle h : pendingStart_) {
    // The queue holds handles because a behaviour may be destroyed between being enabled and this
    // step.
    if (auto* b = static_cast<Behaviour*>(HandleTable::Resolve(h)); b && !b->started_) startScratch_.push_back(b);
  }
  // Emptied before any Start runs, so behaviours enabled by a Start queue up for the next frame.
  pendingStart_.clear();
  std::sort(startScratch_.begin(), startScratch_.end(), [](const Behaviour* a, const Behaviour* b) {
    return EntryBefore(a->Type().executionOrder, a->creationOrder_, b->Type().executionOrder, b->creationOrder_);
  });
  // A behaviour disabled and enabled again before its first frame is queued twice. Sorting puts
  // the equal pointers side by side, where unique drops the extra.
  startScratch_.erase(std::unique(startScratch_.begin(), startScratch_.end()), startScratch_.end());
  for (Behaviour* b : startScratch_) {
    // An earlier Start may have disabled this one. It then stays unstarted, and EnableBehaviour
    // queues it again when it is next enabled.
    if (b->live_ && !b->started_) {
      b->started_ = true;
      b->Start();
    }
  }
}

// Negative delays count as 0. Only the address of `op` is kept, so it must outlive the call.
void Engine::ScheduleCall(Behaviour& target, const OpInfo& op, double delaySeconds, double repeatSeconds,
                          Value argument) {
  calls_.push_back({time_ + std::max(0.0, delaySeconds), callOrder_++, target.handle(), &op, repeatSeconds,
                    std::move(argument)});
  std::push_heap(calls_.begin(), calls_.end(), [](const DelayedCall& a, const DelayedCall& b) { return CallLater(a, b); });
}

// Only marks the calls, since taking elements out of the middle would break the heap;
// RunDelayedCalls drops them when they come due. The running batch is marked too, so one call can
// cancel a later one of the same frame or its own repetition. A null `op` cancels all calls of the
// target.
void Engine::CancelCalls(const Behaviour& target, const OpInfo* op) {
  for (auto* list : {&calls_, &dueCalls_}) {
    for (auto& c : *list) {
      if (c.target == target.handle() && (!op || c.op == op)) c.cancelled = true;
    }
  }
}

// Looks at calls_ alone: a call already taken out for the running batch does not count, and a
// repeating one counts again once it is requeued.
bool Engine::HasCall(const Behaviour& target, const OpInfo& op) const {
  for (const auto& c : calls_) {
    if (!c.cancelled && c.target == target.handle() && c.op == &op) return true;
  }
  return false;
}

// Takes out everything due before running any of it. A call scheduled with no delay from inside
// another therefore waits for the next frame instead of prolonging this loop.
void Engine::RunDelayedCalls() {
  auto later = [](const DelayedCall& a, const DelayedCall& b) { return CallLater(a, b); };
  dueCalls_.clear();
  while (!calls_.empty() && calls_.front().due <= time_ + kDueTimeTolerance) {
    std::pop_heap(calls_.begin(), calls_.end(), later);
    dueCalls_.push_back(std::move(calls_.back()));
    calls_.pop_back();
  }
  for (size_t i = 0; i < dueCalls_.size(); ++i) {
    if (dueCalls_[i].cancelled) continue;
    auto* target = static_cast<Component*>(HandleTable::Resolve(dueCalls_[i].target));
    if (!target) continue;
    const OpInfo* op = dueCalls_[i].op;
    op->call(*target, dueCalls_[i].argument, op->name);
    DelayedCall& c = dueCalls_[i];
    // The operation may have cancelled its own repetition or destroyed its target, so both are
    // checked after the call.
    if (c.repeat > 0 && !c.cancelled && HandleTable::Resolve(c.target)) {
      // Counts from the planned time, not from now, so repeats do not drift: due at 1.0 with a
      // repeat of 0.5 and run at 1.1, the next is due at 1.5. A call runs at most once per frame,
      // even if its interval is shorter.
      c.due += c.repeat;
      c.order = callOrder_++;
      calls_.push_back(std::move(c));
      std::push_heap(calls_.begin(), calls_.end(), later);
    }
  }
  dueCalls_.clear();
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> object(new GameObject());
  GameObject* raw = object.get();
  raw->name = std::move(name);
  // The object's own position in objects_, which lets DeleteObject remove it without a search.
  raw->storageIndex_ = objects_.size();
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = raw;
  transform->creationOrder_ = nextCreation_++;
  // Marked awake from the start, so the wake-up passes skip it. The Transform is also the first
  // component of every object, which Instantiate relies on.
  transform->awake_ = true;
  raw->transform_ = transform.get();
  raw->components_.push_back(std::move(transform));
  objects_.push_back(std::move(object));
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
    Transform::NoteParentChange();
    raw->scene_ = parent->gameObject().scene_;
    raw->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  } else {
    AddRoot(*raw, *active_);
    // Set directly, without callbacks, because the new object has no behaviours yet.
    raw->activeInHierarchy_ = active_->runs_;
  }
  return raw;
}

// Creates in the active scene and then moves the root. Nothing needs notifying, since only the
// Transform exists at this point.
GameObject* Engine::CreateObject(std::string name, Scene& scene) {
  GameObject* raw = CreateObject(std::move(name));
  if (&scene != active_.get()) {
    RemoveRoot(*raw);
    AddRoot(*raw, scene);
    raw->activeInHierarchy_ = scene.runs_;
  }
  return raw;
}

void Engine::AddRoot(GameObject& object, Scene& scene) {
  scene.roots_.push_back(&object);
  object.scene_ = &scene;
}

// Erasing keeps the order of the other roots, which Find and the other walks follow. An object
// that is not in the list leaves it unchanged.
void Engine::RemoveRoot(GameObject& object) {
  if (!object.scene_) return;
  auto& roots = object.scene_->roots_;
  if (auto it = std::find(roots.begin(), roots.end(), &object); it != roots.end()) roots.erase(it);
}

void Engine::SetSceneRecursive(GameObject& object, Scene* scene) {
  object.scene_ = scene;
  for (Transform* c : object.transform_->children_) SetSceneRecursive(c->gameObject(), scene);
}

// Inside a creation batch Awake waits for EndCreation. On an inactive object it waits until
// UpdateActive finds the object active.
void Engine::AttachComponent(GameObject& object, std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = &object;
  c.creationOrder_ = nextCreation_++;
  object.components_.push_back(std::move(component));
  if (Creating()) {
    batch_.push_back(c.handle());
  } else if (object.activeInHierarchy_) {
    AwakeComponent(c);
  }
}

void Engine::AwakeComponent(Component& c) {
  if (c.awake_) return;
  // Set before the callbacks, so activity changes made from inside Awake do not awaken the
  // component a second time.
  c.awake_ = true;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (b) RegisterPhases(*b);
  c.Awake();
  if (b) EnableBehaviour(*b);  // unless Awake disabled it or deactivated its object
}

// Does nothing unless the behaviour is awake, enabled, not yet live and on an active object, so
// callers need not check first. live_ is set before OnEnable, which keeps a nested call from
// running it twice.
void Engine::EnableBehaviour(Behaviour& b) {
  if (!b.awake_ || b.live_ || !b.enabled_ || !b.gameObject().activeInHierarchy_) return;
  b.live_ = true;
  if (!b.started_) pendingStart_.push_back(b.handle());
  b.OnEnable();
}

void Engine::DisableBehaviour(Behaviour& b) {
  if (!b.live_) return;
  b.live_ = false;
  b.OnDisable();
}

// Only types whose callback bits are set get an entry, so the others cost nothing per frame. New
// entries go to `pending` and join when that phase next runs.
void Engine::RegisterPhases(Behaviour& b) {
  const TypeInfo& type = b.Type();
  PhaseEntry entry{type.executionOrder, b.creationOrder_, &b};
  if (type.callbacks & kHasFixedUpdate) fixedPhase_.pending.push_back(entry);
  if (type.callbacks & kHasUpdate) updatePhase_.pending.push_back(entry);
  if (type.callbacks & kHasLateUpdate) latePhase_.pending.push_back(entry);
}

void Engine::UnregisterPhases(Behaviour& b) {
  const TypeInfo& type = b.Type();
  for (auto [bit, phase] : {std::pair{kHasFixedUpdate, &fixedPhase_}, std::pair{kHasUpdate, &updatePhase_},
                            std::pair{kHasLateUpdate, &latePhase_}}) {
    if (!(type.callbacks & bit)) continue;
    // The search works although some entries are null, because a nulled entry keeps its order and
    // creation number.
    auto it = std::lower_bound(phase->entries.begin(), phase->entries.end(), b, [](const PhaseEntry& e, const Behaviour& x) {
      return EntryBefore(e.order, e.creation, x.Type().executionOrder, x.creationOrder_);
    });
    if (it != phase->entries.end() && it->behaviour == &b) {
      // Nulled, not erased: RunPhase may be walking this list by index, and an erase would shift
      // the behaviours after it. An entry still in `pending` is not being walked and can go at
      // once.
      it->behaviour = nullptr;
      phase->dirty = true;
    } else {
      std::erase_if(phase->pending, [&](const PhaseEntry& e) { return e.behaviour == &b; });
    }
  }
}

void Engine::UpdateActive(GameObject& object) {
  Transform* parent = object.transform_->parent_;
  bool active = object.activeSelf_ && (parent ? parent->gameObject().activeInHierarchy_ : object.scene_ && object.scene_->runs_);
  // An unchanged object ends the walk here, as its children's state cannot have changed through it
  // either.
  if (active == object.activeInHierarchy_) return;
  object.activeInHierarchy_ = active;
  if (active) {
    // Goes by index and checks the flag on each turn, since a callback may add components or
    // deactivate the object again.
    for (size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i) {
      Component& c = *object.components_[i];
      if (!c.awake_) {
        if (!Creating()) AwakeComponent(c);
      } else if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        EnableBehaviour(*b);
      }
    }
  } else {
    for (size_t i = 0; i < object.components_.size(); ++i) {
      if (auto* b = dynamic_cast<Behaviour*>(object.components_[i].get())) {
        DisableBehaviour(*b);
        // Sequences end with deactivation, even for a behaviour that was not live. Delayed calls
        // are left alone.
        sequences_.StopAll(b->sequences_);
      }
    }
  }
  // Children follow; a callback above may have re-parented some, so walk a copy.
  std::vector<Transform*> children = object.transform_->children_;
  for (Transform* child : children) {
    if (child->parent_ == object.transform_) UpdateActive(child->gameObject());
  }
}

void Engine::BeginCreation() { ++creationDepth_; }

void Engine::EndCreation() {
  // Only the outermost EndCreation awakens the batch; an unmatched call does nothing.
  if (creationDepth_ == 0 || --creationDepth_ > 0) return;
  std::vector<Component*> batch;
  batch.reserve(batch_.size());
  for (Handle h : batch_) {
    if (auto* c = static_cast<Component*>(HandleTable::Resolve(h))) batch.push_back(c);
  }
  // Cleared before any Awake runs. With the depth back at 0, components attached by those
  // callbacks are awakened at once if their object is active.
  batch_.clear();
  std::stable_sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
    return EntryBefore(a->Type().executionOrder, a->creationOrder_, b->Type().executionOrder, b->creationOrder_);
  });
  std::vector<Handle> handles;
  handles.reserve(batch.size());
  for (Component* c : batch) handles.push_back(c->handle());
  // Awake may destroy nothing at once, but it may activate or deactivate objects: re-check.
  for (Handle h : handles) {
    auto* c = static_cast<Component*>(HandleTable::Resolve(h));
    if (c && !c->awake_ && c->gameObject().activeInHierarchy_) AwakeComponent(*c);
  }
}

void Engine::Destroy(Object* target, float delaySeconds) {
  if (!target) return;
  // The due time is in game time. With no delay the target goes at the end of the running frame,
  // and queueing it twice is harmless because the second handle no longer resolves.
  pendingDestroy_.push_back({target->handle(), time_ + std::max(0.0f, delaySeconds)});
}

void Engine::DestroyImmediate(Object* target) {
  if (!target) return;
  if (inPhase_) {
    LogError("DestroyImmediate during a frame phase is refused; use Destroy, which takes effect at the end of the frame");
    return;
  }
  if (auto* object = dynamic_cast<GameObject*>(target)) DestroyNow(*object);
  else if (auto* component = dynamic_cast<Component*>(target)) DestroyComponentNow(*component);
}

// Repeats until nothing is due, so whatever an OnDestroy queues without a delay goes in the same
// pass. `all` ignores due times.
void Engine::ProcessDestruction(bool all) {
  std::vector<Handle> due;
  for (;;) {
    due.clear();
    std::erase_if(pendingDestroy_, [&](const PendingDestroy& p) {
      if (!all && p.due > time_ + kDueTimeTolerance) return false;
      due.push_back(p.target);
      return true;
    });
    if (due.empty()) return;
    for (Handle h : due) {
      // Destroying an earlier entry may have taken this one along, for example a child queued
      // after its parent.
      Object* o = HandleTable::Resolve(h);
      if (!o) continue;
      if (auto* object = dynamic_cast<GameObject*>(o)) DestroyNow(*object);
      else if (auto* component = dynamic_cast<Component*>(o)) DestroyComponentNow(*component);
    }
  }
}

namespace {
void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (Transform* c : object.transform().Children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

void Engine::DestroyNow(GameObject& object) {
  std::vector<GameObject*> subtree;
  CollectSubtree(object, subtree);
  std::vector<Handle> handles;
  for (GameObject* o : subtree) handles.push_back(o->handle());

  // Disable, then OnDestroy, each in hierarchy order.
  for (GameObject* o : subtree) {
    // Cleared before the callbacks, so an OnDisable that enables a behaviour of this object again
    // has no effect.
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        DisableBehaviour(*b);
        sequences_.StopAll(b->sequences_);
      }
    }
  }
  for (Handle h : handles) {
    // An earlier OnDestroy may have deleted objects of this subtree, so each is looked up again.
    auto* o = static_cast<GameObject*>(HandleTable::Resolve(h));
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // Components that were not awakened get no OnDestroy, and the flag keeps a nested
      // destruction from calling it twice.
      if (c.awake_ && !c.destroyQueued_) {
        c.destroyQueued_ = true;
        c.OnDestroy();
      }
    }
  }
  auto* root = static_cast<GameObject*>(HandleTable::Resolve(handles.front()));
  if (!root) return;
  // Unlinked before deletion, so neither the parent nor the scene is left pointing at freed
  // memory.
  if (Transform* parent = root->transform_->parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), root->transform_));
    root->transform_->parent_ = nullptr;
    Transform::NoteParentChange();
  } else {
    RemoveRoot(*root);
  }
  DeleteObject(*root);
}

void Engine::DeleteObject(GameObject& object) {
  for (Transform* child : object.transform_->children_) {
    // Children go first. Clearing the link keeps a child from referring to a parent that is about
    // to be freed.
    child->parent_ = nullptr;
    DeleteObject(child->gameObject());
  }
  object.transform_->children_.clear();
  for (auto& c : object.components_) {
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
      sequences_.StopAll(b->sequences_);
      if (b->awake_) UnregisterPhases(*b);
    }
  }
  size_t index = object.storageIndex_;
  // Fills the gap with the last object instead of shifting the rest: removing index 1 of 4 moves
  // the object at 3 to 1 and updates its stored index. The pop then frees the removed object and
  // its components.
  if (index != objects_.size() - 1) {
    std::swap(objects_[index], objects_.back());
    objects_[index]->storageIndex_ = index;
  }
  objects_.pop_back();
}

void Engine::DestroyComponentNow(Component& component) {
  if (&component == component.gameObject_->transform_) {
    LogError("Destroy: the Transform of " + component.gameObject_->name + " cannot be removed; destroy the object instead");
    return;
  }
  GameObject& object = *component.gameObject_;
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    DisableBehaviour(*b);
    sequences_.StopAll(b->sequences_);
    if (b->awake_) UnregisterPhases(*b);
  }
  if (component.awake_ && !component.destroyQueued_) {
    component.destroyQueued_ = true;
    component.OnDestroy();
  }
  // Searched only now, because OnDestroy may have added or removed components and so changed the
  // positions.
  auto& list = object.components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &component) {
      list.erase(it);
      return;
    }
  }
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  if (object.transform_->parent_) {
    LogWarning("DontDestroyOnLoad: " + object.name + " is not a top-level object; its root is kept instead");
    DontDestroyOnLoad(object.transform_->Root()->gameObject());
    return;
  }
  if (object.scene_ == &persistent_) return;
  RemoveRoot(object);
  AddRoot(object, persistent_);
  SetSceneRecursive(object, &persistent_);
}

void Engine::ReplaceActiveScene(std::string name, std::string path) {
  // Every system hears of the unload in hook order, systems added during this frame too,
  // while the scene's objects are still there. The list is a copy: a system may create
  // another one from its hook (that one hears of the next unload).
  std::vector<System*> listeners;
  SystemsInHookOrder(listeners);
  for (System* s : listeners) s->SceneUnloading(*active_);
  bool wasInPhase = inPhase_;
  // Lifted so that DestroyImmediate works from the unload callbacks even when a phase asked for
  // the new scene, then restored. Kept and template objects are in other scenes and survive.
  inPhase_ = false;
  while (!active_->roots_.empty()) DestroyNow(*active_->roots_.back());
  inPhase_ = wasInPhase;
  active_ = std::make_unique<Scene>();
  active_->name = std::move(name);
  active_->path = std::move(path);
}

void Engine::AtEndOfFrame(std::function<void()> task) { endOfFrame_.push_back(std::move(task)); }

namespace {
using CopyMap = std::unordered_map<const Object*, Object*>;

// Redirects references to originals inside the copied tree to their copies, going down through
// arrays and records. References to anything outside the tree, and null ones, stay as copied.
void RemapRefs(void* address, const FieldType& type, const CopyMap& map) {
  switch (type.kind) {
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      if (Object* target = type.getRef(address)) {
        if (auto it = map.find(target); it != map.end()) type.setRef(address, it->second);
      }
      break;
    case FieldKind::Array: {
      const FieldType& element = type.element();
      for (size_t i = 0, n = type.arraySize(address); i < n; ++i) RemapRefs(type.arrayAt(address, i), element, map);
      break;
    }
    case FieldKind::Record:
      for (const auto& f : type.record().fields) RemapRefs(f.address(address), *f.type, map);
      break;
    default:
      break;
  }
}
}  // namespace

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
  return Instantiate(original, original.transform().Position(), original.transform().Rotation(), parent);
}

// Works in two passes: first the whole tree with its components, then the field values. The open
// creation batch holds back Awake until the fields are filled.
GameObject* Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  BeginCreation();
  CopyMap map;
  std::vector<std::pair<const Component*, Component*>> copies;

  std::function<GameObject*(const GameObject&, Transform*)> copyObject = [&](const GameObject& from, Transform* under) {
    GameObject* to = CreateObject(from.name, under);
    to->tag = from.tag;
    to->layer = from.layer;
    to->activeSelf_ = from.activeSelf_;
    to->activeInHierarchy_ = to->activeSelf_ && (under ? under->gameObject().activeInHierarchy_ : to->scene_->runs_);
    to->transform_->localPosition_ = from.transform_->localPosition_;
    to->transform_->localRotation_ = from.transform_->localRotation_;
    to->transform_->localScale_ = from.transform_->localScale_;
    Transform::NoteScaleChange();
    to->transform_->Touch();
    map[&from] = to;
    map[from.transform_] = to->transform_;
    for (size_t i = 1; i < from.components_.size(); ++i) {
      const Component& c = *from.components_[i];
      // Types without a factory cannot be made, so their components are left out of the copy.
      if (!c.Type().create) continue;
      std::unique_ptr<Component> made = c.Type().create();
      Component* raw = made.get();
      // Copied before the component is attached, so that a disabled original does not lead to an
      // OnEnable on the copy.
      if (auto* fromB = dynamic_cast<const Behaviour*>(&c)) static_cast<Behaviour*>(raw)->enabled_ = fromB->enabled_;
      AttachComponent(*to, std::move(made));
      map[&c] = raw;
      copies.emplace_back(&c, raw);
    }
    for (Transform* child : from.transform_->children_) copyObject(child->gameObject(), to->transform_);
    return to;
  };

  GameObject* root = copyObject(original, parent);
  if (!parent) root->name = original.name + "(Clone)";
  // Replaces the placement copied from the original, for the root only; children keep their local
  // values.
  root->transform_->SetPosition(position);
  root->transform_->SetRotation(rotation);

  for (const auto& copy : copies) {
    // Plain names, not a structured binding: clang before 16 cannot capture those.
    auto* src = const_cast<Component*>(copy.first);
    Component* to = copy.second;
    // Runs after all copies exist, so a reference from the first component to one created last is
    // already in the map.
    to->Type().ForEachField([&](const TypeInfo& declaring, const FieldInfo& field) {
      void* dst = declaring.FieldAddress(*to, field);
      field.type->copy(dst, declaring.FieldAddress(*src, field));
      RemapRefs(dst, *field.type, map);
    });
  }
  // Awakens the copies, or leaves them to the outer batch if one is still open.
  EndCreation();
  return root;
}

namespace {

// Depth first from `o`, parents before children; false once `visit` asks to stop. A plain
// recursive function rather than a recursive std::function, whose captures would not fit its
// inline buffer and would allocate on every walk (game code walks objects every frame).
bool WalkObjects(GameObject& o, const std::function<bool(GameObject&)>& visit, bool includeInactive) {
  // True here means "carry on": the inactive subtree is skipped but the walk continues with its
  // siblings.
  if (!includeInactive && !o.ActiveInHierarchy()) return true;
  if (!visit(o)) return false;
  for (Transform* c : o.transform().Children()) {
    if (!WalkObjects(c->gameObject(), visit, includeInactive)) return false;
  }
  return true;
}

}  // namespace

void Engine::ForEachObject(const std::function<bool(GameObject&)>& visit, bool includeInactive) const {
  // Covers the active scene, then the kept objects. Templates are left out, so the Find functions
  // do not return them.
  for (const Scene* scene : {static_cast<const Scene*>(active_.get()), &persistent_}) {
    for (GameObject* root : scene->roots_) {
      if (!WalkObjects(*root, visit, includeInactive)) return;
    }
  }
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
  GameObject* found = nullptr;
  size_t slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  ForEachObject([&](GameObject& o) {
    // A plain name matches at any depth. With "A/B/C", a root named "A" is looked for and "B/C" is
    // passed to its Transform; the object found must be active, otherwise the search goes on with
    // the next root.
    if (slash == std::string_view::npos) {
      if (o.name == nameOrPath) found = &o;
    } else if (!o.transform_->parent_ && o.name == first) {
      if (Transform* t = o.transform_->Find(nameOrPath.substr(slash + 1)); t && t->gameObject().activeInHierarchy_) {
        found = &t->gameObject();
      }
    }
    return found == nullptr;
  });
  return found;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject& o) {
    if (o.tag == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject([&](GameObject& o) {
    if (o.tag == tag) out.push_back(&o);
    return true;
  });
  return out;
}

GameObject* CreateObject(std::string name, Transform* parent) { return Engine::Current().CreateObject(std::move(name), parent); }
void Destroy(Object* target, float delaySeconds) { Engine::Current().Destroy(target, delaySeconds); }
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  return Engine::Current().Instantiate(original, position, rotation, parent);
}

FrameTimer::FrameTimer(Engine& engine, double FrameStats::*entry) : stats_(engine.TimingStats()), entry_(entry) {
  // With timing off there are no stats to write to, and the clock is not read at all.
  if (stats_) start_ = std::chrono::steady_clock::now();
}

FrameTimer::~FrameTimer() {
  if (stats_) {
    // Adds instead of assigning, so several timers on the same entry within a frame sum up.
    stats_->*entry_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
}

namespace Time {
// Like the free functions above, these need a current engine on the calling thread;
// Engine::Current aborts without one.
float DeltaTime() { return Engine::Current().DeltaTime(); }
float UnscaledDeltaTime() { return Engine::Current().UnscaledDeltaTime(); }
float FixedDeltaTime() { return Engine::Current().FixedDeltaTime(); }
double GameTime() { return Engine::Current().Time(); }
float TimeScale() { return Engine::Current().TimeScale(); }
void SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
int64_t FrameCount() { return Engine::Current().FrameCount(); }
}  // namespace Time

}  // namespace rt
