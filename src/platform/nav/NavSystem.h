#pragma once
// The navigation system: owns the running scene's navigation mesh and the crowd of path
// agents that walk it. Created on first use (engine.Get<rt::NavSystem>()), which the first
// agent to be enabled does.
//
// The mesh is baked from the scene's terrains and static colliders: every enabled,
// non-trigger collider of an active object on the settings' layers, with no Rigidbody on or
// above it and no NavMeshAgent on or above it (agents do not block themselves). Terrains and
// triangle meshes are baked as they are; boxes as boxes; spheres, capsules and convex hulls as
// the boxes around them. The bake happens when something first needs the mesh (an agent
// being placed, a destination, a query) or when asked (Bake), with the settings of the scene's
// first enabled NavMeshSurface or `defaultSettings`. Nothing is re-baked when colliders
// move; a scene being unloaded drops the mesh and the next need bakes the new scene's. A bake
// that finds nothing walkable is not retried until Bake() or the next scene.
//
// Every frame, after Update (AfterUpdate), the system hands the agents' fields to the crowd,
// advances it by the frame time, and writes positions and headings back to the agents'
// objects, in the order the agents were enabled; with the engine's timing on, that work's
// wall-clock time goes to the frame's record (FrameStats::navigationMs). With the same scene and frame times the
// motion is the same on every run. Positions the system gives out (objects, queries) lie on
// the baked ground: Recast's mesh floats one cell height above what it was baked from, and
// the system takes that off. Main thread only.

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

class dtNavMesh;
class dtCrowd;

namespace rt {

class NavMeshCache;

namespace nav {
struct Detour;
}

enum class NavPathStatus : uint8_t {
  None,      // no path: an end is off the mesh, or there is no mesh
  Partial,   // the path ends at the reachable point nearest the goal
  Complete,  // the path reaches the goal
};

// Counts and timings for profiling (times are wall-clock milliseconds, never fed back into
// the simulation).
struct NavStats {
  int agents = 0;         // agents in the crowd
  int crowdCapacity = 0;  // agents the crowd has room for before it grows
  int polygons = 0;       // polygons of the baked mesh
  int64_t bakes = 0;      // bakes since the system was made
  int64_t cacheHits = 0;  // meshes taken from the cache instead of baked
  double lastBakeMs = 0;
  double lastCrowdMs = 0;  // the crowd's update in the last frame
  double lastSyncMs = 0;   // the rest of the last frame's work: fields in, placement out
};

class NavSystem final : public System {
 public:
  explicit NavSystem(Engine& engine);
  ~NavSystem() override;
  static NavSystem& Current() { return Engine::Current().Get<NavSystem>(); }

  int Order() const override { return 100; }
  void AfterUpdate(float deltaTime) override;
  void SceneUnloading(Scene& scene) override;

  // Settings of the bake when the scene has no enabled NavMeshSurface.
  NavMeshSettings defaultSettings;

  // Where baked meshes are kept and looked up (null, the default: every need bakes).
  void SetCache(std::shared_ptr<NavMeshCache> cache) { cache_ = std::move(cache); }

  // Bakes the mesh from the running scenes now, replacing the current one; agents already
  // placed are put on the new mesh where they stand. `settings` null: the scene's surface or
  // the defaults. False (with a warning) when there was nothing walkable to bake.
  bool Bake(const NavMeshSettings* settings = nullptr);
  // Bakes unless there is a mesh already (or the last bake found nothing).
  bool EnsureBaked();
  bool HasNavMesh() const;
  // Drops the mesh; the next need bakes again.
  void Clear();
  const NavMeshSettings& BakedSettings() const { return baked_; }
  // A point of the mesh as a point of the ground it was baked from (world, m).
  Vec3 Ground(Vec3 meshPoint) const { return {meshPoint.x, meshPoint.y - surfaceOffset_, meshPoint.z}; }

  // The walkable point nearest `position` within `maxDistance` (m) along each axis.
  bool SamplePosition(Vec3 position, float maxDistance, Vec3& onMesh);
  // The corners of the shortest walk from `from` to `to` (world, m; both ends included)
  // over the walkable points nearest each.
  NavPathStatus CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
  // The way ahead of `agent` while it follows a path: where it stands, then the corners of its
  // path to the path's end (world, m, on the ground), into `corners`; empty without a path.
  void PathCorners(const NavMeshAgent& agent, std::vector<Vec3>& corners) const;
  // The mesh's triangles (world, m; three corners each), for drawing and checks.
  void MeshTriangles(std::vector<Vec3>& corners) const;

  const NavStats& Stats() const { return stats_; }
  // The Detour mesh and crowd behind the system (null before a bake), for benchmarks that run
  // a bare crowd beside it. Only the system changes them (Detour reads agents through
  // non-const calls).
  dtNavMesh* DetourMesh() const;
  dtCrowd* DetourCrowd() const;

 private:
  friend class NavMeshAgent;
  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  bool SetDestination(NavMeshAgent& agent, Vec3 target);
  void ResetPath(NavMeshAgent& agent);
  bool Warp(NavMeshAgent& agent, Vec3 position);
  NavPathState PathState(const NavMeshAgent& agent) const;
  float RemainingDistance(const NavMeshAgent& agent) const;
  Vec3 AgentPosition(const NavMeshAgent& agent) const;
  Vec3 AgentVelocity(const NavMeshAgent& agent, bool desired) const;

  bool Place(NavMeshAgent& agent, Vec3 where);
  void ApplyParameters(NavMeshAgent& agent, bool force);
  void WriteBack(NavMeshAgent& agent, float deltaTime);
  void RebuildCrowd(int capacity);
  bool Nearest(Vec3 position, Vec3& onMesh, uint64_t& polygon) const;

  Engine& engine_;
  std::unique_ptr<nav::Detour> detour_;
  std::vector<NavMeshAgent*> agents_;  // enabled agents, in enabling order
  NavMeshSettings baked_;
  bool bakeFailed_ = false;
  float surfaceOffset_ = 0;  // m: how far the mesh floats above its ground
  NavStats stats_;
  std::shared_ptr<NavMeshCache> cache_;
};

}  // namespace rt
