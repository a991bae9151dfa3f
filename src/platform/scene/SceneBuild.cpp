// Building checked files: objects first (own ones created, placed templates copied), then
// every field and override, then the active flags. The caller holds a creation batch open,
// so nothing is awoken before the whole file exists.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/internal/ScenePlan.h"

namespace rt::scene {

namespace {

// Does no testing of its own: the structure check has already required three finite numbers for
// the keys read through it.
Vec3 ReadVec3(const Json& v) { return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()); }

// Makes the objects of one plan. The steps must run as CreateObjects, WriteValues, SetActiveFlags:
// references need their objects to exist first, and objects runs parallel to plan_.nodes, with
// null where an object could not be made.
class Builder {
 public:
  Builder(LoadContext& ctx, const FilePlan& plan, Engine& engine) : ctx_(ctx), plan_(plan), engine_(engine) {}

  std::vector<GameObject*> objects;

  void CreateObjects() {
    objects.assign(plan_.nodes.size(), nullptr);
    for (size_t i = 0; i < plan_.nodes.size(); ++i) {
      const NodePlan& node = plan_.nodes[i];
      if (!node.source) continue;  // part of a copy, made with its placement
      // A parent stands before its children in plan_.nodes, so its slot is already filled when a
      // child comes up.
      GameObject* parent = node.parent >= 0 ? objects[static_cast<size_t>(node.parent)] : nullptr;
      if (node.parent >= 0 && !parent) continue;  // under a copy that went missing
      Transform* under = parent ? &parent->transform() : nullptr;
      GameObject* object = nullptr;
      if (node.placed) {
        object = Place(node, under);
        if (!object) continue;
        // Fills the slots of the copied nodes, which the loop skips. Doing it now also keeps the
        // copy's child list free of the placement's own children, which are created later in the
        // loop.
        Map(static_cast<int>(i), *object);
      } else {
        if (under) object = engine_.CreateObject(node.name, under);
        else if (plan_.isTemplate) object = engine_.CreateObject(node.name, engine_.TemplateScene());
        else object = engine_.CreateObject(node.name);
        // Added in plan order, which WriteValues relies on to pair them up again by index.
        for (const ComponentPlan& c : node.components) object->AddComponent(*c.type);
        objects[i] = object;
      }
      Describe(node, *object);
    }
  }

  void WriteValues() {
    FieldValues values(ctx_, plan_, &objects);
    for (size_t i = 0; i < plan_.nodes.size(); ++i) {
      const NodePlan& node = plan_.nodes[i];
      GameObject* object = objects[i];
      if (!node.source || !object) continue;
      if (node.placed) {
        if (auto overrides = node.source->find("overrides"); overrides != node.source->end()) {
          values.ApplyOverrides(*overrides, static_cast<int>(i), node.pointer + "/overrides");
        }
        continue;
      }
      for (size_t k = 0; k < node.components.size(); ++k) {
        // Components()[0] is the Transform, which the plan leaves out, so planned component 0 is
        // found at 1 and component 2 at 3.
        Component& component = *object->Components()[k + 1];
        const Json& source = *node.components[k].source;
        if (auto enabled = source.find("enabled"); enabled != source.end() && !enabled->get<bool>()) {
          if (auto* b = dynamic_cast<Behaviour*>(&component)) b->SetEnabled(false);
        }
        if (auto fields = source.find("fields"); fields != source.end()) {
          values.ApplyFields(*fields, *node.components[k].type, &component, node.components[k].pointer + "/fields");
        }
      }
    }
  }

  // Last, so that building never runs with part of the file deactivated.
  void SetActiveFlags() {
    for (size_t i = 0; i < plan_.nodes.size(); ++i) {
      const NodePlan& node = plan_.nodes[i];
      if (!node.source || !objects[i]) continue;
      if (auto active = node.source->find("active"); active != node.source->end()) objects[i]->SetActive(active->get<bool>());
    }
  }

 private:
  // Returns the new copy, or null after logging if the template has no root any more;
  // CreateObjects then passes over the placement and the nodes under it.
  GameObject* Place(const NodePlan& node, Transform* under) {
    std::shared_ptr<const Template> source = BuildTemplate(ctx_, *node.placed, engine_);
    GameObject* prototype = source ? source->Root() : nullptr;
    if (!prototype) {
      LogError("scene " + plan_.file + ": the template " + node.placed->name + " of " + node.pointer +
               " is no longer in the template store");
      return nullptr;
    }
    GameObject* copy = engine_.Instantiate(*prototype, under);
    // The copy keeps the prototype's own placement unless the placement gives one.
    const Transform& from = prototype->transform();
    copy->transform().SetLocalPosition(from.LocalPosition());
    copy->transform().SetLocalRotation(from.LocalRotation());
    copy->transform().SetLocalScale(from.LocalScale());
    return copy;
  }

  // Maps the nodes of a copy onto the copied objects, child by child.
  void Map(int index, GameObject& object) {
    objects[static_cast<size_t>(index)] = &object;
    const NodePlan& node = plan_.nodes[static_cast<size_t>(index)];
    const auto& children = object.transform().Children();
    // copiedChildren leaves out the placement's own children, which have objects of their own. The
    // second bound covers a copy with fewer children than the plan: the extra nodes keep null and
    // later steps pass over them.
    for (int k = 0; k < node.copiedChildren && static_cast<size_t>(k) < children.size(); ++k) {
      Map(node.children[static_cast<size_t>(k)], children[static_cast<size_t>(k)]->gameObject());
    }
  }

  // Keys missing from the file leave the object as it is, so a placed copy keeps its tag, layer
  // and transform. The name is set regardless, from the plan. Runs after Place, whose transform
  // values it may replace.
  void Describe(const NodePlan& node, GameObject& object) {
    const Json& s = *node.source;
    object.name = node.name;
    if (auto it = s.find("tag"); it != s.end()) object.tag = it->get<std::string>();
    if (auto it = s.find("layer"); it != s.end()) object.layer = it->get<int>();
    Transform& t = object.transform();
    if (auto it = s.find("position"); it != s.end()) t.SetLocalPosition(ReadVec3(*it));
    if (auto it = s.find("rotation"); it != s.end()) t.SetLocalRotation(Euler(ReadVec3(*it)));
    if (auto it = s.find("scale"); it != s.end()) t.SetLocalScale(ReadVec3(*it));
  }

  LoadContext& ctx_;
  const FilePlan& plan_;
  Engine& engine_;
};

}  // namespace

std::vector<GameObject*> BuildFile(LoadContext& ctx, const FilePlan& plan, Engine& engine) {
  Builder builder(ctx, plan, engine);
  builder.CreateObjects();
  builder.WriteValues();
  builder.SetActiveFlags();
  return std::move(builder.objects);
}

// Tries the live template first, then the one this load has built, and only then builds from the
// plan. Null means there is nothing to build from: the check failed, or the live template lost its
// root and no file was read for it.
std::shared_ptr<const Template> BuildTemplate(LoadContext& ctx, TemplateEntry& entry, Engine& engine) {
  if (entry.existing && entry.existing->Root()) return entry.existing;
  if (entry.built) return entry.built;
  if (!entry.plan || !entry.ok) return nullptr;
  auto made = std::make_shared<Template>();
  made->name = entry.name;
  // Known before its fields are written, so a template may name itself or a template that
  // names it back.
  entry.built = made;
  AssetCache::Of(engine).Store(Template::kAssetKind, entry.name, made);
  Builder builder(ctx, *entry.plan, engine);
  builder.CreateObjects();
  // The structure check gives a template's root object index 0, ahead of its children.
  if (!builder.objects.empty()) made->root = builder.objects.front();
  builder.WriteValues();
  builder.SetActiveFlags();
  return made;
}

}  // namespace rt::scene
