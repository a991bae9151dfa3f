#pragma once
// The single argument an operation called by name may take: a delayed call, a button binding,
// an animation event or a named message. Conversions between the number kinds are allowed;
// anything else that does not fit is refused by the caller with a log line.

#include "platform/core/Object.h"

#include <optional>
#include <string>
#include <variant>

namespace rt {

class GameObject;

using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

// Human-readable kind of a Value for error messages ("none", "bool", "int", ...).
const char* ValueKindName(const Value& v);

// Reads a Value as the parameter type P of an operation; nullopt when it does not convert.
template <class P>
std::optional<P> ValueAs(const Value& v);

template <>
inline std::optional<bool> ValueAs<bool>(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<int>(&v)) return *i != 0;
  return std::nullopt;
}
template <>
inline std::optional<int> ValueAs<int>(const Value& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return std::nullopt;
}
template <>
inline std::optional<float> ValueAs<float>(const Value& v) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  return std::nullopt;
}
template <>
inline std::optional<std::string> ValueAs<std::string>(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}
template <>
inline std::optional<Ref<GameObject>> ValueAs<Ref<GameObject>>(const Value& v) {
  if (auto* r = std::get_if<Ref<GameObject>>(&v)) return *r;
  if (std::holds_alternative<std::monostate>(v)) return Ref<GameObject>{};
  return std::nullopt;
}

}  // namespace rt
