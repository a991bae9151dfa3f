#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a Transform and components.
//
// Objects are created and destroyed through the Engine (CreateObject, Destroy, Instantiate);
// the engine owns them. An object is active in the hierarchy when it and all its parents are
// active and its scene runs (objects of the template store never run).
// Component searches:
//   GetComponent<T>            this object;
//   GetComponentInParent<T>    this object, else the nearest ancestor that has one;
//   GetComponentInChildren<T>  this object, then its active descendants, hierarchy order
//                              (root first, depth first); includeInactive widens it.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Scene;

class GameObject final : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0..31

  ~GameObject() override;

  Transform& transform() const { return *transform_; }
  Scene* GetScene() const { return scene_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activating awakes and enables what it reaches at once; deactivating disables it and
  // ends the timed sequences of every behaviour below.
  void SetActive(bool active);

  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
      if (T* found = t->gameObject().GetComponent<T>()) return found;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = GetComponent<T>();
    if (found) return found;
    for (Transform* child : transform_->Children()) {
      GameObject& c = child->gameObject();
      if (!includeInactive && !c.ActiveInHierarchy()) continue;
      if ((found = c.GetComponentInChildren<T>(includeInactive))) return found;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  Component* GetComponent(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Adds a component; on an active object it is awoken (and enabled) at once.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }
  Component* AddComponent(const TypeInfo& type);

  // Calls `message` with `argument` on every component of this object that receives it.
  // An object with no receiver logs a line saying so; an inactive object receives nothing.
  void SendMessage(std::string_view message, const Value& argument = {});

  // The path of names from the top of its scene ("Level1/Animals/Gazelle").
  std::string Path() const;

 private:
  friend class Engine;
  friend class Transform;
  GameObject();

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (Transform* child : transform_->Children()) {
      GameObject& c = child->gameObject();
      if (includeInactive || c.ActiveInHierarchy()) c.CollectInChildren<T>(out, includeInactive);
    }
  }

  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
  size_t storageIndex_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace rt
