/*
 * Carries out activation, component lookup, attachment and messages for a scene object. State
 * changes go through Engine::Current(), so the object's own engine must be current. Lookup and
 * messages scan the component list in order and stop at nothing but its end or, for lookup, the
 * first match.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace rt {

GameObject::GameObject() = default;

GameObject::~GameObject() {
  // Components go before the object; the Transform (first) goes last.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

void GameObject::SetActive(bool active) {
  // Setting the same value again returns here, so no activation walk runs.
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Engine::Current().UpdateActive(*this);
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_) {
    if (c->Type().IsA(type)) return c.get();
  }
  return nullptr;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  // The Transform type is recognised by the address of its TypeInfo, not by name.
  if (!type.create || &type == &Transform::StaticType()) {
    LogError("AddComponent: " + std::string(type.name) + " cannot be added to " + name +
             (type.create ? " (every object has exactly one Transform)" : " (abstract type)"));
    return nullptr;
  }
  std::unique_ptr<Component> made = type.create();
  // Taken before the move, since AttachComponent receives the ownership.
  Component* raw = made.get();
  Engine::Current().AttachComponent(*this, std::move(made));
  return raw;
}

void GameObject::SendMessage(std::string_view message, const Value& argument) {
  if (!activeInHierarchy_) return;
  bool received = false;
  // A receiver may add components; walk by index over the ones present now.
  const size_t count = components_.size();
  // The size is read again each turn because a receiver may also shorten the list.
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (const OpInfo* op = c.Type().FindMessage(message)) {
      received = true;
      op->call(c, argument, message);
    }
  }
  if (!received) {
    LogWarning("SendMessage " + std::string(message) + " has no receiver on " + Path());
  }
}

std::string GameObject::Path() const {
  std::string path = name;
  // Names are prepended while climbing: "Gazelle", then "Animals/Gazelle", then
  // "Level1/Animals/Gazelle".
  for (const Transform* t = transform_->Parent(); t; t = t->Parent()) path = t->gameObject().name + "/" + path;
  return path;
}

}  // namespace rt
