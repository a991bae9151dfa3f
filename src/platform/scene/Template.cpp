/*
 * Makes templates loadable by name and copies their prototypes into the active scene. A load by
 * name passes through the asset cache to the loader registered here during static initialisation,
 * which checks the template before building it in the running engine's store. Instantiate then
 * needs only the root that the loaded asset refers to.
 */
#include "platform/scene/Template.h"

#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/internal/ScenePlan.h"

namespace rt {

namespace {

// Templates named outside a scene file (LoadTemplate, AssetCache::Load): checked completely,
// then built into the current engine's store.
std::shared_ptr<const void> LoadTemplateAsset(std::string_view name, std::string& whyNot) {
  Engine* engine = Engine::TryCurrent();
  if (!engine) {
    whyNot = "templates are built into an engine's template store, and no engine is running";
    return nullptr;
  }
  scene::LoadContext ctx;
  ctx.engine = engine;
  std::shared_ptr<scene::TemplateEntry> entry = scene::UseTemplate(ctx, std::string(name));
  if (!entry) {
    whyNot = Quote(name) + " is not a template name";
    return nullptr;
  }
  if (!entry->ok) {
    // The first recorded error is preferred because it carries its place in the file; the entry's
    // own reason serves when none was recorded.
    whyNot = ctx.errors.empty() ? entry->whyNot : ctx.errors.front().Line();
    return nullptr;
  }
  // Building must happen inside a creation batch. Every refusal returns before this point, so no
  // early exit leaves a batch open.
  engine->BeginCreation();
  std::shared_ptr<const Template> made = scene::BuildTemplate(ctx, *entry, *engine);
  engine->EndCreation();
  return made;
}

[[maybe_unused]] const bool kRegistered = [] {
  AssetRegistry::Register(Template::kAssetKind, &LoadTemplateAsset);
  return true;
}();

}  // namespace

GameObject* Instantiate(const Asset<Template>& source, Vec3 position, Quat rotation, Transform* parent) {
  GameObject* prototype = source ? source->Root() : nullptr;
  if (!prototype) {
    LogError("Instantiate: the template " + (source.name.empty() ? std::string("asset is empty") : Quote(source.name) + " is gone"));
    return nullptr;
  }
  return Engine::Current().Instantiate(*prototype, position, rotation, parent);
}

Asset<Template> LoadTemplate(std::string_view name, std::string* whyNot) {
  std::string why;
  Asset<Template> asset = AssetCache::Of(Engine::Current()).Load<Template>(name, &why);
  if (!asset) {
    LogError(why);
    if (whyNot) *whyNot = why;
  }
  return asset;
}

}  // namespace rt
