#pragma once
// Counts heap allocations made through operator new while counting is on. Link
// support/CountingAllocator.cpp into a test program to replace its global operator new.

namespace testsupport {

class AllocationCounter {
 public:
  AllocationCounter();   // starts counting from zero
  ~AllocationCounter();  // stops counting
  long Count() const;
};

}  // namespace testsupport
