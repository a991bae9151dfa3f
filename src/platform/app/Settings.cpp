/*
 * Keeps settings as text in one sorted map and parses them at each typed read, so a changed value
 * shows at the next call. Assign cuts an assignment into key and value and hands them to Set,
 * which copies both. In the typed getters a missing key gives the caller's default silently, while
 * text that does not parse gives it by way of WarnOnce, which remembers what it has reported.
 */
#include "platform/app/Settings.h"

#include "platform/core/Log.h"
#include "platform/datafile/Quote.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace rt {
namespace {

// The result is a view into the caller's text and lives only as long as that text. The casts to
// unsigned char are needed because std::isspace is undefined for negative values other than EOF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The whole text must be the number; "12abc" and "" are not numbers.
template <class T>
std::optional<T> Number(std::string_view text) {
  text = Trim(text);
  // std::from_chars rejects a leading plus, so "+5" is read as "5".
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // For an int, "1.5" stops at the point, short of the end, and a number out of range sets ec;
  // both give nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void Settings::Set(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else {
    it->second = std::string(value);
  }
}

std::optional<std::string> Settings::Assign(std::string_view assignment) {
  std::string_view text = Trim(assignment);
  if (text.starts_with("--set=")) {
    text.remove_prefix(6);
  } else if (text.starts_with("--set") && text.size() > 5 && std::isspace(static_cast<unsigned char>(text[5]))) {
    text = Trim(text.substr(5));
  }
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return "setting " + Quote(assignment) + ": expected key=value";
  }
  std::string_view key = Trim(text.substr(0, equals));
  if (key.empty()) return "setting " + Quote(assignment) + ": expected a key before '=', found none";
  Set(key, Trim(text.substr(equals + 1)));
  return std::nullopt;
}

bool Settings::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::Remove(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void Settings::Clear() { values_.clear(); }

std::optional<std::string> Settings::Find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(defaultValue) : it->second;
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // Set stores its text untrimmed, unlike Assign, so surrounding blanks are dropped here.
  std::string v = Lower(Trim(it->second));
  if (v == "true" || v == "1" || v == "yes" || v == "on") return true;
  if (v == "false" || v == "0" || v == "no" || v == "off") return false;
  WarnOnce(key, it->second, "true or false");
  return defaultValue;
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (auto v = Number<int>(it->second)) return *v;
  WarnOnce(key, it->second, "a whole number");
  return defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  // std::from_chars also reads "inf" and "nan" as floats; isfinite sends them to the warning and
  // the default.
  if (auto v = Number<float>(it->second); v && std::isfinite(*v)) return *v;
  WarnOnce(key, it->second, "a number");
  return defaultValue;
}

void Settings::WarnOnce(std::string_view key, const std::string& value, const char* expected) const {
  // Key and value are compared together, so another bad value under the same key warns again.
  // Clear and Remove leave this list alone.
  auto seen = std::find_if(warned_.begin(), warned_.end(),
                           [&](const auto& w) { return w.first == key && w.second == value; });
  if (seen != warned_.end()) return;
  warned_.emplace_back(std::string(key), value);
  LogWarning("setting " + OneLine(key) + " = " + Quote(value) + " is not " + expected + "; using the default");
}

}  // namespace rt
