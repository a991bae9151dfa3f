#pragma once
// Counts heap allocations while counting is on: those made through operator new, and (in
// release builds) every allocation from the C allocator, the libraries' own malloc, calloc,
// realloc and aligned allocations included. Link support/CountingAllocator.cpp into a test
// program to replace its global operator new and to interpose the C allocator's entry points
// (they forward to glibc's __libc_malloc family). Under the sanitizers, which bring their own
// allocator, only operator new is counted.

namespace testsupport {

class AllocationCounter {
 public:
  AllocationCounter();   // starts counting from zero
  ~AllocationCounter();  // stops counting
  long Count() const;        // operator new calls
  long MallocCount() const;  // C allocator calls (operator new's own among them); 0 when not counted
  // Whether MallocCount() sees the C allocator in this build.
  static bool CountsMalloc();
};

}  // namespace testsupport
