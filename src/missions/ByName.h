#pragma once
// Components the mission reaches through the type registry by their names rather than their
// classes: the animals' component lives in a folder built on this one, and the bombs'
// components need not be part of every build. Each helper does nothing, and says so by its
// result, when the type, the field or the operation is not there, so a call made before the
// part exists is harmless and starts working once it is registered.

#include "platform/core/Engine.h"

#include <string_view>

namespace game {

// The first component on `object` whose type (or a base of it) is registered as `typeName`.
rt::Component* ComponentNamed(const rt::GameObject& object, std::string_view typeName);
// The first such component on an active object of the running scenes, in hierarchy order.
rt::Component* FirstActiveComponentNamed(std::string_view typeName);
// Sets a bool field by name; false when the type has no bool field of that name.
bool SetBoolNamed(rt::Component& component, std::string_view field, bool value);
// Reads a bool field by name into `value`; false when there is none.
bool GetBoolNamed(rt::Component& component, std::string_view field, bool& value);
// Calls an operation by name; false when the type has none of that name.
bool CallNamed(rt::Component& component, std::string_view operation, const rt::Value& argument = {});

}  // namespace game
