/*
 * Implements the parts of components that need the engine or the owning object. Name-based calls
 * look up an operation in the component's run-time type, then hand the work to the engine's call
 * scheduler or its sequence scheduler. The behaviour keeps its own sequence list, which it passes
 * along so that stopping by name affects its own sequences only.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace rt {

const TypeInfo& Component::StaticType() {
  // The initialiser runs once, on the first call, so the base type is added to the registry a
  // single time.
  static const TypeInfo& info = [] () -> const TypeInfo& {
    static TypeInfo t;
    t.name = "Component";
    t.fromComponent = [](Component* c) -> void* { return c; };
    TypeRegistry::Add(t);
    return t;
  }();
  return info;
}

const TypeInfo& Component::Type() const { return StaticType(); }

Component::~Component() = default;

// These accessors dereference the owner without a check, so the component must already be attached
// to an object.
Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::Name() const { return gameObject_->name; }
const std::string& Component::Tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->tag == tag; }

RT_REGISTER(Behaviour) {}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // The flag changes before the engine is told, so code run by that call sees the new state, and a
  // nested call with the same value returns at once.
  enabled_ = enabled;
  Engine& engine = Engine::Current();
  if (enabled) engine.EnableBehaviour(*this);
  else engine.DisableBehaviour(*this);
}

void Behaviour::Invoke(std::string_view operation, float delaySeconds, Value argument) {
  // Type() is virtual, so the lookup starts from the actual derived type. An unknown name is
  // logged and nothing is scheduled.
  const OpInfo* op = Type().FindOp(operation);
  if (!op) {
    LogError("Invoke: " + std::string(Type().name) + " on " + Name() + " has no operation '" + std::string(operation) + "'");
    return;
  }
  Engine::Current().ScheduleCall(*this, *op, delaySeconds, 0, std::move(argument));
}

void Behaviour::InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds) {
  const OpInfo* op = Type().FindOp(operation);
  if (!op) {
    LogError("InvokeRepeating: " + std::string(Type().name) + " on " + Name() + " has no operation '" +
             std::string(operation) + "'");
    return;
  }
  // A zero or negative interval is passed as 0, the value Invoke uses for a call that does not
  // repeat.
  Engine::Current().ScheduleCall(*this, *op, delaySeconds, repeatSeconds > 0 ? repeatSeconds : 0, {});
}

void Behaviour::CancelInvoke() { Engine::Current().CancelCalls(*this, nullptr); }

void Behaviour::CancelInvoke(std::string_view operation) {
  // Unlike Invoke, an unknown name is ignored without a log entry.
  if (const OpInfo* op = Type().FindOp(operation)) Engine::Current().CancelCalls(*this, op);
}

bool Behaviour::IsInvoking(std::string_view operation) const {
  const OpInfo* op = Type().FindOp(operation);
  return op && Engine::Current().HasCall(*this, *op);
}

SequenceId Behaviour::StartSequence(std::string_view name, Sequence sequence, bool replaceRunning) {
  // Checked before anything is stopped, so a refused start leaves a running sequence of the same
  // name alone.
  if (!gameObject().ActiveInHierarchy()) {
    LogError("sequence '" + std::string(name) + "' could not start: " + Name() +
             " is inactive (activate the object first)");
    return {};
  }
  auto& scheduler = Engine::Current().Sequences();
  // Must come before Start: the new sequence has the same name and would otherwise be stopped too.
  if (replaceRunning) scheduler.StopNamed(sequences_, name);
  return scheduler.Start(handle(), sequences_, std::string(name), std::move(sequence));
}

SequenceId Behaviour::StartSequence(std::string_view name) {
  const OpInfo* op = Type().FindOp(name);
  if (!op) {
    LogError("StartSequence: " + std::string(Type().name) + " on " + Name() + " has no operation '" +
             std::string(name) + "'");
    return {};
  }
  // The operation itself does the starting. The id returned here is empty even on success, so stop
  // such a sequence by name.
  op->call(*this, {}, name);
  return {};
}

void Behaviour::StopSequence(std::string_view name) { Engine::Current().Sequences().StopNamed(sequences_, name); }
void Behaviour::StopSequence(SequenceId id) { Engine::Current().Sequences().Stop(id); }
void Behaviour::StopAllSequences() { Engine::Current().Sequences().StopAll(sequences_); }
bool Behaviour::IsSequenceRunning(std::string_view name) const {
  return Engine::Current().Sequences().AnyNamed(sequences_, name);
}

}  // namespace rt
