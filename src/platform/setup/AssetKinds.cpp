// Scene files name audio clips and sprites by name; these loaders find them.

#include "platform/audio/AudioClip.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/ui/Sprite.h"

#include <exception>

namespace rt {
namespace {

template <class Load>
AssetLoader Loader(Load load) {
  return [load](std::string_view name, std::string& whyNot) -> std::shared_ptr<const void> {
    try {
      return load(name);
    } catch (const std::exception& e) {
      whyNot = e.what();
      return nullptr;
    }
  };
}

[[maybe_unused]] const bool registered = [] {
  AssetRegistry::Register(AudioClip::kAssetKind, Loader([](std::string_view n) { return LoadAudioClipByName(n); }));
  AssetRegistry::Register(Sprite::kAssetKind, Loader([](std::string_view n) { return LoadSprite(n); }));
  return true;
}();

}  // namespace
}  // namespace rt
