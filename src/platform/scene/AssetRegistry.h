#pragma once
// Assets: shared, immutable data named in scene files by `rt::Asset<T>` fields: templates,
// audio clips, sprites, animator controllers.
//
// AssetRegistry is the process-wide table of asset kinds. The layer that defines a kind
// registers, once, a loader that turns an asset name into its data (or refuses it, saying
// why). AssetCache is one engine's store of what has been loaded: every field naming the
// same asset shares one copy for the engine's life.
//
// Scene checking calls loaders before anything of the scene exists and drops what they
// returned when the scene is refused, so a loader must not change the engine's scenes. The
// one exception is "Template", whose loader builds the prototype in the template store: the
// scene loader checks template files itself and builds them only for an accepted scene.
// Main thread only.

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// Turns an asset name into its data; null, with `whyNot` set, when there is no such asset
// ("no file assets/clips/Boom.mp3").
using AssetLoader = std::function<std::shared_ptr<const void>(std::string_view name, std::string& whyNot)>;

class AssetRegistry {
 public:
  // Registers (or replaces) the loader of `kind`.
  static void Register(std::string_view kind, AssetLoader loader);
  static const AssetLoader* Find(std::string_view kind);
  static std::vector<std::string> Kinds();
};

class AssetCache : public System {
 public:
  static AssetCache& Of(Engine& engine) { return engine.Get<AssetCache>(); }

  // The cached asset, or loads it through its kind's loader and keeps it. Null, with `whyNot`
  // set, when the kind has no loader or the loader refuses the name (nothing is kept then).
  std::shared_ptr<const void> Load(std::string_view kind, std::string_view name, std::string* whyNot = nullptr);
  template <class T>
  Asset<T> Load(std::string_view name, std::string* whyNot = nullptr) {
    Asset<T> asset;
    asset.data = std::static_pointer_cast<const T>(Load(T::kAssetKind, name, whyNot));
    if (asset.data) asset.name = name;
    return asset;
  }
  // The cached asset without loading; null when it is not cached.
  std::shared_ptr<const void> Find(std::string_view kind, std::string_view name) const;
  void Store(std::string_view kind, std::string_view name, std::shared_ptr<const void> data);
  void Forget(std::string_view kind, std::string_view name);
  size_t Count() const { return assets_.size(); }

 private:
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>> assets_;
};

}  // namespace rt
