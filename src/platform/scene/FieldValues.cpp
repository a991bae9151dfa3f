// Field values from scene files, through the type registry's description of each field.
// The same walk checks a file (no addresses) and builds it (addresses of created
// components), so a value that passed the check is written exactly as it was checked.

#include "platform/core/GameObject.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/internal/ScenePlan.h"

#include <climits>
#include <cmath>

namespace rt::scene {

namespace {

// Deeper nesting of values than this is refused (records may contain arrays of themselves).
constexpr int kMaxValueDepth = 64;

// True only for an array of exactly count finite numbers. The size is tested first, so a wrong
// length leaves out untouched, but a bad element further on leaves earlier slots already written.
// Callers therefore use the numbers only after a true result.
bool ReadNumbers(const Json& v, size_t count, float* out) {
  if (!v.is_array() || v.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

// Gives 0 to 15 for a hex digit in either case and -1 for anything else; ReadHexColor tests for
// that before combining two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ReadHexColor(const std::string& text, Color& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  float channels[4] = {1, 1, 1, 1};
  // Two digits make a channel. Seven characters run i through 0, 1 and 2 and leave alpha at its
  // preset 1; nine also reach i = 3. "#FF8000" gives 1, 128/255 (about 0.502), 0 and alpha 1.
  for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color{channels[0], channels[1], channels[2], channels[3]};
  return true;
}

std::vector<std::string> FieldNames(const TypeInfo& type) {
  std::vector<std::string> names;
  type.ForEachField([&](const TypeInfo&, const FieldInfo& f) { names.push_back(f.name); });
  return names;
}

// Transform is put in by hand because the plan's component lists leave it out. Components whose
// type was refused have a null type and are passed over.
std::string ComponentList(const NodePlan& node) {
  std::string out = "Transform";
  for (const auto& c : node.components) {
    if (c.type) out += ", " + std::string(c.type->name);
  }
  return out;
}

}  // namespace

std::string Expected(const FieldType& type) {
  const std::string name(type.typeName);
  switch (type.kind) {
    case FieldKind::Vec2: return "Vec2 [x, y]";
    case FieldKind::Vec3: return "Vec3 [x, y, z]";
    case FieldKind::Vec4: return "Vec4 [x, y, z, w]";
    case FieldKind::Quat: return "a rotation [x, y, z] in degrees";
    case FieldKind::Color: return "Color [r, g, b, a] or \"#RRGGBBAA\"";
    case FieldKind::Enum: {
      std::string names;
      const size_t count = type.enumEntries.size();
      for (size_t i = 0; i < count && i < 12; ++i) {
        // With three entries this reads "A, B or C". Past 12 entries the loop stops before the
        // last one, so " or " is not used and the list ends in ", ..." instead.
        names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(type.enumEntries[i].name);
      }
      if (count > 12) names += ", ...";
      return name + " (" + names + ")";
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: return name + " (null or {\"ref\": path or \"#id\"})";
    case FieldKind::Array: return name + " (an array)";
    case FieldKind::Record: return name + " (an object of its fields)";
    case FieldKind::Asset: return name + " (a name or null)";
    default: return name;
  }
}

// Looks the type up in the plan, so it works before any object exists. -1 means the Transform
// satisfies it, 0 and up is an index into node.components, and -2 means nothing does. IsA lets a
// base type match a derived component. Callers must compare with -2, since -1 is also a success.
int FindComponent(const NodePlan& node, const TypeInfo& type) {
  if (Transform::StaticType().IsA(type)) return -1;
  for (size_t i = 0; i < node.components.size(); ++i) {
    if (node.components[i].type && node.components[i].type->IsA(type)) return static_cast<int>(i);
  }
  return -2;
}

// Null has two meanings here: no objects were given because the values are only being checked, or
// this node's object was not made. ApplyOverrides tells them apart by looking at objects_.
GameObject* FieldValues::ObjectOf(int node) const {
  return objects_ && node >= 0 && static_cast<size_t>(node) < objects_->size() ? (*objects_)[static_cast<size_t>(node)]
                                                                                : nullptr;
}

bool FieldValues::Fail(const std::string& pointer, const FieldType& type, const Json& value, const std::string& detail) {
  ctx_.Error(plan_, pointer,
             "expected " + Expected(type) + ", found " + Describe(value) + (detail.empty() ? "" : " (" + detail + ")"));
  return false;
}

// Checks v against type and, when address is not null, writes it there. Both passes take the same
// branches, and address only guards the writes. A scalar is written after its tests pass, while an
// array or record may be partly written when a later element fails, so the result covers the whole
// value.
bool FieldValues::Apply(const Json& v, const FieldType& type, void* address, const std::string& pointer, int depth) {
  if (depth > kMaxValueDepth) {
    ctx_.Error(plan_, pointer, "expected at most " + std::to_string(kMaxValueDepth) + " levels of nested values, found more");
    return false;
  }
  switch (type.kind) {
    case FieldKind::Bool:
      if (!v.is_boolean()) return Fail(pointer, type, v);
      if (address) *static_cast<bool*>(address) = v.get<bool>();
      return true;
    case FieldKind::Int: {
      int64_t n = 0;
      if (v.is_number_unsigned()) {
        // Unsigned values are tested before the cast, as one above the int64_t range would turn
        // negative. This branch comes first because is_number_integer also holds for unsigned
        // numbers.
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT_MAX)) return Fail(pointer, type, v, "out of range");
        n = static_cast<int64_t>(v.get<uint64_t>());
      } else if (v.is_number_integer()) {
        n = v.get<int64_t>();
      } else if (v.is_number_float() && std::isfinite(v.get<double>()) && std::trunc(v.get<double>()) == v.get<double>() &&
                 std::fabs(v.get<double>()) <= static_cast<double>(INT_MAX)) {
        n = static_cast<int64_t>(v.get<double>());  // 3.0 is an int; 3.5 is not
      } else {
        return Fail(pointer, type, v);
      }
      if (n < INT_MIN || n > INT_MAX) return Fail(pointer, type, v, "out of range");
      if (address) *static_cast<int*>(address) = static_cast<int>(n);
      return true;
    }
    case FieldKind::Float: {
      if (!v.is_number()) return Fail(pointer, type, v);
      float f = v.get<float>();
      if (!std::isfinite(f)) return Fail(pointer, type, v, "out of range");
      if (address) *static_cast<float*>(address) = f;
      return true;
    }
    case FieldKind::String:
      if (!v.is_string()) return Fail(pointer, type, v);
      if (address) *static_cast<std::string*>(address) = v.get<std::string>();
      return true;
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4: {
      const size_t n = type.kind == FieldKind::Vec2 ? 2 : type.kind == FieldKind::Vec3 ? 3 : 4;
      float f[4] = {};
      if (!ReadNumbers(v, n, f)) return Fail(pointer, type, v);
      if (!address) return true;
      if (n == 2) *static_cast<Vec2*>(address) = Vec2(f[0], f[1]);
      else if (n == 3) *static_cast<Vec3*>(address) = Vec3(f[0], f[1], f[2]);
      else *static_cast<Vec4*>(address) = Vec4(f[0], f[1], f[2], f[3]);
      return true;
    }
    case FieldKind::Quat: {
      float f[3];
      if (!ReadNumbers(v, 3, f)) return Fail(pointer, type, v);
      if (address) *static_cast<Quat*>(address) = Euler(f[0], f[1], f[2]);
      return true;
    }
    case FieldKind::Color: {
      Color c;
      float f[4] = {1, 1, 1, 1};
      if (v.is_string()) {
        if (!ReadHexColor(v.get<std::string>(), c)) return Fail(pointer, type, v);
      } else if (ReadNumbers(v, 4, f) || ReadNumbers(v, 3, f)) {
        c = Color{f[0], f[1], f[2], v.size() == 4 ? f[3] : 1.0f};
      } else {
        return Fail(pointer, type, v);
      }
      if (address) *static_cast<Color*>(address) = c;
      return true;
    }
    case FieldKind::Enum: {
      if (!v.is_string()) return Fail(pointer, type, v);
      const std::string& name = v.get_ref<const std::string&>();
      std::vector<std::string> names;
      for (const EnumEntry& e : type.enumEntries) {
        if (e.name == name) {
          if (address) type.setEnum(address, e.value);
          return true;
        }
        names.emplace_back(e.name);
      }
      std::string hint = Suggest(name, names);
      // Suggest's text is made to be appended to a message, so its first two characters and its
      // last one are cut before Fail puts it in its own parentheses.
      return Fail(pointer, type, v, hint.empty() ? "" : hint.substr(2, hint.size() - 3));
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef: return Reference(v, type, address, pointer);
    case FieldKind::Array: {
      if (!v.is_array()) return Fail(pointer, type, v);
      const FieldType& element = type.element();
      // Sized before the loop so that arrayAt has an element to point to for each index. An empty
      // array is passed on as size 0.
      if (address) type.arrayResize(address, v.size());
      bool ok = true;
      for (size_t i = 0; i < v.size(); ++i) {
        void* at = address ? type.arrayAt(address, i) : nullptr;
        // Apply stands to the left of && so that the elements after a bad one are still checked
        // and reported.
        ok = Apply(v[i], element, at, pointer + "/" + std::to_string(i), depth + 1) && ok;
      }
      return ok;
    }
    case FieldKind::Record: {
      if (!v.is_object()) return Fail(pointer, type, v);
      const RecordInfo& record = type.record();
      bool ok = true;
      // Only keys present in the file are visited, so the other fields of the record keep the
      // values they had.
      for (const auto& [key, value] : v.items()) {
        std::string at = pointer + PointerToken(key);
        const FieldInfo* f = record.FindField(key);
        if (!f) {
          std::vector<std::string> names;
          for (const auto& known : record.fields) names.push_back(known.name);
          ctx_.Error(plan_, at, "expected a field of " + std::string(record.name) + ", found " + Quote(key) + Suggest(key, names));
          ok = false;
          continue;
        }
        ok = Apply(value, *f->type, address ? f->address(address) : nullptr, at, depth + 1) && ok;
      }
      return ok;
    }
    case FieldKind::Asset: return AssetValue(v, type, address, pointer);
  }
  return Fail(pointer, type, v);
}

bool FieldValues::Reference(const Json& v, const FieldType& type, void* address, const std::string& pointer) {
  if (v.is_null()) {
    if (address) type.setRef(address, nullptr);
    return true;
  }
  if (!v.is_object()) return Fail(pointer, type, v);
  bool ok = true;
  const Json* refText = nullptr;
  // Null means the reference is to the object itself. For a component field this starts as the
  // declared type, and a "component" key can narrow it to a derived one.
  const TypeInfo* wanted = type.kind == FieldKind::ComponentRef ? &type.refType() : nullptr;
  for (const auto& [key, value] : v.items()) {
    std::string at = pointer + PointerToken(key);
    if (key == "ref") {
      if (value.is_string()) refText = &value;
      else ok = Fail(at, type, value, "\"ref\" is a path or \"#id\"");
    } else if (key == "component") {
      if (!value.is_string()) {
        ctx_.Error(plan_, at, "expected a component type (a string), found " + Describe(value));
        ok = false;
        continue;
      }
      const std::string& name = value.get_ref<const std::string&>();
      const TypeInfo* named = TypeRegistry::Find(name);
      if (type.kind == FieldKind::ObjectRef) {
        ctx_.Error(plan_, at, "expected no \"component\" (the field holds an object), found " + Describe(value));
        ok = false;
      } else if (!named) {
        std::vector<std::string> names;
        for (const TypeInfo* t : TypeRegistry::All()) names.emplace_back(t->name);
        ctx_.Error(plan_, at, "expected a component type, found " + Quote(name) + Suggest(name, names));
        ok = false;
      } else if (!named->IsA(type.refType())) {
        ctx_.Error(plan_, at,
                   "expected " + std::string(type.refType().name) + " or a type derived from it, found " + Quote(name));
        ok = false;
      } else {
        wanted = named;
      }
    } else {
      ctx_.Error(plan_, at, "expected a key of a reference (ref, component), found " + Quote(key));
      ok = false;
    }
  }
  if (!refText) {
    // Reported only when nothing else was wrong, so a "ref" of the wrong type does not also count
    // as a missing one.
    if (ok) Fail(pointer, type, v, "it has no \"ref\"");
    return false;
  }
  // Resolution waits until the keys are all read, because "component" may stand before or after
  // "ref".
  if (!ok) return false;

  const std::string& text = refText->get_ref<const std::string&>();
  std::string why;
  int node = FindNode(plan_, text, why);
  if (node < 0) {
    ctx_.Error(plan_, pointer + "/ref",
               "expected a path or \"#id\" of an object in this file, found " + Quote(text) + " (" + why + ")");
    return false;
  }
  if (!wanted) {
    if (address) type.setRef(address, ObjectOf(node));
    return true;
  }
  const NodePlan& target = plan_.nodes[static_cast<size_t>(node)];
  // Asked of the plan rather than of live objects, so a missing component is found during the
  // check, inside placed templates too.
  if (FindComponent(target, *wanted) == -2) {
    ctx_.Error(plan_, pointer,
               "expected an object with a " + std::string(wanted->name) + ", found " + Quote(text) + " (it has " +
                   ComponentList(target) + ")");
    return false;
  }
  if (address) {
    GameObject* object = ObjectOf(node);
    type.setRef(address, object ? object->GetComponent(*wanted) : nullptr);
  }
  return true;
}

// Turns an asset name into data and hands both to the field; null in the file gives an empty name
// and no data. Templates take their own route through UseTemplate and BuildTemplate, while other
// kinds go through the caches and then a loader registered for the kind.
bool FieldValues::AssetValue(const Json& v, const FieldType& type, void* address, const std::string& pointer) {
  if (v.is_null()) {
    if (address) type.setAsset(address, {}, nullptr);
    return true;
  }
  if (!v.is_string()) return Fail(pointer, type, v);
  const std::string& name = v.get_ref<const std::string&>();
  const std::string kind(type.assetKind);

  if (kind == Template::kAssetKind) {
    std::shared_ptr<TemplateEntry> entry = UseTemplate(ctx_, name);
    if (!entry) return Fail(pointer, type, v, "not a template name");
    // A template being checked may name itself (a spawner of its own kind); it is refused
    // by its own errors if it has any.
    if (!entry->ok && !entry->checking) return Fail(pointer, type, v, entry->whyNot);
    // Building waits for a real address, so a check creates no objects. A template naming itself
    // gets the entry BuildTemplate has already recorded, which ends the recursion.
    if (address && ctx_.engine) type.setAsset(address, name, BuildTemplate(ctx_, *entry, *ctx_.engine));
    return true;
  }

  // One load keeps each asset under its kind and name, so data found by the check is reused by the
  // build. Failures are not kept, and each further use asks the loader again.
  auto key = std::make_pair(kind, name);
  auto it = ctx_.assets.find(key);
  if (it == ctx_.assets.end()) {
    std::shared_ptr<const void> data;
    std::string why;
    if (ctx_.engine) data = AssetCache::Of(*ctx_.engine).Find(kind, name);
    if (!data) {
      const AssetLoader* loader = AssetRegistry::Find(kind);
      if (!loader) return Fail(pointer, type, v, "no loader for assets of kind " + kind + " is registered");
      data = (*loader)(name, why);
      if (!data) return Fail(pointer, type, v, why.empty() ? "no such " + kind : why);
    }
    it = ctx_.assets.emplace(key, std::move(data)).first;
  }
  if (address) {
    type.setAsset(address, name, it->second);
    // Stored only when a value is written; a check adds nothing to the engine's store.
    if (ctx_.engine) AssetCache::Of(*ctx_.engine).Store(kind, name, it->second);
  }
  return true;
}

// Applies a component's "fields" object; a null target means check only. Errors go to ctx_ and the
// loop goes on, so one pass reports each bad field.
void FieldValues::ApplyFields(const Json& fields, const TypeInfo& type, Component* target, const std::string& pointer) {
  for (const auto& [key, value] : fields.items()) {
    std::string at = pointer + PointerToken(key);
    const TypeInfo* declaring = nullptr;
    const FieldInfo* field = type.FindField(key, &declaring);
    if (!field) {
      ctx_.Error(plan_, at,
                 "expected a field of " + std::string(type.name) + ", found " + Quote(key) + Suggest(key, FieldNames(type)));
      continue;
    }
    // FindField may return a field of a base type, so the address is computed through the type
    // that declares it.
    Apply(value, *field->type, target ? declaring->FieldAddress(*target, *field) : nullptr, at);
  }
}

void FieldValues::ApplyOverrides(const Json& overrides, int placement, const std::string& pointer) {
  for (const auto& [key, value] : overrides.items()) {
    std::string at = pointer + PointerToken(key);
    // The last slash parts the object path from the member: "Arm/Hand/Light.color" gives
    // "Arm/Hand" and "Light.color". Without a slash the path is empty and means the placed object
    // itself.
    size_t slash = key.rfind('/');
    std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    std::string member = slash == std::string::npos ? key : key.substr(slash + 1);
    size_t dot = member.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == member.size()) {
      ctx_.Error(plan_, at,
                 "expected an override key \"ComponentType.field\" or \"Child/Path/ComponentType.field\", found " + Quote(key));
      continue;
    }
    std::string why;
    int node = path.empty() ? placement : FindDescendant(plan_, placement, path, why);
    if (node < 0) {
      ctx_.Error(plan_, at, "expected an object inside the placed template, found " + Quote(path) + " (" + why + ")");
      continue;
    }
    const std::string typeName = member.substr(0, dot), fieldName = member.substr(dot + 1);
    const NodePlan& target = plan_.nodes[static_cast<size_t>(node)];
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // A registered type is not enough; the object has to carry it, and Transform counts although
    // the plan does not list it.
    if (!type || FindComponent(target, *type) == -2) {
      std::vector<std::string> names;
      for (const auto& c : target.components) {
        if (c.type) names.emplace_back(c.type->name);
      }
      ctx_.Error(plan_, at,
                 "expected a component type of " + target.name + " (" + ComponentList(target) + "), found " +
                     Quote(typeName) + Suggest(typeName, names));
      continue;
    }
    const TypeInfo* declaring = nullptr;
    const FieldInfo* field = type->FindField(fieldName, &declaring);
    if (!field) {
      ctx_.Error(plan_, at,
                 "expected a field of " + typeName + ", found " + Quote(fieldName) + Suggest(fieldName, FieldNames(*type)));
      continue;
    }
    void* address = nullptr;
    if (GameObject* object = ObjectOf(node)) {
      if (Component* c = object->GetComponent(*type)) address = declaring->FieldAddress(*c, *field);
    }
    if (objects_ && !address) continue;  // the copy went missing; nothing to write to
    Apply(value, *field->type, address, at);
  }
}

}  // namespace rt::scene
