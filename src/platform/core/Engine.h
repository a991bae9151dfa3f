#pragma once
// The engine: owns every scene object, runs the frame and keeps time.
//
// One call of Frame(dt) runs, in this order:
//   1. systems' BeginFrame (input for this frame);
//   2. Start of every behaviour that is enabled and has not started;
//   3. zero or more fixed steps, driven by an accumulator of scaled time: FixedUpdate of all
//      behaviours, then the systems' FixedStep (one physics step and its callbacks);
//   4. Update, then the systems' AfterUpdate (navigation agents move);
//   5. due delayed calls, then timed-sequence resumptions;
//   6. LateUpdate;
//   7. the systems' AnimationPass (animators, IK callbacks);
//   8. end of frame: pending destruction, then end-of-frame tasks (a finished scene load
//      replaces the scene), then the systems' EndFrame.
// Within a phase, behaviours run by their type's execution order, then creation order.
// The time scale scales the frame time, fixed steps and delays alike. With a fixed frame
// time the whole run is deterministic.
//
// Objects are never removed while a phase iterates: destruction is queued for the end of the
// frame; behaviours created during a phase join the phase lists at the next phase.
// The engine most recently constructed on this thread is Engine::Current() until destroyed;
// a frame makes its engine current. Each engine has its own handle table (see Object.h), so
// objects and Refs of two engines never mix.

#include "platform/core/Component.h"
#include "platform/core/FrameStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Sequence.h"
#include "platform/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace rt {

class Engine;

// A named collection of top-level objects. The engine has the active scene, the scene of
// objects that survive scene loads, and the template store whose objects never run.
class Scene {
 public:
  std::string name;
  std::string path;  // file it was loaded from, if any
  const std::vector<GameObject*>& Roots() const { return roots_; }
  bool Runs() const { return runs_; }

 private:
  friend class Engine;
  friend class Transform;
  std::vector<GameObject*> roots_;
  bool runs_ = true;
};

// A runtime service that takes part in the frame (input, physics, navigation, animation...).
class System {
 public:
  virtual ~System() = default;
  // Systems run in ascending order within each hook; equal orders in creation order.
  virtual int Order() const { return 0; }
  virtual void BeginFrame(float /*unscaledDeltaTime*/) {}
  virtual void FixedStep(float /*fixedDeltaTime*/) {}
  virtual void AfterUpdate(float /*deltaTime*/) {}
  virtual void AnimationPass(float /*deltaTime*/) {}
  virtual void EndFrame() {}
  // The scene is about to be read from outside the frame (drawn, fingerprinted): work the
  // system put off until someone looks (an on-demand pose) is done now, with the numbers it
  // would have had when it was put off.
  virtual void Settle() {}
  // The active scene is about to be unloaded: its objects are still there, none of them yet
  // disabled or destroyed.
  virtual void SceneUnloading(Scene& /*scene*/) {}
};

struct EngineSettings {
  float fixedDeltaTime = 0.02f;    // seconds of game time per fixed step
  float maximumDeltaTime = 1.0f / 3.0f;  // cap on one frame's unscaled time (s)
  uint64_t seed = 0x5EED;          // random numbers
};

class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  void Frame(float deltaSeconds);
  void RunFrames(int count, float deltaSeconds);
  // Has every system finish what it put off until the scene is read (System::Settle); for
  // those that draw or fingerprint the scene between frames. Changes nothing a frame could
  // tell apart from having done the work at once.
  void Settle() const;

  // Time. Inside a fixed step DeltaTime() is the fixed step.
  double Time() const { return time_; }  // game time since start (s)
  float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  double UnscaledTime() const { return unscaledTime_; }
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float seconds);
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale);
  float MaximumDeltaTime() const { return maximumDeltaTime_; }
  int64_t FrameCount() const { return frameCount_; }  // frames begun; 0 before the first
  // This engine among all made in the process, from 1: tells engines apart where one could
  // be made at the address of another gone before it.
  uint64_t Serial() const { return serial_; }
  bool InFixedStep() const { return inFixedStep_; }
  // True while the frame's phases run (Start to the animation pass), when the scene must not
  // change under the behaviours being called; false outside frames and at the end of a frame.
  bool InPhase() const { return inPhase_; }

  // Objects.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // A top-level object of `scene`: the active scene, the surviving objects or the template
  // store (whose objects never run, so their components are not awoken).
  GameObject* CreateObject(std::string name, Scene& scene);
  // Queues `target` (an object or a component) for destruction at the end of this frame, or
  // at the end of the first frame at least `delaySeconds` of game time later.
  void Destroy(Object* target, float delaySeconds = 0);
  // Destroys now. Only outside the frame's phases (loading, tests, shut-down).
  void DestroyImmediate(Object* target);
  // Copies `original` and its hierarchy (fields of every component, references inside the
  // copy pointing at the copy) and places the copy at a world position and rotation.
  GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

  Scene& ActiveScene() { return *active_; }
  Scene& PersistentScene() { return persistent_; }
  Scene& TemplateScene() { return templates_; }
  // Keeps a top-level object (and its hierarchy) alive across scene loads.
  void DontDestroyOnLoad(GameObject& object);
  // Destroys every object of the active scene now and starts an empty scene named `name`.
  void ReplaceActiveScene(std::string name, std::string path = {});
  // Objects created between these calls are awoken together when the outermost batch ends:
  // by execution order, then creation order (a scene load or a template copy).
  void BeginCreation();
  void EndCreation();
  bool Creating() const { return creationDepth_ > 0; }
  // Runs `task` at the end of this frame, after pending destruction.
  void AtEndOfFrame(std::function<void()> task);

  // Searches of the running scenes (active scene, then surviving objects), hierarchy order.
  GameObject* Find(std::string_view nameOrPath) const;  // active objects only
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    ForEachObject([&](GameObject& o) {
      found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    ForEachObject([&](GameObject& o) {
      for (auto* c : o.GetComponents<T>()) out.push_back(c);
      return true;
    });
    return out;
  }
  // Visits objects in hierarchy order until `visit` returns false.
  void ForEachObject(const std::function<bool(GameObject&)>& visit, bool includeInactive = false) const;
  size_t ObjectCount() const { return objects_.size(); }

  // Systems, created on first use.
  template <class S>
  S& Get() {
    if (S* s = Find<S>()) return *s;
    std::unique_ptr<S> made;
    if constexpr (std::is_constructible_v<S, Engine&>) made = std::make_unique<S>(*this);
    else made = std::make_unique<S>();
    S& ref = *made;
    AddSystem(typeid(S), std::move(made));
    return ref;
  }
  template <class S>
  S* Find() const {
    // Game code asks for its systems many times a frame: each type remembers (per thread) what
    // it found in which engine while that engine's systems stay as they were.
    struct Found {
      uint64_t engine = 0, version = 0;
      S* system = nullptr;
    };
    static thread_local Found found;
    if (found.engine == serial_ && found.version == systemsVersion_) return found.system;
    found = {serial_, systemsVersion_, static_cast<S*>(FindSystem(typeid(S)))};
    return found.system;
  }

  // Wall-clock timing of the frames (FrameStats.h), off until turned on.
  void SetTiming(bool on) { timing_ = on; }
  bool Timing() const { return timing_; }
  // The last frame's record, while timing is on; read it between frames.
  const FrameStats& Stats() const { return stats_; }
  // The record systems add to, or null while timing is off.
  FrameStats* TimingStats() { return timing_ ? &stats_ : nullptr; }

  RandomSource& Rng() { return rng_; }
  SequenceScheduler& Sequences() { return sequences_; }

  // Delayed calls (used by Behaviour::Invoke).
  void ScheduleCall(Behaviour& target, const OpInfo& op, double delaySeconds, double repeatSeconds, Value argument);
  void CancelCalls(const Behaviour& target, const OpInfo* op);  // null op: all of them
  bool HasCall(const Behaviour& target, const OpInfo& op) const;

  // Behaviours: called by Behaviour::SetEnabled and the activation walk.
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);

 private:
  friend class GameObject;
  friend class Transform;

  struct PhaseEntry {
    int order;
    uint64_t creation;
    Behaviour* behaviour;
  };
  struct Phase {
    std::vector<PhaseEntry> entries, pending;
    bool dirty = false;
  };
  struct PendingDestroy {
    Handle target;
    double due;
  };
  struct DelayedCall {
    double due;
    uint64_t order;
    Handle target;
    const OpInfo* op;
    double repeat;
    Value argument;
    bool cancelled = false;
  };
  struct SystemSlot {
    std::type_index type;
    std::unique_ptr<System> system;
  };

  void AddSystem(std::type_index type, std::unique_ptr<System> system);
  void RebuildHooks();
  void SystemsInHookOrder(std::vector<System*>& out) const;
  void AttachComponent(GameObject& object, std::unique_ptr<Component> component);
  void AwakeComponent(Component& c);
  void RegisterPhases(Behaviour& b);
  void UnregisterPhases(Behaviour& b);
  void RunPhase(Phase& phase, void (Behaviour::*callback)());
  static void MergePending(Phase& phase);
  void RunStarts();
  void RunDelayedCalls();
  void ProcessDestruction(bool all);
  void UpdateActive(GameObject& object);  // after a flag or parent change
  void SetSceneRecursive(GameObject& object, Scene* scene);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void DeleteObject(GameObject& object);
  void AddRoot(GameObject& object, Scene& scene);
  void RemoveRoot(GameObject& object);

  static void MakeCurrent(Engine* engine);

  EngineSettings settings_;
  Engine* previous_ = nullptr;
  // Declared before every object container so that it outlives them all.
  HandleTable handles_;

  double time_ = 0, unscaledTime_ = 0, accumulator_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, fixedDeltaTime_ = 0.02f, timeScale_ = 1, maximumDeltaTime_ = 1.0f / 3.0f;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
  bool inFrame_ = false;
  bool inPhase_ = false;
  bool timing_ = false;
  FrameStats stats_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unique_ptr<Scene> active_;
  Scene persistent_, templates_;
  uint64_t nextCreation_ = 1;
  int creationDepth_ = 0;
  std::vector<Handle> batch_;

  Phase fixedPhase_, updatePhase_, latePhase_;
  std::vector<Handle> pendingStart_;
  std::vector<Behaviour*> startScratch_;
  std::vector<PendingDestroy> pendingDestroy_;
  std::vector<std::function<void()>> endOfFrame_, endTasks_;
  std::vector<DelayedCall> calls_;
  std::vector<DelayedCall> dueCalls_;
  uint64_t callOrder_ = 0;
  System* FindSystem(const std::type_info& type) const;
  std::vector<SystemSlot> systems_;
  uint64_t systemsVersion_ = 0;  // moves on whenever a system comes or goes
  std::vector<System*> hooks_;  // systems in hook order, rebuilt between frames
  bool systemsDirty_ = false;
  RandomSource rng_;
  SequenceScheduler sequences_;
  uint64_t serial_;  // this engine among all made in the process, from 1
};

// Free functions the game uses, on the current engine.
GameObject* CreateObject(std::string name, Transform* parent = nullptr);
void Destroy(Object* target, float delaySeconds = 0);
inline void Destroy(Object& target, float delaySeconds = 0) { Destroy(&target, delaySeconds); }
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
float FixedDeltaTime();
double GameTime();
float TimeScale();
void SetTimeScale(float scale);
int64_t FrameCount();
}  // namespace Time

}  // namespace rt
