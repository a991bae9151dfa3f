#include "platform/core/Object.h"

namespace rt {

Handle HandleTable::Acquire(Object* object) {
  auto& table = slots_;
  auto& free = free_;
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    table.emplace_back();
    index = static_cast<uint32_t>(table.size() - 1);
  }
  table[index].object = object;
  return {index, table[index].generation};
}

void HandleTable::Release(Handle handle) {
  auto& table = slots_;
  if (handle.index == 0 || handle.index >= table.size()) return;
  Slot& slot = table[handle.index];
  if (slot.generation != handle.generation) return;
  slot.object = nullptr;
  ++slot.generation;
  free_.push_back(handle.index);
}

size_t HandleTable::LiveCount() { return slots_.size() - 1 - free_.size(); }

}  // namespace rt
