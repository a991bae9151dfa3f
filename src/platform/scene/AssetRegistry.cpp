/*
 * Keeps a process-wide table of loaders by asset kind and, per AssetCache, a map of loaded data by
 * kind and name. Load looks in the cache first, then asks the kind's loader, and stores only a
 * non-null result, so a failed name is tried again next time.
 */
#include "platform/scene/AssetRegistry.h"

#include "platform/datafile/Quote.h"

namespace rt {

namespace {
// A function-local static is built on first use, so loaders can be registered even during static
// initialisation.
std::map<std::string, AssetLoader, std::less<>>& Loaders() {
  static std::map<std::string, AssetLoader, std::less<>> loaders;
  return loaders;
}
}  // namespace

void AssetRegistry::Register(std::string_view kind, AssetLoader loader) {
  Loaders()[std::string(kind)] = std::move(loader);
}

const AssetLoader* AssetRegistry::Find(std::string_view kind) {
  auto& loaders = Loaders();
  auto it = loaders.find(kind);
  // The pointer leads into the map's node, so registering other kinds does not invalidate it.
  return it == loaders.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetRegistry::Kinds() {
  std::vector<std::string> kinds;
  for (const auto& [kind, loader] : Loaders()) kinds.push_back(kind);
  return kinds;
}

std::shared_ptr<const void> AssetCache::Load(std::string_view kind, std::string_view name, std::string* whyNot) {
  if (auto found = Find(kind, name)) return found;
  std::string why;
  std::shared_ptr<const void> data;
  if (const AssetLoader* loader = AssetRegistry::Find(kind)) {
    data = (*loader)(name, why);
    // Supplies a reason when the loader gave none.
    if (!data && why.empty()) why = "no " + std::string(kind) + " named " + Quote(name);
  } else {
    why = "no loader for assets of kind " + std::string(kind) + " is registered";
  }
  // The Template loader stores what it builds itself; storing again is harmless.
  if (data) Store(kind, name, data);
  else if (whyNot) *whyNot = why;
  return data;
}

std::shared_ptr<const void> AssetCache::Find(std::string_view kind, std::string_view name) const {
  auto it = assets_.find({std::string(kind), std::string(name)});
  return it == assets_.end() ? nullptr : it->second;
}

void AssetCache::Store(std::string_view kind, std::string_view name, std::shared_ptr<const void> data) {
  assets_[{std::string(kind), std::string(name)}] = std::move(data);
}

void AssetCache::Forget(std::string_view kind, std::string_view name) {
  // Fields already holding the asset keep their shared copy; only the next Load runs the loader
  // again.
  assets_.erase({std::string(kind), std::string(name)});
}

}  // namespace rt
