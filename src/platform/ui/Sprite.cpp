/*
 * Keeps one shared sprite per name in a process-wide map and finds its picture file on the first
 * load. LoadSprite asks FindSprite first; only on a miss does it probe the folder, read the
 * picture size and store the result. The map holds strong references and nothing here removes
 * them, so a loaded sprite stays until exit.
 */
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace rt {

namespace {

// The transparent comparator lets FindSprite look up a string_view without building a string.
std::map<std::string, std::shared_ptr<const Sprite>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> cache;
  return cache;
}

// Width and height from a PNG's header chunk; false when the file is not a PNG.
bool ReadPngSize(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (int i = 0; i < 8; ++i) {
    if (header[i] != kSignature[i]) return false;
  }
  auto be32 = [&](int at) {
    return int((uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]));
  };
  width = be32(16);
  height = be32(20);
  return true;
}

}  // namespace

std::string SpriteFolder() {
  const char* env = std::getenv("WR_ASSETS_DIR");
  // A variable that is set but empty counts as unset.
  std::string root = env && *env ? env : WR_ASSETS_DIR;
  return root + "/sprites";
}

std::shared_ptr<const Sprite> FindSprite(std::string_view name) {
  auto& cache = Cache();
  auto it = cache.find(name);
  return it == cache.end() ? nullptr : it->second;
}

std::shared_ptr<const Sprite> LoadSprite(std::string_view name) {
  if (auto found = FindSprite(name)) return found;
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::string(name);
  // The name as given (it may carry its extension), then the usual picture extensions.
  namespace fs = std::filesystem;
  const fs::path folder = SpriteFolder();
  for (const char* extension : {"", ".png", ".jpg"}) {
    fs::path candidate = folder / (sprite->name + extension);
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) {
      sprite->file = candidate.string();
      // A failed read leaves both sizes at 0, as for a JPEG.
      ReadPngSize(sprite->file, sprite->width, sprite->height);
      break;
    }
  }
  // Stored even without a file, so later loads do not search the disk again.
  Cache().emplace(sprite->name, sprite);
  return sprite;
}

}  // namespace rt
