#pragma once
// Materials: how a renderer colours what it draws.
//
// A material file (assets/materials/NAME.json, `{"color": [r, g, b, a]}`) is a MaterialAsset:
// shared, immutable, named in scene files. At run time each engine keeps one mutable Material
// per asset name (MaterialLibrary): every renderer that names the asset draws with that one
// shared material, so changing its colour changes every object drawn with it. A renderer may
// instead ask for its own copy (Renderer::material()), which it then draws with alone.
// A colour whose alpha is below 1 blends with what is behind it. Main thread only.

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace rt {

struct MaterialAsset {
  static constexpr std::string_view kAssetKind = "Material";
  std::string name;
  Color color{1, 1, 1, 1};  // straight alpha; below 1 blends
};

// The material file of `name` (assets/materials/NAME.json); throws FileError-worded
// std::runtime_error when it is missing or malformed.
std::shared_ptr<const MaterialAsset> LoadMaterialAsset(std::string_view name);
// The folder material files are looked up in.
std::string MaterialFolder();

class Material {
 public:
  std::string name;
  Color color{1, 1, 1, 1};
  bool Blends() const { return color.a < 1; }
};

// The engine's shared materials, one per asset name, made from the asset on first use.
class MaterialLibrary : public System {
 public:
  static MaterialLibrary& Of(Engine& engine) { return engine.Get<MaterialLibrary>(); }
  // The shared material of `asset`; null for an empty asset.
  Material* Shared(const Asset<MaterialAsset>& asset);
  size_t Count() const { return shared_.size(); }

 private:
  std::map<std::string, std::unique_ptr<Material>, std::less<>> shared_;
};

}  // namespace rt
