#pragma once
// The navigation settings of a scene. The navigation system bakes its mesh with the settings
// of the first enabled surface it finds (hierarchy order), or its own defaults when there is
// none. The surface owns no mesh: the system does, for the whole running scene.

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshSettings.h"

namespace rt {

class NavMeshSurface : public Behaviour {
  RT_COMPONENT(NavMeshSurface, Behaviour)
 public:
  NavMeshSettings settings;

  // Bakes the scene's mesh now with these settings (agents already on the old mesh are put
  // on the new one where they stand).
  void BuildNavMesh();
};

}  // namespace rt
