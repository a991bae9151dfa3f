// Bullet's memory, kept for reuse. Every object Bullet makes (bodies, shapes, broadphase
// proxies and tree nodes, collision algorithms, its arrays) comes through its aligned
// allocator; freed, a small block goes on a list of blocks of its size instead of back to the
// C allocator, and the next object of that size takes it. A body taken out of the world and
// put back, or a body made while play goes on, then reuses storage the load left behind, and
// one-off events in the middle of a level do not reach the C allocator. Small blocks come
// from one arena reserved when the program starts (its pages are touched only when used);
// a block too large for the lists goes to the C allocator as before.
//
// Installed once per process, by the first physics world; blocks Bullet made before that are
// still freed its own way. The sanitizer builds keep Bullet's own allocator, so that their
// checks still see each block.

#include "platform/physics/internal/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace rt::phys {

namespace {

#if !defined(WR_SANITIZED)

constexpr size_t kGrain = 16;          // bytes: Bullet's alignment, and the lists' size step
constexpr size_t kLargestListed = 4096;  // bytes: larger blocks go to the C allocator
constexpr size_t kArenaBytes = size_t{8} << 20;  // reserved at a time for listed blocks
constexpr uint64_t kMagic = 0x57524255'4C4C4554;  // marks the blocks made here

// Sits just before each block handed out.
struct alignas(kGrain) Header {
  uint64_t magic;
  uint32_t list;    // index of its size's list; 0: from the C allocator
  uint32_t offset;  // bytes from the C allocator's pointer to the header (list 0 only)
};
static_assert(sizeof(Header) == kGrain);

struct FreeBlock {
  FreeBlock* next;
};

class Pool {
 public:
  void* Allocate(size_t size, int alignment) {
    if (size == 0) size = 1;
    if (size > kLargestListed || static_cast<size_t>(alignment) > kGrain) return AllocateLarge(size, alignment);
    const size_t list = (size + kGrain - 1) / kGrain;
    std::lock_guard<std::mutex> lock(mutex_);
    if (FreeBlock* block = free_[list]) {
      free_[list] = block->next;
      return block;
    }
    const size_t bytes = sizeof(Header) + list * kGrain;
    if (static_cast<size_t>(arenaEnd_ - arenaNext_) < bytes) {
      arenaNext_ = static_cast<char*>(std::aligned_alloc(kGrain, kArenaBytes));
      if (!arenaNext_) return nullptr;
      arenaEnd_ = arenaNext_ + kArenaBytes;
    }
    auto* header = reinterpret_cast<Header*>(arenaNext_);
    arenaNext_ += bytes;
    header->magic = kMagic;
    header->list = static_cast<uint32_t>(list);
    header->offset = 0;
    return header + 1;
  }

  void Free(void* p) {
    if (!p) return;
    Header* header = static_cast<Header*>(p) - 1;
    if (header->magic != kMagic) {
      // Made by Bullet's own allocator before this one was installed: its original pointer
      // sits just before the block.
      std::free(*(static_cast<void**>(p) - 1));
      return;
    }
    if (header->list == 0) {
      std::free(reinterpret_cast<char*>(header) - header->offset);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free_[header->list];
    free_[header->list] = block;
  }

  void Reserve() {
    std::lock_guard<std::mutex> lock(mutex_);
    arenaNext_ = static_cast<char*>(std::aligned_alloc(kGrain, kArenaBytes));
    arenaEnd_ = arenaNext_ ? arenaNext_ + kArenaBytes : nullptr;
  }

 private:
  static void* AllocateLarge(size_t size, int alignment) {
    const size_t align = std::max(static_cast<size_t>(alignment), kGrain);
    char* raw = static_cast<char*>(std::malloc(size + sizeof(Header) + align));
    if (!raw) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw) + sizeof(Header);
    char* block = reinterpret_cast<char*>((start + align - 1) / align * align);
    Header* header = reinterpret_cast<Header*>(block) - 1;
    header->magic = kMagic;
    header->list = 0;
    header->offset = static_cast<uint32_t>(reinterpret_cast<char*>(header) - raw);
    return block;
  }

  std::mutex mutex_;
  FreeBlock* free_[kLargestListed / kGrain + 1] = {};
  char* arenaNext_ = nullptr;
  char* arenaEnd_ = nullptr;
};

// Never destroyed: Bullet objects of static lifetime may be freed after main returns.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

void* AllocateForBullet(size_t size, int alignment) { return ThePool().Allocate(size, alignment); }
void FreeForBullet(void* p) { ThePool().Free(p); }

#endif

}  // namespace

void InstallBulletMemory() {
#if !defined(WR_SANITIZED)
  static std::once_flag once;
  std::call_once(once, [] {
    ThePool().Reserve();
    btAlignedAllocSetCustomAligned(&AllocateForBullet, &FreeForBullet);
  });
#endif
}

}  // namespace rt::phys
