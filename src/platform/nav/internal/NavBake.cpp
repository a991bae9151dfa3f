/*
 * Turns scene colliders into a navigation mesh in separate steps that hand plain data to one
 * another. CollectGeometry gathers world-space triangles into a BakeGeometry, which BakeKey hashes
 * into a cache key and BakeTile runs through Recast to produce the bytes of a single Detour tile.
 * LoadTile makes a live mesh from such bytes, so a stored tile can be loaded without baking again.
 * Triangle winding matters throughout, because Recast judges a slope by the normal. Failures come
 * back as text in an error string, not as exceptions.
 */
#include "platform/nav/internal/NavBake.h"

#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace rt::nav {

void BakeGeometry::Clear() {
  vertices.clear();
  triangles.clear();
  sources = 0;
}

namespace {

void Push(std::vector<float>& v, Vec3 p) {
  v.push_back(p.x);
  v.push_back(p.y);
  v.push_back(p.z);
}

// Swaps two corners when the normal points against `outward`, so callers need not care about
// winding or mirrored transforms. A dot product of exactly zero keeps the order given. Corners are
// not shared between triangles; each call appends three new vertices.
void AddOriented(BakeGeometry& g, Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
  if (Dot(Cross(b - a, c - a), outward) < 0) std::swap(b, c);
  // Taken before the pushes, so it is the index of the first new vertex: with 12 floats stored it
  // is 4, and the triangle becomes 4, 5, 6.
  const int base = static_cast<int>(g.vertices.size() / 3);
  Push(g.vertices, a);
  Push(g.vertices, b);
  Push(g.vertices, c);
  g.triangles.insert(g.triangles.end(), {base, base + 1, base + 2});
}

Vec3 Apply(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }

// Moving things are not ground: bodies, characters and agents (and what they carry).
bool Moves(const GameObject& object) {
  // Walks up to the root, so a collider on a child of a moving object is left out too. A Rigidbody
  // counts only while enabled, whereas a NavMeshAgent counts even when disabled.
  for (const Transform* t = &object.transform(); t; t = t->Parent()) {
    const GameObject& o = t->gameObject();
    if (auto* body = o.GetComponent<Rigidbody>(); body && body->IsEnabled()) return true;
    if (o.GetComponent<NavMeshAgent>()) return true;
  }
  return false;
}

void AddTerrain(BakeGeometry& g, const TerrainCollider& terrain) {
  const int nx = terrain.samplesX, nz = terrain.samplesZ;
  // At least two samples a side are needed, as the positions below divide by nx - 1 and nz - 1.
  // Too few heights for the grid would be read past the end.
  if (nx < 2 || nz < 2 || terrain.heights.size() < static_cast<size_t>(nx) * static_cast<size_t>(nz)) return;
  // Only position and rotation are used; the extent comes from `size`, so the transform's scale
  // has no effect on the baked terrain.
  const Vec3 origin = terrain.transform().Position();
  const Quat rotation = terrain.transform().Rotation();
  const Vec3 size = terrain.size;
  const int base = static_cast<int>(g.vertices.size() / 3);
  for (int z = 0; z < nz; ++z) {
    for (int x = 0; x < nx; ++x) {
      const float h = terrain.heights[static_cast<size_t>(z) * static_cast<size_t>(nx) + static_cast<size_t>(x)];
      const Vec3 local{static_cast<float>(x) / static_cast<float>(nx - 1) * size.x, h * size.y,
                       static_cast<float>(z) / static_cast<float>(nz - 1) * size.z};
      Push(g.vertices, origin + rotation * local);
    }
  }
  // Two triangles a cell, both wound to face the terrain's up.
  for (int z = 0; z + 1 < nz; ++z) {
    for (int x = 0; x + 1 < nx; ++x) {
      // Samples are stored row by row along x, so c and d lie one row further in z. With nx = 3
      // and base = 0, the cell x = 1, z = 0 has a = 1, b = 2, c = 4, d = 5 and gives the triangles
      // 1, 4, 2 and 2, 4, 5.
      const int a = base + z * nx + x, b = a + 1, c = a + nx, d = c + 1;
      g.triangles.insert(g.triangles.end(), {a, c, b, b, c, d});
    }
  }
}

// Shapes are described in the collider's local space and `toWorld` carries them over, so the boxes
// standing in for round shapes turn and scale with the object.
void AddCollider(BakeGeometry& g, const Collider& collider) {
  const ShapeSpec shape = collider.Shape();
  const Mat4 toWorld = collider.transform().LocalToWorldMatrix();
  switch (shape.kind) {
    case ShapeSpec::Kind::None:
      return;
    case ShapeSpec::Kind::Box:
      g.AddBox(toWorld, shape.center, shape.size * 0.5f);
      break;
    case ShapeSpec::Kind::Sphere:
      g.AddBox(toWorld, shape.center, Vec3(shape.radius));
      break;
    case ShapeSpec::Kind::Capsule: {
      Vec3 half(shape.radius);
      // The height includes the round ends, so it can't count for less than the sphere they form.
      // Radius 0.5 and height 2 give a half extent of 1 along the axis; height 0.6 gives 0.5, not
      // 0.3.
      half[shape.direction] = std::max(shape.height * 0.5f, shape.radius);
      g.AddBox(toWorld, shape.center, half);
      break;
    }
    case ShapeSpec::Kind::ConvexHull: {
      if (!shape.points || shape.points->empty()) return;
      // The bounds are taken in local space, before the transform, so the box follows the object's
      // rotation and fits closer than a world-aligned one would.
      Vec3 lo = shape.points->front(), hi = lo;
      for (const Vec3& p : *shape.points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      g.AddBox(toWorld, (lo + hi) * 0.5f, (hi - lo) * 0.5f);
      break;
    }
    case ShapeSpec::Kind::TriangleMesh: {
      if (!shape.points || !shape.indices) return;
      const auto& p = *shape.points;
      const auto& idx = *shape.indices;
      // One or two indices left over at the end are ignored, and a triangle pointing outside the
      // vertex list is skipped without losing the rest of the mesh.
      for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const auto a = static_cast<size_t>(idx[i]), b = static_cast<size_t>(idx[i + 1]),
                   c = static_cast<size_t>(idx[i + 2]);
        if (a >= p.size() || b >= p.size() || c >= p.size()) continue;
        g.AddUpward(Apply(toWorld, p[a]), Apply(toWorld, p[b]), Apply(toWorld, p[c]));
      }
      break;
    }
    case ShapeSpec::Kind::HeightField:
      if (auto* terrain = dynamic_cast<const TerrainCollider*>(&collider)) AddTerrain(g, *terrain);
      break;
  }
  // Counts the colliders that got past the early returns above, not triangles. BakeTile therefore
  // tests the triangle count to see whether there is anything to bake.
  ++g.sources;
}

// Recast's messages, collected for the log: its errors as warnings, its warnings (buffers
// grown, degenerate detail triangles dropped: nothing a designer can act on) as "nav" entries.
class BakeContext final : public rcContext {
 public:
  // Passing true to rcContext turns its logging on; without it doLog would not be called. The
  // context keeps a reference, so `lines` must outlive it.
  explicit BakeContext(std::vector<NavMeshBake::Line>& lines) : rcContext(true), lines_(lines) {}

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR && category != RC_LOG_WARNING) return;
    lines_.push_back({category == RC_LOG_ERROR,
                      "navigation bake: " + std::string(msg, static_cast<size_t>(std::max(len, 0)))});
  }

 private:
  std::vector<NavMeshBake::Line>& lines_;
};

// Recast objects come from its own allocator and need the matching free function. Overloads pick
// it by type, so every early return in BakeTile releases what was built so far.
struct RecastDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RecastDeleter>;

}  // namespace

// Turns the triangle to face up whatever its winding, so a mesh floor modelled with its faces down
// can still pass the slope test.
void BakeGeometry::AddUpward(Vec3 a, Vec3 b, Vec3 c) { AddOriented(*this, a, b, c, vec::kUp); }

void BakeGeometry::AddBox(const Mat4& toWorld, Vec3 center, Vec3 halfSize) {
  Vec3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the side on x, y and z: corner 5 (binary 101) is at +x, -y, +z. kFaces
    // relies on this numbering.
    const Vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
    corner[i] = Apply(toWorld, center + sign * halfSize);
  }
  const Vec3 middle = Apply(toWorld, center);
  // Faces as corner quads (a, b, c, d around the face); each triangle is turned outwards.
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  for (const auto& f : kFaces) {
    const Vec3 a = corner[f[0]], b = corner[f[1]], c = corner[f[2]], d = corner[f[3]];
    // From the box's middle to the face's middle, both already in world space, so it stays right
    // under rotation and mirroring. Undersides end up facing down and are not marked walkable.
    const Vec3 outward = (a + b + c + d) * 0.25f - middle;
    AddOriented(*this, a, b, c, outward);
    AddOriented(*this, a, c, d, outward);
  }
}

void CollectGeometry(const Engine& engine, const NavMeshSettings& settings, BakeGeometry& out) {
  out.Clear();
  const auto mask = static_cast<uint32_t>(settings.layerMask);
  engine.ForEachObject([&](GameObject& object) {
    if (object.layer < 0 || object.layer > 31 || !(mask & (1u << object.layer))) return true;
    bool checked = false, moves = false;
    for (Collider* collider : object.GetComponents<Collider>()) {
      if (!collider->IsActiveAndEnabled() || collider->isTrigger()) continue;
      if (dynamic_cast<CharacterController*>(collider)) continue;
      // Moves climbs the whole parent chain, so it runs at most once per object, and only when a
      // collider has passed the other tests.
      if (!checked) {
        moves = Moves(object);
        checked = true;
      }
      if (!moves) AddCollider(out, *collider);
    }
    return true;
  });
}

// The key depends on exact bits and on order: the same colliders visited in another order give
// another key. A setting that changes the tile has to be mixed in here, or a cache would return a
// tile baked with the old value.
uint64_t BakeKey(const BakeGeometry& geometry, const NavMeshSettings& settings) {
  // FNV-1a over the bytes of the triangles and of each setting, with the format of the
  // tile data in front so a change of bake code can retire old keys.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      h ^= bytes[i];
      h *= 1099511628211ull;
    }
  };
  constexpr uint32_t kBakeFormat = 1;
  mix(&kBakeFormat, sizeof kBakeFormat);
  // The sizes go in ahead of the arrays, so bytes can't shift from the vertices to the triangles
  // and still give the same stream.
  const uint64_t counts[] = {geometry.vertices.size(), geometry.triangles.size()};
  mix(counts, sizeof counts);
  mix(geometry.vertices.data(), geometry.vertices.size() * sizeof(float));
  mix(geometry.triangles.data(), geometry.triangles.size() * sizeof(int));
  // Copied into a plain float array so that no struct padding, whose bytes are unspecified, gets
  // into the hash.
  const float values[] = {settings.agentRadius,   settings.agentHeight,          settings.agentClimb,
                          settings.agentSlope,    settings.cellSize,             settings.cellHeight,
                          settings.minRegionArea, settings.detailSampleDistance, settings.detailMaxError};
  mix(values, sizeof values);
  mix(&settings.layerMask, sizeof settings.layerMask);
  return h;
}

// Either fills `tileData` and `polygons`, or leaves them empty and puts the reason in `error`. The
// stages run in a fixed order, each reading the result of the one before, and `lines` may hold
// messages in both cases.
void BakeTile(const BakeGeometry& geometry, const NavMeshSettings& asked, NavMeshBake& out) {
  out = NavMeshBake{};
  NavMeshSettings settings = asked;
  std::string& error = out.error;
  const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
  const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
  if (triangleCount == 0) {
    error = "the scene has no terrain or static collider to walk on";
    return;
  }
  BakeContext ctx(out.lines);
  rcConfig cfg{};
  rcCalcBounds(geometry.vertices.data(), vertexCount, cfg.bmin, cfg.bmax);
  // A bake past about four million cells takes seconds and a lot of memory: coarsen it.
  float cs = std::max(settings.cellSize, 0.05f);
  int width = 0, height = 0;
  // Each step cuts the cell count by about a third. A 300 x 300 m scene at 0.1 m has 9 million
  // cells, 5.76 million at 0.125 m and about 3.7 million at 0.15625 m, where the loop stops. The
  // product is 64-bit because two large ints could overflow.
  for (;;) {
    rcCalcGridSize(cfg.bmin, cfg.bmax, cs, &width, &height);
    if (static_cast<int64_t>(width) * height <= 4'000'000) break;
    cs *= 1.25f;
  }
  if (cs != settings.cellSize) {
    out.lines.push_back({true, "navigation bake: cell size " + std::to_string(settings.cellSize) +
                                   " m gives too fine a grid for " + std::to_string(cfg.bmax[0] - cfg.bmin[0]) + " x " +
                                   std::to_string(cfg.bmax[2] - cfg.bmin[2]) + " m; baked with " +
                                   std::to_string(cs) + " m"});
    settings.cellSize = cs;
  }
  const float ch = std::max(settings.cellHeight, 0.02f);
  settings.cellHeight = ch;
  out.cellSize = cs;
  out.cellHeight = ch;
  cfg.cs = cs;
  cfg.ch = ch;
  cfg.width = width;
  cfg.height = height;
  cfg.walkableSlopeAngle = settings.agentSlope;
  // Sizes in metres become whole cells, rounded against the agent so that the mesh never promises
  // more than it can do: at 0.2 m, a climb of 0.5 m becomes 2 steps and a radius of 0.5 m becomes
  // 3 cells. Recast requires a height of at least 3.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(settings.agentHeight / ch)));
  cfg.walkableClimb = std::max(0, static_cast<int>(std::floor(settings.agentClimb / ch)));
  cfg.walkableRadius = std::max(0, static_cast<int>(std::ceil(settings.agentRadius / cs)));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas in square metres become cell counts: at 0.25 m cells, 1 square metre is 16 cells, and
  // the merge size of 20 is 320.
  cfg.minRegionArea = static_cast<int>(settings.minRegionArea / (cs * cs));
  cfg.mergeRegionArea = static_cast<int>(20.0f / (cs * cs));
  // Detour's polygons have a fixed number of corners, and it rejects mesh data built with more.
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Heights inside polygons: sampled this far apart (0: edges only) and kept this close.
  cfg.detailSampleDist = settings.detailSampleDistance < 0.9f * cs ? 0.0f : settings.detailSampleDistance;
  cfg.detailSampleMaxError = std::max(settings.detailMaxError, 0.01f);

  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for the height field";
    return;
  }
  // Zero is Recast's unwalkable area, and the marking call only sets triangles within the slope
  // limit. The others are rasterised as well, since walls and undersides must still block the
  // space they fill.
  std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), vertexCount,
                          geometry.triangles.data(), triangleCount, areas.data());
  if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), vertexCount, geometry.triangles.data(), areas.data(),
                            triangleCount, *solid, cfg.walkableClimb)) {
    error = "the triangles could not be rasterised";
    return;
  }
  // The filters must run before the compact field is built, which keeps only walkable spans. Low
  // obstacles go first, making small steps walkable again; the next two then remove ledges and
  // places too low to stand in.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
    error = "the compact height field could not be built";
    return;
  }
  // The compact field holds its own copy of what is needed, so the large height field is freed
  // before the later stages allocate.
  solid.reset();
  // Erosion comes first so that the regions already keep the agent's radius from walls and edges,
  // and the region split reads the distance field. The border of 0 suits a mesh made of one tile.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact) || !rcBuildDistanceField(&ctx, *compact) ||
      !rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "the walkable regions could not be built";
    return;
  }
  RcPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    error = "the region outlines could not be built";
    return;
  }
  RcPtr<rcPolyMesh> mesh(rcAllocPolyMesh());
  if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) {
    error = "the polygon mesh could not be built";
    return;
  }
  RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    error = "the height detail could not be built";
    return;
  }
  if (mesh->npolys == 0) {
    error = "nothing walkable is left for agents of radius " + std::to_string(settings.agentRadius) + " m, height " +
            std::to_string(settings.agentHeight) + " m and slope " + std::to_string(settings.agentSlope) + " degrees";
    return;
  }
  // Detour indexes a tile's vertices with 16 bits. Testing here gives a message that says what to
  // change, ahead of the general refusal below.
  if (mesh->nverts >= 0xffff) {
    error = "the mesh has too many vertices for one tile; use a coarser cell size";
    return;
  }
  // Detour refuses to place agents on polygons without flags.
  for (int i = 0; i < mesh->npolys; ++i) mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = mesh->verts;
  params.vertCount = mesh->nverts;
  params.polys = mesh->polys;
  params.polyAreas = mesh->areas;
  params.polyFlags = mesh->flags;
  params.polyCount = mesh->npolys;
  params.nvp = mesh->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // Detour takes these three in metres, not cells, so they are the settings as asked and not the
  // rounded values in `cfg`.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.agentClimb;
  rcVcopy(params.bmin, mesh->bmin);
  rcVcopy(params.bmax, mesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    error = "Detour refused the mesh data";
    return;
  }
  // The buffer comes from Detour's allocator, so it is copied into the vector and released with
  // dtFree.
  out.tileData.assign(data, data + dataSize);
  dtFree(data);
  out.polygons = mesh->npolys;
}

// The caller owns the returned mesh and must release it with dtFreeNavMesh. On failure the result
// is null and `error` says why. `tileData` is left untouched and can be loaded again.
dtNavMesh* LoadTile(const std::vector<unsigned char>& tileData, std::string& error) {
  // Detour keeps (and frees) the data it is given, so it gets a copy of its own.
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tileData.size()), DT_ALLOC_PERM));
  if (!data) {
    error = "out of memory for the mesh data";
    return nullptr;
  }
  std::memcpy(data, tileData.data(), tileData.size());
  dtNavMesh* navMesh = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands the buffer to the mesh only once the tile has been added. When init
  // fails it still belongs to this function, so both are freed here; dtFreeNavMesh accepts null.
  if (!navMesh || dtStatusFailed(navMesh->init(data, static_cast<int>(tileData.size()), DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(navMesh);
    error = "Detour could not load the mesh data";
    return nullptr;
  }
  return navMesh;
}

}  // namespace rt::nav
