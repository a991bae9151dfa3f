/*
 * Runs the scene's navigation on Detour: it bakes or reloads a mesh, keeps a crowd on it and moves
 * the agents' objects. The mesh is made by the first call that needs it and replaced by Bake. Once
 * a frame AfterUpdate places new agents, warps those whose object was moved, passes on changed
 * fields, steps the crowd and writes the results to the objects. An agent's crowdIndex_ links it
 * to its crowd slot and must be -1 once that slot or crowd is gone. Positions written to objects
 * or returned by path queries pass through Ground first.
 */
#include "platform/nav/NavSystem.h"

#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/internal/NavBake.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rt {

namespace nav {

// Everything of Detour's that the system owns: the mesh, a query for the system's own
// searches, the crowd, and scratch buffers sized once.
struct Detour {
  // Limits both the polygons of a path and the corners of its straightened form; straight holds 3
  // floats per corner, 768 in all. A route of more than 256 polygons is cut there, so
  // CalculatePath finds another last polygon and reports Partial.
  static constexpr int kMaxPath = 256;
  static constexpr int kQueryNodes = 4096;

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  int capacity = 0;
  float maxAgentRadius = 0;
  BakeGeometry geometry;
  dtPolyRef path[kMaxPath];
  float straight[kMaxPath * 3];

  ~Detour() { Free(); }
  void Free() {
    // The crowd and the query point into the mesh, so the mesh goes last. The pointers are nulled
    // because Free runs again in the destructor and a null mesh means none is baked.
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    capacity = 0;
  }
};

}  // namespace nav

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

// Search boxes for the nearest walkable point, tried in turn (half sizes, m): points on
// steep ground or just off the mesh's rim find the mesh beside them.
constexpr Vec3 kSearch[] = {{1.5f, 3, 1.5f}, {6, 12, 6}, {24, 48, 24}};

// An agent looks for the neighbours it steers around this many radii away (collisionQueryRange).
constexpr float kNeighbourRadii = 12;
// The crowd is told of radii this many times the widest agent's, so that its neighbour grid's
// cells (three of those radii) are as wide as the widest search.
constexpr float kNeighbourCellRadii = kNeighbourRadii / 3;

// Crowd steering qualities, from cheapest to best (index: NavMeshAgent avoidance quality).
void SetAvoidanceQualities(dtCrowd& crowd) {
  // p carries over from slot to slot, so each states just what changes: slot 0 has 5 divisions, 2
  // rings and depth 1, slot 1 depth 2, slot 2 has 7 divisions and depth 3. Place gives agents slot
  // 1.
  dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 1;
  crowd.setObstacleAvoidanceParams(0, &p);
  p.adaptiveDepth = 2;
  crowd.setObstacleAvoidanceParams(1, &p);
  p.adaptiveDivs = 7;
  p.adaptiveDepth = 3;
  crowd.setObstacleAvoidanceParams(2, &p);
}

}  // namespace

NavSystem::NavSystem(Engine& engine) : engine_(engine), detour_(std::make_unique<nav::Detour>()) {}

NavSystem::~NavSystem() {
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
}

bool NavSystem::HasNavMesh() const { return detour_->mesh != nullptr; }
dtNavMesh* NavSystem::DetourMesh() const { return detour_->mesh; }
dtCrowd* NavSystem::DetourCrowd() const { return detour_->crowd; }

// Keeps the agents registered, so the next AfterUpdate bakes again and places them. bakeFailed_
// must be cleared too, or EnsureBaked would not try the next scene after one without walkable
// ground.
void NavSystem::Clear() {
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
  detour_->Free();
  stats_.agents = 0;
  stats_.crowdCapacity = 0;
  stats_.polygons = 0;
  bakeFailed_ = false;
}

bool NavSystem::EnsureBaked() {
  if (detour_->mesh) return true;
  // A failed bake is remembered, since AfterUpdate comes here every frame and would bake and warn
  // each time. Clear or a direct call of Bake gives it another chance.
  if (bakeFailed_) return false;
  return Bake();
}

// Replaces the mesh: settings are chosen, the placed agents' positions noted, the old mesh freed,
// and the scene's geometry hashed and looked up in the cache, then baked on a miss. On failure the
// old mesh is gone too, and the agents stay registered but off the mesh.
bool NavSystem::Bake(const NavMeshSettings* settings) {
  const auto start = Clock::now();
  NavMeshSettings chosen = defaultSettings;
  if (settings) {
    chosen = *settings;
  } else {
    for (NavMeshSurface* s : engine_.FindObjectsOfType<NavMeshSurface>()) {
      if (s->IsActiveAndEnabled()) {
        chosen = s->settings;
        break;
      }
    }
  }

  // Agents keep their places across the new mesh.
  std::vector<std::pair<NavMeshAgent*, Vec3>> placed;
  // Read before Free: without a crowd AgentPosition would answer with the object's position, which
  // can differ from the crowd's when updatePosition is off.
  for (NavMeshAgent* a : agents_) {
    if (a->crowdIndex_ >= 0) placed.emplace_back(a, AgentPosition(*a));
  }
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
  detour_->Free();

  nav::CollectGeometry(engine_, chosen, detour_->geometry);
  // The key needs the collected geometry, so a cache hit saves the bake itself but not the
  // collecting.
  const uint64_t key = nav::BakeKey(detour_->geometry, chosen);
  std::shared_ptr<const NavMeshBake> bake = cache_ ? cache_->Find(key) : nullptr;
  if (bake) {
    ++stats_.cacheHits;
  } else {
    auto fresh = std::make_shared<NavMeshBake>();
    nav::BakeTile(detour_->geometry, chosen, *fresh);
    ++stats_.bakes;
    bake = fresh;
    if (cache_) cache_->Store(key, bake);
  }
  // The bake's lines are logged whether it was made now or kept, so runs log alike.
  for (const NavMeshBake::Line& line : bake->lines) {
    if (line.warning) LogWarning(line.text);
    else LogEvent("nav", line.text);
  }
  std::string error = bake->error;
  dtNavMesh* mesh = bake->tileData.empty() ? nullptr : nav::LoadTile(bake->tileData, error);
  const int polygons = mesh ? bake->polygons : 0;
  if (bake->cellSize > 0) {
    chosen.cellSize = bake->cellSize;
    chosen.cellHeight = bake->cellHeight;
  }
  stats_.lastBakeMs = Ms(start, Clock::now());
  baked_ = chosen;
  if (!mesh) {
    LogWarning("navigation: no mesh baked: " + error);
    bakeFailed_ = true;
    stats_.polygons = 0;
    return false;
  }
  bakeFailed_ = false;
  surfaceOffset_ = chosen.cellHeight;
  detour_->mesh = mesh;
  detour_->query = dtAllocNavMeshQuery();
  detour_->query->init(mesh, nav::Detour::kQueryNodes);
  stats_.polygons = polygons;
  RebuildCrowd(std::max(64, static_cast<int>(agents_.size())));
  for (auto& [agent, where] : placed) Place(*agent, where);
  return true;
}

// Makes a new crowd on the same mesh, as Detour's crowd gets its size and widest radius at init.
// Old slot numbers mean nothing in it, so positions are noted and indices reset before the old
// crowd is freed, and each agent is placed anew.
void NavSystem::RebuildCrowd(int capacity) {
  nav::Detour& d = *detour_;
  if (!d.mesh) return;
  std::vector<std::pair<NavMeshAgent*, Vec3>> placed;
  if (d.crowd) {
    for (NavMeshAgent* a : agents_) {
      if (a->crowdIndex_ >= 0) placed.emplace_back(a, AgentPosition(*a));
      a->crowdIndex_ = -1;
    }
    dtFreeCrowd(d.crowd);
  }
  // With a widest radius of 0.5 m, init gets 0.5 * 4 = 2 m and makes cells of 3 * 2 = 6 m, equal
  // to the widest neighbour search, 0.5 * 12.
  d.maxAgentRadius = baked_.agentRadius;
  for (NavMeshAgent* a : agents_) d.maxAgentRadius = std::max(d.maxAgentRadius, a->radius);
  d.crowd = dtAllocCrowd();
  // Grid cells as wide as the widest neighbour search keep each search to a few cells, where
  // cells three radii wide made it some fifty per agent.
  d.crowd->init(capacity, d.maxAgentRadius * kNeighbourCellRadii, d.mesh);
  SetAvoidanceQualities(*d.crowd);
  d.capacity = capacity;
  stats_.crowdCapacity = capacity;
  // Place counts each agent as it adds it; the old count could make it take the new crowd for full
  // and rebuild once more.
  stats_.agents = 0;
  for (auto& [agent, where] : placed) Place(*agent, where);
}

bool NavSystem::Nearest(Vec3 position, Vec3& onMesh, uint64_t& polygon) const {
  const nav::Detour& d = *detour_;
  if (!d.query) return false;
  for (const Vec3& box : kSearch) {
    dtPolyRef ref = 0;
    float nearest[3];
    // The search succeeds with ref 0 when the box holds no polygon, so both are tested. A point 10
    // m beside the mesh misses the 1.5 m and 6 m boxes and is found with the 24 m one. On false
    // the outputs stay as they were.
    if (dtStatusSucceed(d.query->findNearestPoly(F(position), F(box), &d.filter, &ref, nearest)) && ref) {
      onMesh = V(nearest);
      polygon = ref;
      return true;
    }
  }
  return false;
}

bool NavSystem::SamplePosition(Vec3 position, float maxDistance, Vec3& onMesh) {
  if (!EnsureBaked()) return false;
  const Vec3 box(maxDistance);
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(detour_->query->findNearestPoly(F(position), F(box), &detour_->filter, &ref, nearest)) || !ref)
    return false;
  // The box reaches further at its corners than maxDistance: with 2 m, a point 1.8 m off in both x
  // and z lies in the box but 2.55 m away, and is refused.
  if (Distance(V(nearest), position) > maxDistance) return false;
  onMesh = Ground(V(nearest));
  return true;
}

NavPathStatus NavSystem::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
  corners.clear();
  if (!EnsureBaked()) return NavPathStatus::None;
  Vec3 start, end;
  uint64_t startRef = 0, endRef = 0;
  if (!Nearest(from, start, startRef) || !Nearest(to, end, endRef)) return NavPathStatus::None;
  nav::Detour& d = *detour_;
  int count = 0;
  d.query->findPath(static_cast<dtPolyRef>(startRef), static_cast<dtPolyRef>(endRef), F(start), F(end), &d.filter,
                    d.path, &count, nav::Detour::kMaxPath);
  if (count == 0) return NavPathStatus::None;
  // findPath returns the best it can reach when the goal is cut off, so success is judged by the
  // last polygon. A partial path then ends at the point of that polygon closest to the goal, not
  // at the goal.
  const bool complete = d.path[count - 1] == static_cast<dtPolyRef>(endRef);
  float goal[3];
  if (complete) dtVcopy(goal, F(end));
  else d.query->closestPointOnPoly(d.path[count - 1], F(end), goal, nullptr);
  int points = 0;
  d.query->findStraightPath(F(start), goal, d.path, count, d.straight, nullptr, nullptr, &points, nav::Detour::kMaxPath);
  for (int i = 0; i < points; ++i) corners.push_back(Ground(V(&d.straight[i * 3])));
  return complete ? NavPathStatus::Complete : NavPathStatus::Partial;
}

void NavSystem::MeshTriangles(std::vector<Vec3>& corners) const {
  corners.clear();
  const dtNavMesh* mesh = detour_->mesh;
  if (!mesh) return;
  for (int t = 0; t < mesh->getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh->getTile(t);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      const dtPolyDetail& detail = tile->detailMeshes[p];
      for (int k = 0; k < detail.triCount; ++k) {
        const unsigned char* tri = &tile->detailTris[(detail.triBase + static_cast<unsigned>(k)) * 4];
        for (int j = 0; j < 3; ++j) {
          // Indices below vertCount name the polygon's own corners, the rest its extra detail
          // vertices. In a 5-corner polygon with vertBase 40, index 6 is detail vertex 40 + 6 - 5
          // = 41.
          const float* v = tri[j] < poly.vertCount ? &tile->verts[poly.verts[tri[j]] * 3]
                                                   : &tile->detailVerts[(detail.vertBase + tri[j] - poly.vertCount) * 3];
          corners.push_back(Ground(V(v)));
        }
      }
    }
  }
}

void NavSystem::SceneUnloading(Scene&) {
  // The next scene brings its own ground; surviving agents are placed again on its mesh.
  Clear();
}

void NavSystem::Register(NavMeshAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavSystem::Unregister(NavMeshAgent& agent) {
  if (agent.crowdIndex_ >= 0 && detour_->crowd) {
    detour_->crowd->removeAgent(agent.crowdIndex_);
    --stats_.agents;
  }
  agent.crowdIndex_ = -1;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

// Puts an unplaced agent (crowdIndex_ of -1) into the crowd at the walkable point nearest `where`.
// The point is looked up first, so a failure there changes nothing.
bool NavSystem::Place(NavMeshAgent& agent, Vec3 where) {
  nav::Detour& d = *detour_;
  if (!d.crowd) return false;
  Vec3 onMesh;
  uint64_t ref = 0;
  if (!Nearest(where, onMesh, ref)) return false;
  // With 64 of 64 slots taken the crowd is rebuilt with 128. The rebuild calls Place for the other
  // agents; this goes one level deep, because the new crowd has room for them and a radius limit
  // that covers every registered agent.
  const bool full = d.capacity <= stats_.agents;
  if (full || agent.radius > d.maxAgentRadius) {
    // Full, or an agent wider than the crowd was made for: make it again, roomier.
    RebuildCrowd(full ? std::max(d.capacity * 2, stats_.agents + 1) : d.capacity);
  }
  dtCrowdAgentParams params{};
  params.radius = agent.radius;
  params.height = agent.height;
  params.maxAcceleration = agent.acceleration;
  params.maxSpeed = agent.isStopped ? 0.0f : agent.speed;
  params.collisionQueryRange = agent.radius * kNeighbourRadii;
  params.pathOptimizationRange = agent.radius * 30;
  params.separationWeight = 2;
  params.obstacleAvoidanceType = 1;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION |
                       (agent.obstacleAvoidance ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
  const int index = d.crowd->addAgent(F(onMesh), &params);
  if (index < 0) return false;
  agent.crowdIndex_ = index;
  ++stats_.agents;
  // Forced, because the applied values may still equal the fields from an earlier slot. It also
  // puts in limits that params above lacks: no negative speed, and a radius no larger than the
  // crowd's.
  ApplyParameters(agent, true);
  // lastWritten_ must match what the object holds, or AfterUpdate would take the difference for a
  // move by game code and warp the agent.
  agent.lastWritten_ = agent.transform().Position();
  if (agent.updatePosition) {
    agent.lastWritten_ = Ground(onMesh) + Vec3(0, agent.baseOffset, 0);
    agent.transform().SetPosition(agent.lastWritten_);
  }
  // A new slot has no target, so the kept destination is asked for again; this carries it through
  // a warp or a crowd rebuild.
  if (agent.wantsDestination_) {
    d.crowd->requestMoveTarget(index, static_cast<dtPolyRef>(agent.destinationRef_), F(agent.destination_));
  }
  return true;
}

void NavSystem::ApplyParameters(NavMeshAgent& agent, bool force) {
  const float speed = agent.isStopped ? 0.0f : std::max(agent.speed, 0.0f);
  if (!force && speed == agent.appliedSpeed_ && agent.acceleration == agent.appliedAcceleration_ &&
      agent.radius == agent.appliedRadius_ && agent.height == agent.appliedHeight_ &&
      agent.obstacleAvoidance == agent.appliedAvoidance_) {
    return;
  }
  dtCrowdAgentParams params = detour_->crowd->getAgent(agent.crowdIndex_)->params;
  params.maxSpeed = speed;
  params.maxAcceleration = std::max(agent.acceleration, 0.0f);
  params.radius = std::min(agent.radius, detour_->maxAgentRadius);
  params.height = agent.height;
  params.collisionQueryRange = params.radius * kNeighbourRadii;
  params.pathOptimizationRange = params.radius * 30;
  if (agent.obstacleAvoidance) params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  else params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
  detour_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
  agent.appliedSpeed_ = speed;
  agent.appliedAcceleration_ = agent.acceleration;
  agent.appliedRadius_ = agent.radius;
  agent.appliedHeight_ = agent.height;
  agent.appliedAvoidance_ = agent.obstacleAvoidance;
}

bool NavSystem::SetDestination(NavMeshAgent& agent, Vec3 target) {
  if (!agent.IsActiveAndEnabled()) {
    LogWarning("NavMeshAgent " + agent.gameObject().Path() + ": SetDestination on an agent that is not active and enabled");
    return false;
  }
  if (!EnsureBaked()) return false;
  if (agent.crowdIndex_ < 0 && !Place(agent, agent.transform().Position() - Vec3(0, agent.baseOffset, 0))) return false;
  // Asking again for the same point keeps the path being followed (no new search); game
  // code that sends its agents to their targets every frame pays nothing for it.
  const dtCrowdAgent* a = detour_->crowd->getAgent(agent.crowdIndex_);
  // A path still being searched counts as followed; a failed one does not, so asking for the same
  // point again starts a new search.
  const bool following = agent.wantsDestination_ && a->targetState != DT_CROWDAGENT_TARGET_FAILED &&
                         a->targetState != DT_CROWDAGENT_TARGET_NONE;
  if (following && target == agent.requested_) return true;
  Vec3 onMesh;
  uint64_t ref = 0;
  if (!Nearest(target, onMesh, ref)) return false;
  agent.requested_ = target;
  // Different requests can land on the same mesh point; the path is kept then, and requested_
  // already holds the new target for the quick test next time.
  if (following && onMesh == agent.destination_) return true;
  agent.wantsDestination_ = true;
  agent.destination_ = onMesh;
  agent.destinationRef_ = ref;
  return detour_->crowd->requestMoveTarget(agent.crowdIndex_, static_cast<dtPolyRef>(ref), F(onMesh));
}

void NavSystem::ResetPath(NavMeshAgent& agent) {
  agent.wantsDestination_ = false;
  if (agent.crowdIndex_ >= 0 && detour_->crowd) detour_->crowd->resetMoveTarget(agent.crowdIndex_);
}

bool NavSystem::Warp(NavMeshAgent& agent, Vec3 position) {
  if (!agent.IsActiveAndEnabled() || !EnsureBaked()) return false;
  Vec3 onMesh;
  uint64_t ref = 0;
  if (!Nearest(position, onMesh, ref)) return false;
  if (agent.crowdIndex_ >= 0) {
    detour_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    // Lowered before Place, which could otherwise take the crowd for full and rebuild it although
    // a slot has just come free.
    --stats_.agents;
  }
  return Place(agent, onMesh);
}

NavPathState NavSystem::PathState(const NavMeshAgent& agent) const {
  if (agent.crowdIndex_ < 0 || !detour_->crowd || !agent.wantsDestination_) return NavPathState::None;
  switch (detour_->crowd->getAgent(agent.crowdIndex_)->targetState) {
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
      return NavPathState::Pending;
    case DT_CROWDAGENT_TARGET_VALID:
      return NavPathState::Valid;
    case DT_CROWDAGENT_TARGET_FAILED:
      return NavPathState::Failed;
    default:
      return NavPathState::None;
  }
}

float NavSystem::RemainingDistance(const NavMeshAgent& agent) const {
  const NavPathState state = PathState(agent);
  const dtCrowdAgent* a = state == NavPathState::None ? nullptr : detour_->crowd->getAgent(agent.crowdIndex_);
  if (state == NavPathState::Pending) return Distance(V(a->npos), agent.destination_);
  if (state != NavPathState::Valid) return NavMeshAgent::kUnknownDistance;
  // Along the straightened corridor, from where the agent stands to the corridor's end.
  nav::Detour& d = *detour_;
  const dtPathCorridor& corridor = a->corridor;
  int points = 0;
  d.query->findStraightPath(a->npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), d.straight,
                            nullptr, nullptr, &points, nav::Detour::kMaxPath);
  if (points == 0) return Distance(V(a->npos), V(corridor.getTarget()));
  float length = 0;
  for (int i = 1; i < points; ++i) length += Distance(V(&d.straight[(i - 1) * 3]), V(&d.straight[i * 3]));
  // Zero when the last corner is the target; with corners cut at 256 it adds the rest as a
  // straight line. Corners (0,0,0), (3,0,0), (3,0,4) with the target on the last give 3 + 4 + 0 =
  // 7 m.
  length += Distance(V(&d.straight[(points - 1) * 3]), V(corridor.getTarget()));
  return length;
}

void NavSystem::PathCorners(const NavMeshAgent& agent, std::vector<Vec3>& corners) const {
  corners.clear();
  if (PathState(agent) != NavPathState::Valid) return;
  nav::Detour& d = *detour_;
  const dtCrowdAgent* a = d.crowd->getAgent(agent.crowdIndex_);
  const dtPathCorridor& corridor = a->corridor;
  int points = 0;
  d.query->findStraightPath(a->npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), d.straight,
                            nullptr, nullptr, &points, nav::Detour::kMaxPath);
  if (points == 0) {
    corners.push_back(Ground(V(a->npos)));
    corners.push_back(Ground(V(corridor.getTarget())));
    return;
  }
  for (int i = 0; i < points; ++i) corners.push_back(Ground(V(&d.straight[i * 3])));
}

Vec3 NavSystem::AgentPosition(const NavMeshAgent& agent) const {
  if (agent.crowdIndex_ < 0 || !detour_->crowd) return agent.transform().Position() - Vec3(0, agent.baseOffset, 0);
  return Ground(V(detour_->crowd->getAgent(agent.crowdIndex_)->npos));
}

Vec3 NavSystem::AgentVelocity(const NavMeshAgent& agent, bool desired) const {
  if (agent.crowdIndex_ < 0 || !detour_->crowd) return {0, 0, 0};
  const dtCrowdAgent* a = detour_->crowd->getAgent(agent.crowdIndex_);
  return V(desired ? a->dvel : a->vel);
}

void NavSystem::AfterUpdate(float deltaTime) {
  FrameTimer timer(engine_, &FrameStats::navigationMs);
  const auto start = Clock::now();
  stats_.lastCrowdMs = 0;
  if (agents_.empty() || !EnsureBaked()) {
    stats_.lastSyncMs = Ms(start, Clock::now());
    return;
  }
  nav::Detour& d = *detour_;
  // Index loop: placing may rebuild the crowd, which walks the list itself.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent& agent = *agents_[i];
    if (agent.crowdIndex_ < 0) {
      Place(agent, agent.transform().Position() - Vec3(0, agent.baseOffset, 0));
      continue;
    }
    // Game code moved the object: the agent goes where it now is. A top-level object still
    // where the write-back left it, bit for bit, was not moved (the distance would be 0 or NaN).
    const Transform& placed = agent.transform();
    const bool untouched = !placed.Parent() && SameBits(placed.LocalPosition(), agent.lastWritten_);
    // The limit is a squared distance: 1e-6 m² is 1 mm, so tiny rounding in world positions under
    // a parent does not count as a move. Larger shifts, also from a moved parent, warp the agent.
    if (agent.updatePosition && !untouched && SqrMagnitude(placed.Position() - agent.lastWritten_) > 1e-6f) {
      Warp(agent, agent.transform().Position() - Vec3(0, agent.baseOffset, 0));
      continue;
    }
    ApplyParameters(agent, false);
    if (agent.stoppingDistance > 0 && agent.wantsDestination_) {
      const dtCrowdAgent* a = d.crowd->getAgent(agent.crowdIndex_);
      // The crowd knows just the next few corners, so the last one counts only when flagged as the
      // path's end. Distance is measured on the ground plane, without height.
      if (a->ncorners > 0 && (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) &&
          dtVdist2D(a->npos, &a->cornerVerts[(a->ncorners - 1) * 3]) <= agent.stoppingDistance) {
        dtCrowdAgentParams params = a->params;
        params.maxSpeed = 0;
        d.crowd->updateAgentParameters(agent.crowdIndex_, &params);
        // Recorded as 0 so that ApplyParameters sees a difference next frame and restores the
        // speed before this test runs again. An agent with speed 3.5 thus stays held while in
        // range and walks on when its destination moves away.
        agent.appliedSpeed_ = 0;
      }
    }
  }
  const auto crowdStart = Clock::now();
  d.crowd->update(deltaTime, nullptr);
  const auto crowdEnd = Clock::now();
  for (NavMeshAgent* agent : agents_) {
    if (agent->crowdIndex_ >= 0) WriteBack(*agent, deltaTime);
  }
  stats_.lastCrowdMs = Ms(crowdStart, crowdEnd);
  stats_.lastSyncMs = Ms(start, crowdStart) + Ms(crowdEnd, Clock::now());
}

void NavSystem::WriteBack(NavMeshAgent& agent, float deltaTime) {
  const dtCrowdAgent* a = detour_->crowd->getAgent(agent.crowdIndex_);
  Transform& t = agent.transform();
  bool movePending = false;
  Vec3 place;
  if (agent.updatePosition) {
    place = Ground(V(a->npos)) + Vec3(0, agent.baseOffset, 0);
    // An agent that stands where it was put is not written again: its object and what hangs
    // on it keep their stamps, so nothing downstream looks at them anew.
    const bool stands = !t.Parent() && SameBits(place, agent.lastWritten_) && SameBits(t.LocalPosition(), place);
    agent.lastWritten_ = place;
    movePending = !stands;
  }
  // An object that both moves and turns takes its place and rotation in one write: one stamp
  // and one walk down its children instead of two.
  auto turnTo = [&](Quat rotation) {
    if (movePending) t.SetPositionAndRotation(place, rotation);
    else t.SetRotation(rotation);
    movePending = false;
  };
  if (agent.updateRotation) {
    // Turn towards the way the agent walks, at the agent's turning rate.
    const Vec3 velocity = V(a->vel);
    const float horizontal = velocity.x * velocity.x + velocity.z * velocity.z;
    const Quat rotation = t.Rotation();
    if (!SameBits(rotation, agent.headingOf_)) {
      const Vec3 forward = rotation * vec::kForward;
      agent.heading_ = glm::degrees(std::atan2(forward.x, forward.z));
      agent.headingUpY_ = (rotation * vec::kUp).y;
      agent.headingOf_ = rotation;
    }
    const float currentYaw = agent.heading_;
    float turn = 0;
    if (horizontal > 0.01f) {
      const float wantedYaw = glm::degrees(std::atan2(velocity.x, velocity.z));
      const float maxTurn = agent.angularSpeed * deltaTime;
      // At 120 degrees/s and a 0.02 s frame the limit is 2.4 degrees, so a quarter turn takes 38
      // frames.
      turn = std::clamp(DeltaAngle(currentYaw, wantedYaw), -maxTurn, maxTurn);
    }
    if (agent.updateUpAxis) {
      // An agent that does not turn is written only when tilted by more than about a quarter of a
      // degree (up y below 0.99999); Euler then drops pitch and roll.
      if (turn != 0 || agent.headingUpY_ < 0.99999f) turnTo(Euler(0, currentYaw + turn, 0));
    } else if (turn != 0) {
      // Multiplied from the left, the turn is about the world's up axis, so the object keeps its
      // tilt as it turns.
      turnTo(AngleAxis(turn, vec::kUp) * rotation);
    }
  }
  // Still pending only when no rotation was written, as turnTo carries the position along.
  if (movePending) t.SetPosition(place);
}

}  // namespace rt
