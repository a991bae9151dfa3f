#pragma once
// Components and behaviours: the pieces of game logic attached to scene objects.
//
// A Component belongs to exactly one GameObject for its whole life; the object owns it.
// A Behaviour is a component with an enabled flag that the engine calls at fixed moments:
//   Awake      once, when its object is first active in the hierarchy (a scene load awakes
//              all of its objects, by execution order then creation order, before any Start);
//   OnEnable   after Awake, and whenever it becomes enabled and active again;
//   Start      once, before its first frame (the frame's start step);
//   FixedUpdate, Update, LateUpdate: every fixed step / frame, only while active and enabled;
//   OnDisable  when disabled, deactivated or destroyed;
//   OnDestroy  once, when destroyed (at the end of the frame, or after a delay).
// Physics and animation callbacks (triggers, collisions, the IK pass) are delivered by those
// systems on the main thread, never from inside a library callback.
// Every callback is public so that runtime systems can deliver it; game code does not call them.

#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"
#include "platform/core/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace rt {

class GameObject;
class Transform;
class Engine;
class Collider;    // physics
struct Collision;  // physics

class Component : public Object {
 public:
  ~Component() override;
  static const TypeInfo& StaticType();
  virtual const TypeInfo& Type() const;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // The object's name and tag.
  const std::string& Name() const;
  const std::string& Tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;

  bool IsAwake() const { return awake_; }
  uint64_t CreationOrder() const { return creationOrder_; }

  virtual void Awake() {}
  virtual void OnDestroy() {}
  // This component as a behaviour, or null: a cheaper test than a cast for passes that call
  // every behaviour of an object each frame.
  virtual class Behaviour* AsBehaviour() { return nullptr; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  uint64_t creationOrder_ = 0;
  bool awake_ = false;
  bool destroyQueued_ = false;
};

class Behaviour : public Component {
  RT_COMPONENT(Behaviour, Component)
 public:
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, awake and its object active in the hierarchy: it receives frame calls.
  bool IsActiveAndEnabled() const { return live_; }
  Behaviour* AsBehaviour() final { return this; }

  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnAnimatorIK(int /*layerIndex*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

  // Delayed calls of this behaviour's operations by name, in seconds of game time. They run
  // even while the behaviour is disabled or its object inactive, and end with the object.
  void Invoke(std::string_view operation, float delaySeconds, Value argument = {});
  void InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking(std::string_view operation) const;

  // Timed sequences owned by this behaviour (see Sequence.h). Refused, with a log line, while
  // the object is inactive. `replaceRunning` stops running sequences of the same name first.
  SequenceId StartSequence(std::string_view name, Sequence sequence, bool replaceRunning = false);
  // Starts the operation `name`, which must return a Sequence, as a sequence of that name.
  SequenceId StartSequence(std::string_view name);
  void StopSequence(std::string_view name);
  void StopSequence(SequenceId id);
  void StopAllSequences();
  bool IsSequenceRunning(std::string_view name) const;

 private:
  friend class Engine;
  bool enabled_ = true;
  bool live_ = false;     // OnEnable has run and OnDisable has not
  bool started_ = false;  // Start has run
  uint32_t sequences_ = 0;  // head of this behaviour's list in the sequence scheduler
};

}  // namespace rt
