#pragma once
// Sprites: named pictures that images show. A sprite is shared, immutable data; it is
// known by its name and may have a picture file under assets/sprites/. Headless runs never
// read the pixels, so a sprite without a file is valid (it draws as a plain rectangle).
//
// LoadSprite(name) gives the one shared sprite of that name, looking for its file the first
// time; FindSprite(name) only returns one already loaded. The sprite folder is
// <assets>/sprites, where <assets> is $WR_ASSETS_DIR or the build's assets folder.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>

namespace rt {

struct Sprite {
  static constexpr std::string_view kAssetKind = "Sprite";
  std::string name;
  std::string file;  // absolute path of its picture, empty when it has none
  int width = 0;     // picture size (px) when the file is a PNG, else 0
  int height = 0;
};

std::shared_ptr<const Sprite> LoadSprite(std::string_view name);
std::shared_ptr<const Sprite> FindSprite(std::string_view name);
// The folder sprite files are looked up in.
std::string SpriteFolder();

}  // namespace rt
