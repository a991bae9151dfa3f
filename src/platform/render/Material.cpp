/*
 * Reads materials from JSON files and hands out one shared Material per asset name. A loader
 * registered during static initialisation lets the asset registry call LoadMaterialAsset by name.
 * That function reports each problem by throwing, and the registered wrapper turns the exception
 * into a null result and a message. MaterialLibrary then builds its Material objects from the
 * loaded assets.
 */
#include "platform/render/Material.h"

#include "platform/datafile/FileError.h"
#include "platform/datafile/JsonFile.h"
#include "platform/datafile/Quote.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFile.h"

#include <stdexcept>

namespace rt {

using json::Describe;
using json::Json;
using json::Parse;
using json::PointerToken;
using json::ReadFile;

std::string MaterialFolder() { return (AssetFolders::Root() / "materials").string(); }

std::shared_ptr<const MaterialAsset> LoadMaterialAsset(std::string_view name) {
  const std::filesystem::path file = std::filesystem::path(MaterialFolder()) / (std::string(name) + ".json");
  std::string text;
  FileError error;
  if (!ReadFile(file, "a material file", text, error)) throw std::runtime_error(error.Line());
  Json doc;
  if (!Parse(text, file.string(), doc, error)) throw std::runtime_error(error.Line());
  // Always throws, so the code after each check may rely on it having passed; the size check, for
  // one, keeps c[i] within its four elements.
  auto refuse = [&](const std::string& where, const std::string& message) {
    FileError e;
    e.file = file.string();
    e.where = where;
    e.message = message;
    throw std::runtime_error(e.Line());
  };
  if (!doc.is_object()) refuse("/", "expected an object, found " + Describe(doc));
  auto asset = std::make_shared<MaterialAsset>();
  asset->name = std::string(name);
  for (const auto& [key, value] : doc.items()) {
    if (key != "color") refuse(PointerToken(key), "expected the field \"color\", found an unknown field");
    const bool rgba = value.is_array() && (value.size() == 3 || value.size() == 4);
    if (!rgba) refuse("/color", "expected [r, g, b] or [r, g, b, a] of numbers 0..1, found " + Describe(value));
    // Alpha stays 1 when only three numbers are given: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) refuse("/color/" + std::to_string(i), "expected a number 0..1, found " + Describe(value[i]));
      const double v = value[i].get<double>();
      // Written as a negation so that NaN, which fails both comparisons, is refused too.
      if (!(v >= 0 && v <= 1)) refuse("/color/" + std::to_string(i), "expected a number 0..1, found " + Describe(value[i]));
      c[i] = static_cast<float>(v);
    }
    asset->color = {c[0], c[1], c[2], c[3]};
  }
  return asset;
}

// The library owns the Material and callers get a plain pointer to it. The name alone is the key:
// the colour is copied on the first call, and later calls with that name return the same object
// whatever their data holds.
Material* MaterialLibrary::Shared(const Asset<MaterialAsset>& asset) {
  if (!asset.data) return nullptr;
  auto found = shared_.find(asset.name);
  if (found != shared_.end()) return found->second.get();
  auto made = std::make_unique<Material>();
  made->name = asset.name;
  made->color = asset.data->color;
  Material* raw = made.get();
  shared_.emplace(asset.name, std::move(made));
  return raw;
}

namespace {
[[maybe_unused]] const bool kRegistered = [] {
  AssetRegistry::Register(MaterialAsset::kAssetKind, [](std::string_view name, std::string& whyNot) -> std::shared_ptr<const void> {
    try {
      return LoadMaterialAsset(name);
    } catch (const std::exception& e) {
      whyNot = e.what();
      return nullptr;
    }
  });
  return true;
}();
}  // namespace

}  // namespace rt
