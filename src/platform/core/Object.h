#pragma once
// Identity and weak references for everything that lives in a scene.
//
// Every GameObject and Component is an Object with a slot in the process-wide handle table.
// A Ref<T> names that slot and the slot's generation; when the object is destroyed its slot's
// generation moves on, so every Ref to it reads as missing from then on. A Ref never dangles
// and never owns: the scene owns its objects, references are only ever Refs.
// The table is used from the main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace rt {

class Object;

// Slot index + generation. Index 0 is never used, so a zero handle is "missing".
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(Handle, Handle) = default;
};

class HandleTable {
 public:
  static Handle Acquire(Object* object);
  static void Release(Handle handle);
  static Object* Resolve(Handle handle) {
    if (handle.index == 0 || handle.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }
  static size_t LiveCount();

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  // Resolving a handle is on every hot path, so the table is a plain inline member that the
  // compiler can reach directly. No object is ever created during static initialisation.
  static std::vector<Slot> slots_;  // slot 0 is never handed out
  static std::vector<uint32_t> free_;
};

inline std::vector<HandleTable::Slot> HandleTable::slots_ = std::vector<HandleTable::Slot>(1);
inline std::vector<uint32_t> HandleTable::free_;

class Object {
 public:
  Object() : handle_(HandleTable::Acquire(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { HandleTable::Release(handle_); }

  Handle handle() const { return handle_; }
  // A stable id for logs and scene references (unique among live objects).
  uint64_t InstanceId() const { return (uint64_t(handle_.generation) << 32) | handle_.index; }

 private:
  Handle handle_;
};

// Weak, generation-checked reference to an Object of type T (GameObject, Transform or any
// component). Compares equal to nullptr once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : handle_(other.handle()) {}

  // Builds a Ref from a raw handle; the caller guarantees the handle names a T.
  static Ref FromHandle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

  T* Get() const { return static_cast<T*>(HandleTable::Resolve(handle_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  Handle handle() const { return handle_; }
  void Reset() { handle_ = {}; }

  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  // Two Refs are equal when they name the same live target, or are both missing.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  Handle handle_;
};

}  // namespace rt
