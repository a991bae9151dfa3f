#pragma once
// Bullet's memory kept for reuse (BulletMemory.cpp): freed Bullet objects leave their storage
// for the next of their size, so bodies added or put back during play do not allocate.

namespace rt::phys {

// Routes Bullet's allocations through the kept storage; once per process, from the first
// physics world (later calls do nothing).
void InstallBulletMemory();

}  // namespace rt::phys
