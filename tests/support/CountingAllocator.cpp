/*
 * Replaces the program's global operator new and delete and, outside sanitizer builds, the C
 * allocator's entry points, so that each allocation can bump a counter before being served.
 * AllocationCounter owns no data: it resets the two process-wide totals and switches counting on
 * and off, so allocations of every thread are included and only one counter should be alive at a
 * time. The operators obtain memory through the C functions, so one plain new adds to both totals
 * where those are interposed.
 */
#include "support/CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialized, so allocations made by other static initializers before main can already
// read them.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> mallocs{0};
}  // namespace

#if !defined(WR_SANITIZED)
namespace {
// Must not allocate, or it would re-enter malloc. Relaxed order is enough because only the totals
// matter; no other data is published through them.
void NoteMalloc() {
  if (counting.load(std::memory_order_relaxed)) mallocs.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// The C allocator's entry points, forwarded to glibc's own allocator, so that allocations
// inside the libraries (Bullet, Detour, the C++ runtime) are seen as well as the program's.
extern "C" {
// Calling these names instead of malloc and its family keeps the replacements below from calling
// themselves. free is not replaced: the blocks still come from glibc's heap, so its own free
// releases them.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept {
  NoteMalloc();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  NoteMalloc();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  NoteMalloc();
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  NoteMalloc();
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  NoteMalloc();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  NoteMalloc();
  // A power of two shares no bit with itself minus one: 16 & 15 is 0, while 24 & 23 is 16 and is
  // refused. Errors are returned, not set in errno, and leave *out untouched.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif

void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be mistaken here for running out of memory, so an empty
  // request asks for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  auto a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment, as C11 asks of aligned_alloc: 100 bytes at
  // 64 become 163 / 64 * 64 = 128.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
// Forwards to the throwing form, which does the counting, so the request is counted once.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
// Every form releases with free, matching the allocations above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace testsupport {

AllocationCounter::AllocationCounter() {
  // Totals are cleared before the flag goes up, so nothing counted after the start is wiped.
  allocations = 0;
  mallocs = 0;
  counting = true;
}
AllocationCounter::~AllocationCounter() { counting = false; }
long AllocationCounter::Count() const { return allocations.load(); }
long AllocationCounter::MallocCount() const { return mallocs.load(); }

bool AllocationCounter::CountsMalloc() {
#if defined(WR_SANITIZED)
  // The interposed functions are not compiled in here and MallocCount() stays 0, so a test should
  // ask this before relying on that total.
  return false;
#else
  return true;
#endif
}

}  // namespace testsupport
