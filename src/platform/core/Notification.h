#pragma once
// Notifications: lists of subscribed callbacks, called in subscription order.
//
//   rt::Notification<bool> StartBreak;                 // e.g. a process-wide value
//   StartBreak.Subscribe(this, &Rider::OnStartBreak);  // in OnEnable
//   StartBreak.Unsubscribe(this, &Rider::OnStartBreak);// in OnDisable: same callable
//   StartBreak.Raise(true);
//
// A member subscription whose owner (an Object) has been destroyed is skipped and dropped.
// Subscribing or unsubscribing while a raise is running is safe: a callback removed during
// the raise is not called, one added during the raise is called from the next raise on.
// Raising allocates nothing. Main thread only.

#include "platform/core/Object.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>

namespace rt {

template <class... Args>
class Notification {
 public:
  using Token = uint64_t;

  Token Subscribe(std::function<void(Args...)> fn) {
    Entry e;
    e.token = nextToken_++;
    e.fn = std::move(fn);
    entries_.push_back(std::move(e));
    return entries_.back().token;
  }

  template <class C>
  Token Subscribe(C* owner, void (C::*method)(Args...)) {
    Entry e;
    e.token = nextToken_++;
    e.owner = owner;
    if constexpr (std::is_base_of_v<Object, C>) e.ownerHandle = static_cast<Object*>(owner)->handle();
    e.key = KeyOf(method);
    e.fn = [owner, method](Args... args) { (owner->*method)(args...); };
    entries_.push_back(std::move(e));
    return entries_.back().token;
  }

  void Unsubscribe(Token token) {
    for (auto& e : entries_) {
      if (e.token == token && !e.removed) {
        Remove(e);
        return;
      }
    }
  }

  // Removes the first live subscription of this owner and method.
  template <class C>
  void Unsubscribe(C* owner, void (C::*method)(Args...)) {
    auto key = KeyOf(method);
    for (auto& e : entries_) {
      if (!e.removed && e.owner == owner && e.key == key) {
        Remove(e);
        return;
      }
    }
  }

  // Calls every live subscriber with `args`, in subscription order.
  void Raise(Args... args) {
    ++raising_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      Entry& e = entries_[i];
      if (e.removed) continue;
      if (e.ownerHandle.index != 0 && !HandleTable::Resolve(e.ownerHandle)) {
        Remove(e);
        continue;
      }
      e.fn(args...);  // entries live in a deque: a subscription added meanwhile moves nothing
    }
    if (--raising_ == 0 && dirty_) Compact();
  }

  size_t Count() const {
    size_t n = 0;
    for (const auto& e : entries_) n += !e.removed && (e.ownerHandle.index == 0 || HandleTable::Resolve(e.ownerHandle));
    return n;
  }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    for (auto& e : entries_) Remove(e);
    if (raising_ == 0) Compact();
  }

 private:
  using Key = std::array<unsigned char, 16>;
  struct Entry {
    Token token = 0;
    const void* owner = nullptr;
    Handle ownerHandle;
    Key key{};
    bool removed = false;
    std::function<void(Args...)> fn;
  };

  template <class M>
  static Key KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key));
    Key k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }

  void Remove(Entry& e) {
    e.removed = true;
    dirty_ = true;
    if (raising_ == 0) Compact();
  }

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
  }

  std::deque<Entry> entries_;
  Token nextToken_ = 1;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace rt
