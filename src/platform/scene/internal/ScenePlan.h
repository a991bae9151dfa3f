#pragma once
// The checked form of a scene or template file, between reading and building.
//
// Checking walks a file's JSON once for its structure (objects, ids, component types,
// placed templates) and once for its values (fields, references, overrides), recording every
// problem as a SceneError and creating nothing. Building walks the same JSON again, now
// writing into objects it creates; it runs only for a file without errors, so it never
// meets one. Both walks go through FieldValues, so what is accepted is exactly what is built.
//
// A LoadContext spans one load: the scene file and every template file it reaches. Templates
// already in the engine's template store are used as they are; the others are checked here
// and created only when the whole load is accepted.

#include "platform/core/Engine.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"

#include "platform/datafile/JsonFile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rt::scene {

using json::Json;  // keeps keys in file order, so errors come in file order

struct TemplateEntry;

struct ComponentPlan {
  const TypeInfo* type = nullptr;  // null when the type is unknown (the file is refused)
  const Json* source = nullptr;    // the component's JSON; null for copies of a template
  std::string pointer;             // its JSON pointer, for messages
};

struct NodePlan {
  std::string name;
  int parent = -1;
  std::vector<int> children;                // in order: a placement's copied children first
  std::vector<ComponentPlan> components;    // without the Transform
  const Json* source = nullptr;             // the object's JSON; null for copies of a template
  std::string pointer;
  std::shared_ptr<TemplateEntry> placed;    // set on the root of a template placement
  int copiedChildren = 0;                   // children that come from the placed template
};

// One checked file. Node indices are in document order, depth first; a placement's copied
// nodes follow it directly, before its own children.
struct FilePlan {
  std::string file;  // as named in messages
  bool isTemplate = false;
  std::shared_ptr<const Json> document;
  std::string sceneName;
  std::vector<NodePlan> nodes;
  std::vector<int> roots;
  std::map<std::string, int, std::less<>> ids;
  // (parent node or -1 for the top level, name) -> (first such child, how many): path lookups.
  std::map<std::pair<int, std::string>, std::pair<int, int>> named;
  std::optional<float> fixedDeltaTime, timeScale;  // scene settings (s; factor)
};

// A template reached during a load: either already in the engine's store, or checked here.
struct TemplateEntry {
  std::string name;
  std::string file;
  std::shared_ptr<const Template> existing;  // in the store before this load
  std::shared_ptr<FilePlan> plan;            // checked in this load (when not existing)
  bool checking = false;                     // its file is being checked (cycle detection)
  bool ok = false;
  std::string whyNot;                        // when not ok: what is wrong with it
  std::shared_ptr<const Template> built;     // created by this load's build
};

struct LoadContext {
  Engine* engine = nullptr;  // whose template store and asset cache are consulted; may be null
  std::filesystem::path templatesFolder = AssetFolders::Templates();
  std::vector<SceneError> errors;
  std::map<std::string, std::shared_ptr<TemplateEntry>, std::less<>> templates;
  // Assets of other kinds loaded during this load, by (kind, name); null data: refused.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const void>> assets;
  std::vector<std::string> placing;  // templates being expanded, outermost first

  void Error(const FilePlan& plan, const std::string& pointer, std::string message) {
    errors.push_back(SceneError{plan.file, pointer.empty() ? "/" : pointer, std::move(message), 0, 0});
  }
  // The file of template `name`.
  std::filesystem::path TemplateFile(std::string_view name) const {
    return templatesFolder / (std::string(name) + ".json");
  }
};

// Message helpers shared with the other data-file readers (JsonFile.h, Quote.h).
using json::Describe;
using json::PointerToken;
using json::Suggest;
using json::SuggestInline;
using rt::Quote;

// Checking (SceneCheck.cpp).
// Reads a whole file; false with `why` ("no file") when it cannot.
bool ReadFileText(const std::filesystem::path& file, std::string& text, std::string& why);
// Parses `text`; on a syntax error records it (with line and column) and returns null.
std::shared_ptr<const Json> ParseDocument(LoadContext& ctx, const std::string& file, const std::string& text);
// Reads the structure of a scene or template document into `plan` (nodes, ids, types,
// placed templates). `plan.document` must be set.
void CheckStructure(LoadContext& ctx, FilePlan& plan);
// Checks the values of nodes [first, last) of `plan` (own nodes only; copies are skipped).
void CheckValues(LoadContext& ctx, const FilePlan& plan, size_t first, size_t last);
// The template `name`, checked on first use in this load; null when its name is unusable.
std::shared_ptr<TemplateEntry> UseTemplate(LoadContext& ctx, const std::string& name);

// Sorts the errors of a load: by file (in the order problems were first found in each),
// then by where they are in the file.
void OrderErrors(LoadContext& ctx, const FilePlan& main);

// Object searches shared by checking and building: the node a reference or an override
// path names, or -1 with `why` saying what went wrong.
int FindNode(const FilePlan& plan, std::string_view refText, std::string& why);
int FindDescendant(const FilePlan& plan, int from, std::string_view path, std::string& why);

// Values (FieldValues.cpp): checks a value against its field's type and, when given an
// address, writes it there. While building, `objects` maps node indices to created objects;
// while checking it is null and every address is null.
class FieldValues {
 public:
  FieldValues(LoadContext& ctx, const FilePlan& plan, const std::vector<GameObject*>* objects = nullptr)
      : ctx_(ctx), plan_(plan), objects_(objects) {}
  bool Apply(const Json& value, const FieldType& type, void* address, const std::string& pointer, int depth = 0);
  // A component's "fields": every key must name a field of `type` (or of its bases).
  void ApplyFields(const Json& fields, const TypeInfo& type, Component* target, const std::string& pointer);
  // A placement's "overrides" on the copy whose root is node `placement`.
  void ApplyOverrides(const Json& overrides, int placement, const std::string& pointer);

 private:
  bool Fail(const std::string& pointer, const FieldType& type, const Json& value, const std::string& detail = {});
  bool Reference(const Json& value, const FieldType& type, void* address, const std::string& pointer);
  bool AssetValue(const Json& value, const FieldType& type, void* address, const std::string& pointer);
  GameObject* ObjectOf(int node) const;
  LoadContext& ctx_;
  const FilePlan& plan_;
  const std::vector<GameObject*>* objects_;
};

// The first component of node `node` that is a `type` (the Transform counts for Transform
// and Component): -1 for the Transform, its index among the node's components, or -2.
int FindComponent(const NodePlan& node, const TypeInfo& type);

// What a type expects, for messages ("float", "Vec3 [x, y, z]", "Mood (Calm, Alert or Panic)").
std::string Expected(const FieldType& type);

// Building (SceneBuild.cpp): creates the objects of a checked file. A scene's top-level
// objects go to the active scene, a template's root to the template store. Fields and
// references are written after every object exists. Call inside a creation batch.
std::vector<GameObject*> BuildFile(LoadContext& ctx, const FilePlan& plan, Engine& engine);
// The template's prototype, creating it in the store on first use.
std::shared_ptr<const Template> BuildTemplate(LoadContext& ctx, TemplateEntry& entry, Engine& engine);

}  // namespace rt::scene
