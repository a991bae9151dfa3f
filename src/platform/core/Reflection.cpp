/*
 * Looks up component types by name and, within a type, its fields, operations and messages. A
 * search starts at the type itself and climbs the base pointers, so a derived entry hides a base
 * entry of the same name. The registry stores pointers to descriptions it does not own, so those
 * must stay alive as long as it is used.
 */
#include "platform/core/Reflection.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <map>

namespace rt {

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
  // Types register themselves from static initialisers in other .cpp files, whose order is not
  // fixed, so the map is created on first use.
  static std::map<std::string, const TypeInfo*, std::less<>> registry;
  return registry;
}
}  // namespace

const char* ValueKindName(const Value& v) {
  // The case numbers follow the order of the alternatives in Value; a change there must be matched
  // here.
  switch (v.index()) {
    case 0: return "none";
    case 1: return "bool";
    case 2: return "int";
    case 3: return "float";
    case 4: return "string";
    default: return "object";
  }
}

const FieldInfo* RecordInfo::FindField(std::string_view fieldName) const {
  for (const auto& f : fields) {
    if (f.name == fieldName) return &f;
  }
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (t == &other) return true;
  }
  return false;
}

const OpInfo* TypeInfo::FindOp(std::string_view opName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (auto it = t->ops.find(opName); it != t->ops.end()) return &it->second;
  }
  return nullptr;
}

const OpInfo* TypeInfo::FindMessage(std::string_view messageName) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    if (auto it = t->messages.find(messageName); it != t->messages.end()) return &it->second;
  }
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName, const TypeInfo** declaredBy) const {
  for (const TypeInfo* t = this; t; t = t->base) {
    for (const auto& f : t->fields) {
      if (f.name == fieldName) {
        // The address function of a field expects a pointer to the declaring class, so a caller
        // needs this type, not the one it searched from. It is left untouched when nothing is
        // found.
        if (declaredBy) *declaredBy = t;
        return &f;
      }
    }
  }
  return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const TypeInfo&, const FieldInfo&)>& fn) const {
  if (base) base->ForEachField(fn);
  for (const auto& f : fields) fn(*this, f);
}

const TypeInfo* TypeRegistry::Find(std::string_view typeName) {
  auto& r = Registry();
  auto it = r.find(typeName);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (const auto& [name, info] : Registry()) out.push_back(info);
  return out;
}

// A second type with the same name replaces the first entry.
void TypeRegistry::Add(const TypeInfo& info) { Registry()[std::string(info.name)] = &info; }

void StartSequenceByOp(Component& self, std::string_view name, Sequence sequence) {
  if (auto* b = dynamic_cast<Behaviour*>(&self)) {
    b->StartSequence(name, std::move(sequence));
  } else {
    LogError("'" + std::string(name) + "' returns a sequence, but " + self.gameObject().name +
             " is not a behaviour and cannot run one");
  }
}

void LogOpArgumentMismatch(const Component& self, std::string_view name, const char* wanted, const Value& got) {
  LogError(std::string(self.Type().name) + "." + std::string(name) + " on " + self.gameObject().name + " takes " +
           wanted + ", not " + ValueKindName(got));
}

}  // namespace rt
