/*
 * Bakes on request with this surface's own settings, whichever surface comes first.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/nav/NavSystem.h"

namespace rt {

RT_REGISTER(NavMeshSurface) {
  RT_FIELD(settings);
  RT_OP(BuildNavMesh);
}

void NavMeshSurface::BuildNavMesh() { NavSystem::Current().Bake(&settings); }

}  // namespace rt
