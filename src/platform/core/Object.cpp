/*
 * Hands out handle slots and takes them back. An Object acquires its slot from the current table
 * when constructed and releases it when destroyed, after which the slot is reused under a new
 * generation.
 */
#include "platform/core/Object.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace rt {

namespace {
// Tags only tell tables apart; 255 engines later a tag comes round again, long after the
// engine that had it is gone.
std::atomic<uint32_t> gNextTag{0};
}  // namespace

// Tags run from 1 to 255: counter 254 gives 255, and 255 gives 1 again.
HandleTable::HandleTable() : tag_(gNextTag.fetch_add(1) % 255 + 1), slots_(1) {}

Handle HandleTable::Acquire(Object* object) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    // A slot number above kSlotMask would spill into the tag bits.
    if (slots_.size() > kSlotMask) {
      std::fputs("rt: more than 16 million live objects in one engine\n", stderr);
      std::abort();
    }
    slots_.emplace_back();
    slot = static_cast<uint32_t>(slots_.size() - 1);
  }
  slots_[slot].object = object;
  // Tag 2 with slot 5 gives index 0x02000005.
  return {(tag_ << kSlotBits) | slot, slots_[slot].generation};
}

void HandleTable::Release(Handle handle) {
  if ((handle.index >> kSlotBits) != tag_) return;
  const uint32_t index = handle.index & kSlotMask;
  if (index == 0 || index >= slots_.size()) return;
  Slot& slot = slots_[index];
  // A second release of the same handle stops here, so no slot enters the free list twice.
  if (slot.generation != handle.generation) return;
  slot.object = nullptr;
  ++slot.generation;
  free_.push_back(index);
}

Object::Object() : table_(HandleTable::Current()) {
  if (!table_) {
    std::fputs("rt: an object was made with no engine running on this thread; create an rt::Engine first\n", stderr);
    std::abort();
  }
  handle_ = table_->Acquire(this);
}

}  // namespace rt
