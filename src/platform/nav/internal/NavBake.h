#pragma once
// The bake behind NavSystem: collecting the scene's walkable geometry and turning it into a
// Detour mesh with Recast. Internal to the navigation layer.

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshSettings.h"

#include <string>
#include <vector>

class dtNavMesh;

namespace rt::nav {

// World-space triangles for Recast: x, y, z per vertex, three indices per triangle, every
// triangle wound so that cross(v1 - v0, v2 - v0) points out of the solid (up for ground).
struct BakeGeometry {
  std::vector<float> vertices;
  std::vector<int> triangles;
  int sources = 0;  // colliders that contributed

  void Clear();
  // A triangle wound to face up (two-sided surfaces such as meshes).
  void AddUpward(Vec3 a, Vec3 b, Vec3 c);
  // The six faces of a box, facing outwards; `toWorld` maps the box's frame to the world.
  void AddBox(const Mat4& toWorld, Vec3 center, Vec3 halfSize);
};

// The walkable sources of the running scenes (see NavSystem.h for which ones).
void CollectGeometry(const Engine& engine, const NavMeshSettings& settings, BakeGeometry& out);

// The key of a bake in the navigation mesh cache: everything BakeTile reads.
uint64_t BakeKey(const BakeGeometry& geometry, const NavMeshSettings& settings);

// Bakes the tile; on failure `out.tileData` stays empty and `out.error` says why. The lines
// the bake has to log are collected in `out.lines`, not logged. The cell sizes may come out
// coarser than asked for (a warning line says so).
void BakeTile(const BakeGeometry& geometry, const NavMeshSettings& settings, NavMeshBake& out);

// A Detour mesh on a copy of `tileData`; null with `error` set when Detour refuses it.
dtNavMesh* LoadTile(const std::vector<unsigned char>& tileData, std::string& error);

}  // namespace rt::nav
