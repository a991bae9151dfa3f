#include "platform/core/Object.h"

namespace rt {

std::vector<HandleTable::Slot>& HandleTable::slots() {
  static std::vector<Slot> table(1);  // slot 0 is never handed out
  return table;
}

std::vector<uint32_t>& HandleTable::freeList() {
  static std::vector<uint32_t> list;
  return list;
}

Handle HandleTable::Acquire(Object* object) {
  auto& table = slots();
  auto& free = freeList();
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
  auto& table = slots();
  if (handle.index == 0 || handle.index >= table.size()) return;
  Slot& slot = table[handle.index];
  if (slot.generation != handle.generation) return;
  slot.object = nullptr;
  ++slot.generation;
  freeList().push_back(handle.index);
}

size_t HandleTable::LiveCount() { return slots().size() - 1 - freeList().size(); }

}  // namespace rt
