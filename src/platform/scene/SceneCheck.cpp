// Checking scene and template files: syntax, structure (objects, ids, component types,
// placed templates) and the helpers every message uses. Nothing here touches an engine's
// scenes; templates already in the engine's store are only looked at.

#include "platform/scene/AssetRegistry.h"
#include "platform/scene/internal/ScenePlan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt::scene {

namespace {

// Deeper object nesting than this is refused rather than walked.
constexpr int kMaxDepth = 100;

// These lists supply the wording and suggestions of messages. Except for kComponentKeys, which
// decides directly what is accepted, a new key also needs its own branch in the code that reads
// it.
const std::vector<std::string> kSceneKeys = {"name", "settings", "objects"};
const std::vector<std::string> kSettingKeys = {"fixedDeltaTime", "timeScale"};
const std::vector<std::string> kObjectKeys = {"name",     "id",    "tag",        "layer",   "active",
                                              "position", "rotation", "scale",    "components", "children"};
const std::vector<std::string> kPlacementKeys = {"template", "overrides", "name",     "id",    "tag",     "layer",
                                                 "active",   "position",  "rotation", "scale", "children"};
const std::vector<std::string> kComponentKeys = {"type", "enabled", "fields"};

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) out += (i ? ", " : "") + keys[i];
  return out;
}

bool Contains(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Offers in suggestions only what ComponentType would accept: types with a create function, and
// not Transform.
std::vector<std::string> CreatableTypeNames() {
  std::vector<std::string> names;
  for (const TypeInfo* t : TypeRegistry::All()) {
    if (t->create && t != &Transform::StaticType()) names.emplace_back(t->name);
  }
  return names;
}

// A usable template name: a relative path of plain names below the templates folder.
bool IsTemplateName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  size_t start = 0;
  // Goes through the parts between slashes. "enemies/boss" passes; "a//b" fails on its empty part
  // and "../boss" on the "..", so an accepted name has no step that leads up out of the templates
  // folder.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      // isalnum needs a value in unsigned char range; a plain char holding a non-ASCII byte could
      // be negative. Backslashes and colons are not in the list and are refused.
      bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.';
      if (!plain) return false;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Turns the document into plan_.nodes, parents before children, and records errors without
// stopping at the first. Nodes point into the JSON held by plan_.document, so the plan must keep
// that document for as long as they are used. Template placements pull in other files through
// UseTemplate, which can start a further reader for a plan of its own.
class StructureReader {
 public:
  StructureReader(LoadContext& ctx, FilePlan& plan) : ctx_(ctx), plan_(plan) {}

  // A template document is itself the one root object, with an empty pointer; a scene holds its
  // roots in "objects", with pointers such as "/objects/3".
  void Document() {
    const Json& doc = *plan_.document;
    if (plan_.isTemplate) {
      if (!doc.is_object()) {
        ctx_.Error(plan_, "", "expected a template (an object with \"name\", \"components\", \"children\"), found " + Describe(doc));
      } else if (doc.contains("template")) {
        ctx_.Error(plan_, "/template",
                   "expected a plain object (the root of a template cannot place another template), found a placement of " +
                       Describe(doc["template"]));
      } else {
        Object(doc, "", -1, 0);
      }
      return;
    }
    if (!doc.is_object()) {
      ctx_.Error(plan_, "", "expected a scene (an object with \"objects\"), found " + Describe(doc));
      return;
    }
    for (const auto& [key, value] : doc.items()) {
      std::string at = PointerToken(key);
      if (key == "name") {
        if (value.is_string() && !value.get<std::string>().empty()) plan_.sceneName = value.get<std::string>();
        else ctx_.Error(plan_, at, "expected a scene name (a non-empty string), found " + Describe(value));
      } else if (key == "settings") {
        Settings(value, at);
      } else if (key == "objects") {
        if (!value.is_array()) {
          ctx_.Error(plan_, at, "expected an array of objects, found " + Describe(value));
          continue;
        }
        for (size_t i = 0; i < value.size(); ++i) Object(value[i], at + "/" + std::to_string(i), -1, 0);
      } else {
        UnknownKey(at, key, "a scene key", kSceneKeys);
      }
    }
  }

 private:
  // A note takes the place of the spelling suggestion, for keys that are known but not allowed
  // where they stand.
  void UnknownKey(const std::string& at, const std::string& key, const std::string& what,
                  const std::vector<std::string>& keys, const std::string& note = {}) {
    ctx_.Error(plan_, at,
               "expected " + what + " (" + JoinKeys(keys) + "), found " + Quote(key) +
                   (note.empty() ? Suggest(key, keys) : " (" + note + ")"));
  }

  void Settings(const Json& value, const std::string& at) {
    if (!value.is_object()) {
      ctx_.Error(plan_, at, "expected an object of settings (" + JoinKeys(kSettingKeys) + "), found " + Describe(value));
      return;
    }
    for (const auto& [key, v] : value.items()) {
      std::string here = at + PointerToken(key);
      bool number = v.is_number();
      // The zero for a non-number is only a filler. The number flag has to be tested too, as 0 is
      // a valid timeScale.
      float f = number ? v.get<float>() : 0.0f;
      if (key == "fixedDeltaTime") {
        if (number && f > 0 && f <= 1) plan_.fixedDeltaTime = f;
        else ctx_.Error(plan_, here, "expected seconds per fixed step (0 < s <= 1), found " + Describe(v));
      } else if (key == "timeScale") {
        if (number && f >= 0 && f <= 100) plan_.timeScale = f;
        else ctx_.Error(plan_, here, "expected a time scale (0..100), found " + Describe(v));
      } else {
        UnknownKey(here, key, "a setting", kSettingKeys);
      }
    }
  }

  // Asks the same as ReadNumbers without keeping the values. Builder's ReadVec3 depends on it,
  // since it indexes three elements with no test.
  static bool IsNumbers(const Json& v, size_t count) {
    if (!v.is_array() || v.size() != count) return false;
    for (const auto& e : v) {
      if (!e.is_number() || !std::isfinite(e.get<float>())) return false;
    }
    return true;
  }

  // Adds one node and then its subtree, returning the node's index or -1 if none was added. The
  // node goes in before its children, so a parent's index is lower than theirs. A fault in one key
  // does not drop the node, and the rest is still checked.
  int Object(const Json& obj, const std::string& at, int parent, int depth) {
    if (!obj.is_object()) {
      ctx_.Error(plan_, at, "expected an object, found " + Describe(obj));
      return -1;
    }
    if (depth > kMaxDepth) {
      ctx_.Error(plan_, at, "expected at most " + std::to_string(kMaxDepth) + " levels of children, found deeper nesting");
      return -1;
    }
    // The index, not a reference, is used from here on, because plan_.nodes grows while the copy
    // and the children are read. The inner block keeps the one reference short-lived.
    const int index = static_cast<int>(plan_.nodes.size());
    plan_.nodes.emplace_back();
    {
      NodePlan& node = plan_.nodes.back();
      node.source = &obj;
      node.pointer = at;
      node.parent = parent;
      node.name = "GameObject";
    }
    if (parent >= 0) plan_.nodes[static_cast<size_t>(parent)].children.push_back(index);
    else plan_.roots.push_back(index);

    // Decided before the loop, so the keys allowed do not depend on where "template" stands in the
    // object.
    const bool placement = obj.contains("template");
    const auto& keys = placement ? kPlacementKeys : kObjectKeys;
    bool named = false;
    for (const auto& [key, value] : obj.items()) {
      std::string here = at + PointerToken(key);
      if (key == "name") {
        if (value.is_string()) {
          plan_.nodes[static_cast<size_t>(index)].name = value.get<std::string>();
          named = true;
        } else {
          ctx_.Error(plan_, here, "expected a name (a string), found " + Describe(value));
        }
      } else if (key == "id") {
        Id(value, here, index);
      } else if (key == "tag") {
        if (!value.is_string()) ctx_.Error(plan_, here, "expected a tag (a string), found " + Describe(value));
      } else if (key == "layer") {
        if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 31) {
          ctx_.Error(plan_, here, "expected a layer (an int 0..31), found " + Describe(value));
        }
      } else if (key == "active") {
        if (!value.is_boolean()) ctx_.Error(plan_, here, "expected bool, found " + Describe(value));
      } else if (key == "position" || key == "scale") {
        if (!IsNumbers(value, 3)) ctx_.Error(plan_, here, "expected Vec3 [x, y, z], found " + Describe(value));
      } else if (key == "rotation") {
        if (!IsNumbers(value, 3)) {
          ctx_.Error(plan_, here, "expected a rotation [x, y, z] in degrees, found " + Describe(value));
        }
      } else if (key == "children") {
        if (!value.is_array()) ctx_.Error(plan_, here, "expected an array of objects, found " + Describe(value));
      } else if (key == "components" && !placement) {
        Components(value, here, index);
      } else if (key == "template" && placement) {
        Placement(value, here, index, named);
      } else if (key == "overrides" && placement) {
        if (!value.is_object()) {
          ctx_.Error(plan_, here, "expected an object of overrides (\"ComponentType.field\": value), found " + Describe(value));
        }
      } else {
        UnknownKey(here, key, placement ? "a key of a template placement" : "an object key", keys,
                   placement && key == "components" ? "a placement takes overrides, not components" : "");
      }
    }
    // Children after the placed template's copy, so a placement's own children come last.
    if (auto it = obj.find("children"); it != obj.end() && it->is_array()) {
      for (size_t i = 0; i < it->size(); ++i) Object((*it)[i], at + "/children/" + std::to_string(i), index, depth + 1);
    }
    return index;
  }

  // An id may not contain '/', because FindNode ends the id at the first slash of "#id/Child". On
  // a duplicate the first holder stays in plan_.ids, and the message gives its place.
  void Id(const Json& value, const std::string& at, int index) {
    if (!value.is_string() || value.get<std::string>().empty()) {
      ctx_.Error(plan_, at, "expected an id (a non-empty string), found " + Describe(value));
      return;
    }
    const std::string id = value.get<std::string>();
    if (id.find('/') != std::string::npos) {
      ctx_.Error(plan_, at, "expected an id without '/', found " + Describe(value));
      return;
    }
    auto [it, added] = plan_.ids.emplace(id, index);
    if (!added) {
      ctx_.Error(plan_, at,
                 "expected an id not used before in this file, found " + Quote(id) + " (already the id of " +
                     plan_.nodes[static_cast<size_t>(it->second)].pointer + ")");
    }
  }

  // A component that is an object is added even if its type was refused, with a null type that
  // CheckValues, FindComponent and ComponentList pass over. An entry that is not an object is left
  // out.
  void Components(const Json& value, const std::string& at, int index) {
    if (!value.is_array()) {
      ctx_.Error(plan_, at, "expected an array of components, found " + Describe(value));
      return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
      const Json& c = value[i];
      std::string here = at + "/" + std::to_string(i);
      ComponentPlan plan{nullptr, &c, here};
      if (!c.is_object()) {
        ctx_.Error(plan_, here, "expected a component ({\"type\": ..., \"fields\": {...}}), found " + Describe(c));
        continue;
      }
      for (const auto& [key, v] : c.items()) {
        if (!Contains(kComponentKeys, key)) UnknownKey(here + PointerToken(key), key, "a component key", kComponentKeys);
      }
      auto type = c.find("type");
      if (type == c.end()) {
        ctx_.Error(plan_, here, "expected a component with a \"type\", found none");
      } else if (!type->is_string()) {
        ctx_.Error(plan_, here + "/type", "expected a component type (a string), found " + Describe(*type));
      } else {
        plan.type = ComponentType(type->get<std::string>(), here + "/type");
      }
      // Writing true is accepted on any component. False is refused for one that is not a
      // behaviour, since WriteValues can switch off only behaviours.
      if (auto enabled = c.find("enabled"); enabled != c.end()) {
        if (!enabled->is_boolean()) {
          ctx_.Error(plan_, here + "/enabled", "expected bool, found " + Describe(*enabled));
        } else if (plan.type && !plan.type->isBehaviour && !enabled->get<bool>()) {
          ctx_.Error(plan_, here + "/enabled",
                     "expected no \"enabled\" flag (" + std::string(plan.type->name) +
                         " is not a behaviour and cannot be disabled), found bool false");
        }
      }
      if (auto fields = c.find("fields"); fields != c.end() && !fields->is_object()) {
        ctx_.Error(plan_, here + "/fields", "expected an object of fields, found " + Describe(*fields));
      }
      plan_.nodes[static_cast<size_t>(index)].components.push_back(std::move(plan));
    }
  }

  const TypeInfo* ComponentType(const std::string& name, const std::string& at) {
    const TypeInfo* type = TypeRegistry::Find(name);
    if (!type) {
      ctx_.Error(plan_, at, "expected a component type, found " + Quote(name) + Suggest(name, CreatableTypeNames()));
      return nullptr;
    }
    if (type == &Transform::StaticType()) {
      ctx_.Error(plan_, at,
                 "expected a component type other than Transform (every object has one, set by \"position\", "
                 "\"rotation\" and \"scale\"), found \"Transform\"");
      return nullptr;
    }
    if (!type->create) {
      ctx_.Error(plan_, at, "expected a component type that can be created, found abstract type " + Quote(name));
      return nullptr;
    }
    return type;
  }

  // Links the node to its template and copies the template's objects into the plan. UseTemplate
  // may read and check that file on the spot, adding its errors first. placed is set only after
  // the tests pass, so a node that has it has a usable template.
  void Placement(const Json& value, const std::string& at, int index, bool named) {
    if (!value.is_string()) {
      ctx_.Error(plan_, at, "expected a template name (a string), found " + Describe(value));
      return;
    }
    const std::string name = value.get<std::string>();
    // A placement without a name takes the template's. A "name" key that comes later in the object
    // still replaces it, and named keeps an earlier one from being overwritten.
    if (!named) plan_.nodes[static_cast<size_t>(index)].name = name;
    std::shared_ptr<TemplateEntry> entry = UseTemplate(ctx_, name);
    if (!entry) {
      ctx_.Error(plan_, at, "expected a template name (plain names separated by '/'), found " + Quote(name));
      return;
    }
    // An entry being checked is one that led here, so placing it would never end. ctx_.placing
    // holds the way in: if a places b and b places a, the message shows "a -> b -> a".
    if (entry->checking) {
      std::string chain;
      for (const auto& t : ctx_.placing) chain += t + " -> ";
      ctx_.Error(plan_, at, "expected a template that does not contain itself, found " + Quote(name) + " (" + chain + name + ")");
      return;
    }
    if (!entry->ok) {
      ctx_.Error(plan_, at, "expected a template that loads, found " + Quote(name) + " (" + entry->whyNot + ")");
      return;
    }
    plan_.nodes[static_cast<size_t>(index)].placed = entry;
    if (entry->existing) CopyObject(index, *entry->existing->Root());
    else CopyNode(index, *entry->plan, entry->plan->roots.front());
  }

  // The copy of a placed template: its objects' names, component types and children, so
  // references and overrides can reach into it.
  void CopyNode(int at, const FilePlan& from, int fromIndex) {
    const NodePlan& source = from.nodes[static_cast<size_t>(fromIndex)];
    // The source stays null because the values were already checked in the template's own file;
    // CheckValues skips such components.
    for (const auto& c : source.components) plan_.nodes[static_cast<size_t>(at)].components.push_back({c.type, nullptr, {}});
    for (int child : source.children) {
      int copy = AddCopy(at, from.nodes[static_cast<size_t>(child)].name);
      CopyNode(copy, from, child);
    }
  }
  void CopyObject(int at, const GameObject& from) {
    const auto& components = from.Components();
    for (size_t i = 1; i < components.size(); ++i) {
      plan_.nodes[static_cast<size_t>(at)].components.push_back({&components[i]->Type(), nullptr, {}});
    }
    for (Transform* child : from.transform().Children()) {
      int copy = AddCopy(at, child->gameObject().name);
      CopyObject(copy, child->gameObject());
    }
  }
  // Leaves source null, the mark of a copied node that the later passes skip. It shares its
  // parent's pointer, and so in the end the placement's, as a copy has no place of its own in this
  // file. copiedChildren tells Builder::Map how many leading children came from the template.
  int AddCopy(int parent, const std::string& name) {
    int index = static_cast<int>(plan_.nodes.size());
    NodePlan node;
    node.name = name;
    node.parent = parent;
    node.pointer = plan_.nodes[static_cast<size_t>(parent)].pointer;
    plan_.nodes.push_back(std::move(node));
    NodePlan& p = plan_.nodes[static_cast<size_t>(parent)];
    p.children.push_back(index);
    ++p.copiedChildren;
    return index;
  }

  LoadContext& ctx_;
  FilePlan& plan_;
};

}  // namespace

std::shared_ptr<const Json> ParseDocument(LoadContext& ctx, const std::string& file, const std::string& text) {
  auto document = std::make_shared<Json>();
  SceneError error;
  if (json::Parse(text, file, *document, error)) return document;
  ctx.errors.push_back(std::move(error));
  return nullptr;
}

bool ReadFileText(const std::filesystem::path& file, std::string& text, std::string& why) {
  return json::ReadText(file, text, why);
}

// The name index is built after Document, when names and copies are final. It maps a parent and
// name to the first such node and their number: two objects called "Crate" under one parent, at
// nodes 4 and 7, give 4 and 2. FindChild uses the number to refuse ambiguous names.
void CheckStructure(LoadContext& ctx, FilePlan& plan) {
  StructureReader(ctx, plan).Document();
  plan.named.clear();
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    auto [it, added] = plan.named.try_emplace({plan.nodes[i].parent, plan.nodes[i].name}, static_cast<int>(i), 0);
    ++it->second.second;
  }
}

// Gives one shared entry per template name for the load, failures included, so a file is read and
// its errors recorded once. Null means only that the name is malformed; otherwise the caller must
// look at ok, whyNot and checking.
std::shared_ptr<TemplateEntry> UseTemplate(LoadContext& ctx, const std::string& name) {
  if (!IsTemplateName(name)) return nullptr;
  if (auto it = ctx.templates.find(name); it != ctx.templates.end()) return it->second;
  auto entry = std::make_shared<TemplateEntry>();
  entry->name = name;
  entry->file = ctx.TemplateFile(name).string();
  // Entered before the file is read: a template that names itself, directly or through others,
  // then finds this entry with checking set instead of starting over.
  ctx.templates.emplace(name, entry);

  if (ctx.engine) {
    // A template the engine already holds is used as it is. Its file is not read, and the entry
    // has existing but no plan.
    auto cached = std::static_pointer_cast<const Template>(AssetCache::Of(*ctx.engine).Find(Template::kAssetKind, name));
    if (cached && cached->Root()) {
      entry->existing = cached;
      entry->ok = true;
      return entry;
    }
  }
  std::string text, why;
  if (!ReadFileText(entry->file, text, why)) {
    if (why != "no file") {
      entry->whyNot = entry->file + " is " + why;
      return entry;
    }
    // A name with no file may be a slip of the pen for one that has.
    std::vector<std::string> known;
    // The error_code forms keep a missing or unreadable folder from throwing; it just leaves no
    // names to suggest. Only files directly in the folder are listed.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(ctx.templatesFolder, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == ".json" && it->is_regular_file(ec)) known.push_back(it->path().stem().string());
    }
    entry->whyNot = why + " " + entry->file + SuggestInline(name, known);
    return entry;
  }
  entry->checking = true;
  ctx.placing.push_back(name);
  // The context gathers the errors of the whole load, so this template's share is whatever comes
  // after this count. That includes errors of templates first checked from inside it, which make
  // this one fail as well.
  const size_t errorsBefore = ctx.errors.size();
  auto plan = std::make_shared<FilePlan>();
  plan->file = entry->file;
  plan->isTemplate = true;
  plan->sceneName = name;
  plan->document = ParseDocument(ctx, plan->file, text);
  if (plan->document) {
    CheckStructure(ctx, *plan);
    CheckValues(ctx, *plan, 0, plan->nodes.size());
  }
  ctx.placing.pop_back();
  entry->checking = false;
  entry->ok = ctx.errors.size() == errorsBefore && !plan->roots.empty();
  if (!entry->ok) entry->whyNot = entry->file + " has errors";
  // Kept for a failed template too, since OrderErrors needs its document to sort the errors.
  entry->plan = std::move(plan);
  return entry;
}

namespace {
// The one child of `parent` (or top-level object when parent < 0) named `name`.
int FindChild(const FilePlan& plan, int parent, std::string_view name, std::string& why, std::string_view where) {
  const std::vector<int>& candidates = parent < 0 ? plan.roots : plan.nodes[static_cast<size_t>(parent)].children;
  auto it = plan.named.find({parent, std::string(name)});
  int count = it == plan.named.end() ? 0 : it->second.second;
  if (count == 1) return it->second.first;
  // Only a name held by exactly one sibling counts; the candidates are gathered just for the
  // message.
  std::vector<std::string> names;
  for (int c : candidates) names.push_back(plan.nodes[static_cast<size_t>(c)].name);
  std::string place = parent < 0 ? "at the top of the file" : "under " + std::string(where);
  if (count == 0) why = "no object " + Quote(name) + " " + place + SuggestInline(name, names);
  else why = std::to_string(count) + " objects are named " + Quote(name) + " " + place + "; give the one meant an \"id\"";
  return -1;
}
}  // namespace

// Walks the path one name at a time from node from, or from the top of the file when it is
// negative. For "Arm/Hand" it finds Arm, then Hand among Arm's children. An empty path gives from
// back, so callers that need a target test for it first. walked serves the messages only.
int FindDescendant(const FilePlan& plan, int from, std::string_view path, std::string& why) {
  int at = from;
  std::string walked = from >= 0 ? plan.nodes[static_cast<size_t>(from)].name : "";
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (part.empty()) {
      why = "an empty name in the path";
      return -1;
    }
    at = FindChild(plan, at, part, why, walked);
    if (at < 0) return -1;
    walked += (walked.empty() ? "" : "/") + std::string(part);
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
    if (path.empty()) {
      why = "a path ending in '/'";
      return -1;
    }
  }
  return at;
}

int FindNode(const FilePlan& plan, std::string_view refText, std::string& why) {
  if (refText.empty()) {
    why = "an empty path";
    return -1;
  }
  if (refText.front() == '#') {
    size_t slash = refText.find('/');
    // For "#door/Hinge" the slash is at 5, so four characters from position 1 give "door", and
    // "Hinge" is then looked up below that object.
    std::string_view id = refText.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    auto it = plan.ids.find(id);
    if (it == plan.ids.end()) {
      std::vector<std::string> ids;
      for (const auto& [known, index] : plan.ids) ids.push_back(known);
      why = "no object has the id " + Quote(id) + SuggestInline(id, ids);
      return -1;
    }
    if (slash == std::string_view::npos) return it->second;
    std::string_view rest = refText.substr(slash + 1);
    if (rest.empty()) {
      why = "a path ending in '/'";
      return -1;
    }
    return FindDescendant(plan, it->second, rest, why);
  }
  return FindDescendant(plan, -1, refText, why);
}

// Runs the field walk with no objects, so it only checks. CheckStructure must have run, as
// references and overrides are resolved through its name index. The is_object tests pass over
// shapes already reported there.
void CheckValues(LoadContext& ctx, const FilePlan& plan, size_t first, size_t last) {
  FieldValues values(ctx, plan);
  for (size_t i = first; i < last && i < plan.nodes.size(); ++i) {
    const NodePlan& node = plan.nodes[i];
    if (!node.source) continue;
    for (const ComponentPlan& c : node.components) {
      if (!c.type || !c.source) continue;
      if (auto fields = c.source->find("fields"); fields != c.source->end() && fields->is_object()) {
        values.ApplyFields(*fields, *c.type, nullptr, c.pointer + "/fields");
      }
    }
    if (node.placed) {
      if (auto overrides = node.source->find("overrides"); overrides != node.source->end() && overrides->is_object()) {
        values.ApplyOverrides(*overrides, static_cast<int>(i), node.pointer + "/overrides");
      }
    }
  }
}


namespace {
// Where a JSON pointer lies in its document: the index of each step, by file order.
std::vector<size_t> Position(const Json& document, std::string_view pointer) {
  // With keys name and objects in that order, "/objects/1" gives 1, 1. start is 1 to pass over the
  // leading slash, and an empty pointer gives an empty result, which sorts ahead of the rest.
  std::vector<size_t> position;
  const Json* at = &document;
  size_t start = 1;
  while (at && pointer.size() > 1 && start <= pointer.size()) {
    size_t slash = pointer.find('/', start);
    std::string token(pointer.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    for (size_t i; (i = token.find("~1")) != std::string::npos;) token.replace(i, 2, "/");
    for (size_t i; (i = token.find("~0")) != std::string::npos;) token.replace(i, 2, "~");
    const Json* next = nullptr;
    if (at->is_array()) {
      char* end = nullptr;
      unsigned long index = std::strtoul(token.c_str(), &end, 10);
      if (!token.empty() && *end == 0 && index < at->size()) {
        position.push_back(index);
        next = &(*at)[index];
      }
    } else if (at->is_object()) {
      size_t k = 0;
      for (auto it = at->begin(); it != at->end(); ++it, ++k) {
        if (it.key() == token) {
          position.push_back(k);
          next = &it.value();
          break;
        }
      }
    }
    // A step that is not found ends the walk, and the error sorts by the part that was.
    at = next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return position;
}
}  // namespace

void OrderErrors(LoadContext& ctx, const FilePlan& main) {
  std::map<std::string, const Json*, std::less<>> documents;
  if (main.document) documents[main.file] = main.document.get();
  for (const auto& [name, entry] : ctx.templates) {
    if (entry->plan && entry->plan->document) documents[entry->plan->file] = entry->plan->document.get();
  }
  // Files keep the order in which their first error was found (a template's own fault
  // before the scene line that names it); within a file, errors follow the file.
  std::map<std::string, size_t, std::less<>> rank;
  struct Keyed {
    size_t file;
    std::vector<size_t> position;
    SceneError error;
  };
  std::vector<Keyed> keyed;
  for (auto& e : ctx.errors) {
    // emplace leaves a known file's rank alone, so errors from files A, B, A get 0, 1, 0.
    size_t r = rank.emplace(e.file, rank.size()).first->second;
    auto doc = documents.find(e.file);
    // Braces evaluate left to right, so e.where is read before e is moved from. A file with no
    // parsed document gets an empty position.
    keyed.push_back({r, doc == documents.end() ? std::vector<size_t>{} : Position(*doc->second, e.where), std::move(e)});
  }
  // Positions compare element by element, so an error on [2] comes before one on [2, 0] inside it.
  // The sort is stable to keep errors at one place in the order they were found.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.file != b.file ? a.file < b.file : a.position < b.position;
  });
  ctx.errors.clear();
  for (auto& k : keyed) ctx.errors.push_back(std::move(k.error));
}

}  // namespace rt::scene
