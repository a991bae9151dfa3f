#pragma once
// Identity and weak references for everything that lives in a scene.
//
// Every GameObject and Component is an Object with a slot in its engine's handle table. A
// Ref<T> names that slot and the slot's generation; when the object is destroyed its slot's
// generation moves on, so every Ref to it reads as missing from then on. A Ref never dangles
// and never owns: the scene owns its objects, references are only ever Refs.
//
// Each engine owns one table, and the table of the engine running on this thread is the one
// Refs resolve in. A handle carries its table's tag, so a Ref kept from another engine reads
// as missing instead of naming some object of this one. Objects can only be made while an
// engine is current. Main thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace rt {

class Object;

// Slot index (low 24 bits) and table tag (high 8 bits), plus the slot's generation. The tag
// is never 0, so a zero handle is "missing".
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(Handle, Handle) = default;
};

class HandleTable {
 public:
  static constexpr uint32_t kSlotBits = 24;
  static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

  HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  Handle Acquire(Object* object);
  void Release(Handle handle);
  size_t Live() const { return slots_.size() - 1 - free_.size(); }

  // The table of the engine running on this thread (set by the engine), or null.
  static HandleTable* Current() { return current_; }
  static void SetCurrent(HandleTable* table) { current_ = table; }

  // Resolving a handle is on every hot path: one thread-local load, a tag compare and a
  // generation compare.
  static Object* Resolve(Handle handle) {
    const HandleTable* table = current_;
    if (!table || (handle.index >> kSlotBits) != table->tag_) return nullptr;
    const uint32_t slot = handle.index & kSlotMask;
    if (slot >= table->slots_.size()) return nullptr;
    const Slot& s = table->slots_[slot];
    return s.generation == handle.generation ? s.object : nullptr;
  }
  // Live objects of the current table.
  static size_t LiveCount() { return current_ ? current_->Live() : 0; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  uint32_t tag_;
  std::vector<Slot> slots_;  // slot 0 is never handed out
  std::vector<uint32_t> free_;
  static inline thread_local HandleTable* current_ = nullptr;
};

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { table_->Release(handle_); }

  Handle handle() const { return handle_; }
  // A stable id for logs and scene references (unique among live objects).
  uint64_t InstanceId() const { return (uint64_t(handle_.generation) << 32) | handle_.index; }

 private:
  HandleTable* table_;  // the table the handle came from, released into on destruction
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
