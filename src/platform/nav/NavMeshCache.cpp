/*
 * Keeps baked meshes in a small memory map backed by checksummed files. Find tries memory, then
 * the file, and remembers what the file gave; Store writes the file first and then remembers the
 * bake. mutex_ guards the map and its order list and is not held during file work. Writer and
 * Reader calls must name the same fields in the same order, as the file has no field tags, and
 * values are stored as raw memory, so byte order and type sizes must match too.
 */
#include "platform/nav/NavMeshCache.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <atomic>
#include <unistd.h>

namespace rt {

namespace {

namespace fs = std::filesystem;

// The file: magic, format version, key, polygons, cell sizes, the logged lines, the error,
// the tile data, then a checksum of everything before it.
constexpr char kMagic[8] = {'W', 'R', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raise this whenever the order, size or meaning of a stored field changes: files with another
// number are refused and baked again, while a silent layout change would pass the checksum and be
// read wrongly.
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxText = 1u << 16;       // bytes of one logged line or the error
constexpr uint32_t kMaxLines = 1u << 12;
constexpr uint32_t kMaxTileData = 1u << 30;  // bytes

uint64_t Fnv1a(const unsigned char* bytes, size_t size) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

class Writer {
 public:
  // Copies the value's bytes as they lie in memory, so T must be trivially copyable; for the array
  // kMagic it stores the eight characters without a length.
  template <class T>
  void Put(const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void PutText(const std::string& text) {
    Put(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  std::vector<unsigned char> bytes;
};

// Reads what Writer wrote; every read past the end or over a limit sets `problem`.
class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& value) {
    if (!Have(sizeof(T))) return false;
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool GetText(std::string& text) {
    uint32_t size = 0;
    if (!Get(size)) return false;
    if (size > kMaxText) return Fail("a text of " + std::to_string(size) + " bytes");
    if (!Have(size)) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), size);
    at_ += size;
    return true;
  }
  bool GetBytes(std::vector<unsigned char>& out, uint32_t size) {
    if (!Have(size)) return false;
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return true;
  }
  bool Fail(std::string why) {
    // The first reason is kept: later reads may fail as a consequence and would hide it.
    if (problem.empty()) problem = std::move(why);
    return false;
  }
  size_t At() const { return at_; }
  std::string problem;

 private:
  bool Have(size_t size) {
    // at_ never passes the end, so this subtraction cannot wrap, as adding a huge size to at_
    // could.
    if (bytes_.size() - at_ >= size) return true;
    return Fail("it ends early");
  }
  const std::vector<unsigned char>& bytes_;
  size_t at_ = 0;
};

std::string Hex(uint64_t key) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
  return text;
}

}  // namespace

NavMeshCache::NavMeshCache(fs::path folder) : folder_(std::move(folder)) {}

fs::path NavMeshCache::FileOf(uint64_t key) const { return folder_ / (Hex(key) + ".navmesh"); }

fs::path NavMeshCache::DefaultFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "wildrun" / "navmesh";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "wildrun" / "navmesh";
  return {};
}

std::shared_ptr<const NavMeshBake> NavMeshCache::Find(uint64_t key) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = memory_.find(key); it != memory_.end()) return it->second;
  }
  if (folder_.empty()) return nullptr;
  // Read without the lock, so a slow disk does not hold up other threads. Two threads may load the
  // same key together; the later one takes over the entry and both pointers stay valid.
  std::shared_ptr<const NavMeshBake> bake = ReadFile(key);
  if (bake) {
    std::lock_guard lock(mutex_);
    Remember(key, bake);
  }
  return bake;
}

void NavMeshCache::Store(uint64_t key, std::shared_ptr<const NavMeshBake> bake) {
  if (!bake) return;
  if (!folder_.empty()) WriteFile(key, *bake);
  std::lock_guard lock(mutex_);
  Remember(key, std::move(bake));
}

void NavMeshCache::Remember(uint64_t key, std::shared_ptr<const NavMeshBake> bake) {
  // The caller holds mutex_. A key joins order_ only when it is new, so storing it again keeps its
  // age, and Find does not renew it: the oldest arrival goes first, not the least used. With 16
  // kept, a 17th key drops the first; callers holding that bake keep it alive.
  if (memory_.insert_or_assign(key, std::move(bake)).second) order_.push_back(key);
  while (order_.size() > kMemoryEntries) {
    memory_.erase(order_.front());
    order_.erase(order_.begin());
  }
}

std::shared_ptr<const NavMeshBake> NavMeshCache::ReadFile(uint64_t key) const {
  const fs::path file = FileOf(key);
  std::error_code ec;
  if (!fs::exists(file, ec)) return nullptr;
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto refuse = [&](const std::string& why) -> std::shared_ptr<const NavMeshBake> {
    LogWarning("navigation cache: " + file.string() + ": " + why + "; baking again");
    return nullptr;
  };
  if (!in && !in.eof()) return refuse("it cannot be read");
  if (bytes.size() < sizeof kMagic + sizeof(uint64_t) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return refuse("not a navigation mesh file");
  const size_t body = bytes.size() - sizeof(uint64_t);
  uint64_t checksum = 0;
  std::memcpy(&checksum, bytes.data() + body, sizeof checksum);
  // Checked before the fields are parsed, so damaged lengths are not acted on.
  if (checksum != Fnv1a(bytes.data(), body)) return refuse("its checksum does not match (damaged)");

  Reader r(bytes);
  auto bake = std::make_shared<NavMeshBake>();
  char magic[8];
  uint32_t version = 0, lines = 0, tileSize = 0;
  uint64_t storedKey = 0;
  // The reads below need no check one by one: the first failure stays in problem, which is tested
  // before the bake is returned.
  r.Get(magic);
  if (r.Get(version) && version != kVersion) return refuse("format version " + std::to_string(version) + ", not " + std::to_string(kVersion));
  if (r.Get(storedKey) && storedKey != key) return refuse("it holds key " + Hex(storedKey));
  r.Get(bake->polygons);
  r.Get(bake->cellSize);
  r.Get(bake->cellHeight);
  if (r.Get(lines) && lines > kMaxLines) r.Fail(std::to_string(lines) + " logged lines");
  for (uint32_t i = 0; r.problem.empty() && i < lines; ++i) {
    NavMeshBake::Line line;
    uint8_t warning = 0;
    if (r.Get(warning) && r.GetText(line.text)) {
      line.warning = warning != 0;
      bake->lines.push_back(std::move(line));
    }
  }
  r.GetText(bake->error);
  if (r.Get(tileSize) && tileSize > kMaxTileData) r.Fail("tile data of " + std::to_string(tileSize) + " bytes");
  if (r.problem.empty()) r.GetBytes(bake->tileData, tileSize);
  // The reader spans the checksum too, so a read could run into it; a position exactly at body
  // shows that the fields and the data end together.
  if (r.problem.empty() && r.At() != body) r.Fail("it has bytes after its data");
  // Exactly one of the two must be filled: equal emptiness means both or neither.
  if (r.problem.empty() && bake->tileData.empty() == bake->error.empty())
    r.Fail("it holds neither a mesh nor the reason there is none");
  if (!r.problem.empty()) return refuse(r.problem);
  return bake;
}

void NavMeshCache::WriteFile(uint64_t key, const NavMeshBake& bake) const {
  Writer w;
  // With no lines, no error and 100 bytes of tile data, and 4-byte int and float, the file takes
  // 36 bytes up to the line count, 8 for the two lengths, 100 of data and 8 of checksum: 152.
  w.Put(kMagic);
  w.Put(kVersion);
  w.Put(key);
  w.Put(bake.polygons);
  w.Put(bake.cellSize);
  w.Put(bake.cellHeight);
  w.Put(static_cast<uint32_t>(bake.lines.size()));
  for (const NavMeshBake::Line& line : bake.lines) {
    w.Put(static_cast<uint8_t>(line.warning ? 1 : 0));
    w.PutText(line.text);
  }
  w.PutText(bake.error);
  w.Put(static_cast<uint32_t>(bake.tileData.size()));
  w.bytes.insert(w.bytes.end(), bake.tileData.begin(), bake.tileData.end());
  w.Put(Fnv1a(w.bytes.data(), w.bytes.size()));

  const fs::path file = FileOf(key);
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // A name of this program's own, so two programs storing the same key never share a file.
  static std::atomic<uint64_t> written{0};
  const fs::path temporary = file.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(written++) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      LogWarning("navigation cache: " + file.string() + ": it cannot be written; the mesh is kept in memory only");
      return;
    }
  }
  // The scope above has closed the stream before the name changes. Both names are in one folder,
  // so the rename replaces an older file in one step.
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    LogWarning("navigation cache: " + file.string() + ": it cannot be written; the mesh is kept in memory only");
  }
}

}  // namespace rt
