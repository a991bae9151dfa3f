/*
 * Resolves strings through the type registry and a component's type record; the two bool accessors
 * share one checked field lookup, while operations are called through the function stored in their
 * record.
 */
#include "missions/ByName.h"

#include "platform/core/Reflection.h"

namespace game {

rt::Component* ComponentNamed(const rt::GameObject& object, std::string_view typeName) {
  const rt::TypeInfo* type = rt::TypeRegistry::Find(typeName);
  return type ? object.GetComponent(*type) : nullptr;
}

rt::Component* FirstActiveComponentNamed(std::string_view typeName) {
  const rt::TypeInfo* type = rt::TypeRegistry::Find(typeName);
  if (!type) return nullptr;
  rt::Component* found = nullptr;
  rt::Engine::Current().ForEachObject([&](rt::GameObject& o) {
    found = o.GetComponent(*type);
    // Returning false ends the walk; going on would overwrite the hit with the next object's
    // result.
    return found == nullptr;
  });
  return found;
}

namespace {
bool* BoolField(rt::Component& component, std::string_view field) {
  const rt::TypeInfo* declaredBy = nullptr;
  const rt::FieldInfo* info = component.Type().FindField(field, &declaredBy);
  // The kind check keeps the cast below from treating another kind of field as a bool; the address
  // is then taken through the type that declares the field, which may be a base.
  if (!info || info->type->kind != rt::FieldKind::Bool) return nullptr;
  return static_cast<bool*>(declaredBy->FieldAddress(component, *info));
}
}  // namespace

bool SetBoolNamed(rt::Component& component, std::string_view field, bool value) {
  bool* b = BoolField(component, field);
  if (b) *b = value;
  return b != nullptr;
}

bool GetBoolNamed(rt::Component& component, std::string_view field, bool& value) {
  const bool* b = BoolField(component, field);
  // On failure the caller's value stays as it was.
  if (b) value = *b;
  return b != nullptr;
}

bool CallNamed(rt::Component& component, std::string_view operation, const rt::Value& argument) {
  const rt::OpInfo* op = component.Type().FindOp(operation);
  if (!op) return false;
  op->call(component, argument, operation);
  return true;
}

}  // namespace game
