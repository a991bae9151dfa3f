#pragma once
// How the navigation mesh of a scene is baked: the size of the agents it is made for and the
// resolution of the bake. A scene setting, kept on a NavMeshSurface (or the navigation
// system's default when the scene has none). Plain data.

#include "platform/core/Reflection.h"

namespace rt {

struct NavMeshSettings {
  float agentRadius = 0.5f;  // m: the mesh keeps this far from walls, drops and its own rim
  float agentHeight = 2.0f;  // m: headroom an agent needs under overhangs
  float agentClimb = 0.4f;   // m: the highest step an agent walks up
  float agentSlope = 45;     // degrees from horizontal: the steepest walkable ground
  float cellSize = 0.3f;     // m: horizontal resolution of the bake
  float cellHeight = 0.1f;   // m: vertical resolution of the bake
  float minRegionArea = 4;   // m²: walkable islands smaller than this are dropped
  // How closely the mesh follows the ground's height inside its polygons: samples this far
  // apart (m; 0 follows polygon edges only), added until it is within the error (m).
  float detailSampleDistance = 4;
  float detailMaxError = 0.15f;
  int layerMask = -1;        // layers (bit n for layer n) whose static colliders are baked

  RT_RECORD(NavMeshSettings) {
    RT_FIELD(agentRadius);
    RT_FIELD(agentHeight);
    RT_FIELD(agentClimb);
    RT_FIELD(agentSlope);
    RT_FIELD(cellSize);
    RT_FIELD(cellHeight);
    RT_FIELD(minRegionArea);
    RT_FIELD(detailSampleDistance);
    RT_FIELD(detailMaxError);
    RT_FIELD(layerMask);
  }
};

}  // namespace rt
