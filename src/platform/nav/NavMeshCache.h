#pragma once
// Baked navigation meshes kept by the content that made them, so that starting a level again
// (a restart, the next run of the program) does not bake again. The key is a hash of
// everything the bake reads: the walkable triangles of the scene (terrains and static
// colliders, in world space) and the bake settings. A kept bake holds Detour's tile data,
// the polygon count, the cell sizes it was baked with and the lines the bake logged, which
// are logged again when it is reused, so a run writes the same log whether or not its mesh
// came from the cache.
//
// Bakes live in memory (the most recent kMemoryEntries) and, when the cache has a folder, in
// one file per key there ("<key as 16 hex digits>.navmesh"). A file that is unreadable, of
// another format or damaged is reported in one warning line naming it and baked again (the
// new bake replaces it). Files are written to a temporary name first and renamed into place,
// so programs sharing the folder never read half a file. One cache may serve several
// engines, on any threads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

// One bake as the navigation system keeps it.
struct NavMeshBake {
  struct Line {
    bool warning = false;  // a warning; otherwise a "nav" event
    std::string text;
  };
  std::vector<unsigned char> tileData;  // Detour's tile data; empty when the bake found nothing walkable
  int polygons = 0;
  float cellSize = 0;    // m, as baked (a grid too fine is coarsened)
  float cellHeight = 0;  // m, as baked
  std::vector<Line> lines;  // what the bake logged, in order
  std::string error;        // why nothing walkable came out, when tileData is empty
};

class NavMeshCache {
 public:
  static constexpr size_t kMemoryEntries = 16;

  // `folder` empty: memory only. The folder is made when the first bake is stored.
  explicit NavMeshCache(std::filesystem::path folder = {});

  // The bake kept under `key`, or null.
  std::shared_ptr<const NavMeshBake> Find(uint64_t key);
  // Keeps `bake` under `key` (in memory, and in the folder when there is one; a failure to
  // write is one warning line, and the bake is still kept in memory).
  void Store(uint64_t key, std::shared_ptr<const NavMeshBake> bake);

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path FileOf(uint64_t key) const;

  // The folder a program uses when it is not told: $XDG_CACHE_HOME/wildrun/navmesh when
  // that is an absolute path, else ~/.cache/wildrun/navmesh; empty when neither is known.
  static std::filesystem::path DefaultFolder();

 private:
  std::shared_ptr<const NavMeshBake> ReadFile(uint64_t key) const;
  void WriteFile(uint64_t key, const NavMeshBake& bake) const;
  void Remember(uint64_t key, std::shared_ptr<const NavMeshBake> bake);

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<uint64_t, std::shared_ptr<const NavMeshBake>> memory_;
  std::vector<uint64_t> order_;  // keys in memory, oldest first
};

}  // namespace rt
