#pragma once
// Settings: a small store of text values under text keys, for everything about a run that
// is chosen from outside the game (application identifier, reachability, platform flags, ...).
//
// Values are set from code or from "key=value" assignments (the front end's "--set
// key=value"); any key may be set, known or not. Typed getters parse the text when asked and
// fall back to the caller's default when the key is missing; a value that does not parse as
// the asked type also gives the default and logs one warning per key and value. Keys are
// case-sensitive. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

class Settings {
 public:
  void Set(std::string_view key, std::string_view value);
  // Applies "key=value" (also "--set key=value" or "--set=key=value"). Spaces around the key
  // and the value are dropped; the value may be empty and may itself contain '='. Returns
  // nullopt, or one line saying what is wrong, the assignment quoted and escaped (nothing is
  // changed then): `setting "volume": expected key=value`.
  std::optional<std::string> Assign(std::string_view assignment);

  bool Has(std::string_view key) const;
  void Remove(std::string_view key);
  void Clear();

  // The text, or nullopt when the key is not set.
  std::optional<std::string> Find(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // true/false, 1/0, yes/no, on/off, in any letter case.
  bool GetBool(std::string_view key, bool defaultValue) const;
  int GetInt(std::string_view key, int defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;

  // Every setting, sorted by key.
  const std::map<std::string, std::string, std::less<>>& All() const { return values_; }

 private:
  void WarnOnce(std::string_view key, const std::string& value, const char* expected) const;

  std::map<std::string, std::string, std::less<>> values_;
  mutable std::vector<std::pair<std::string, std::string>> warned_;  // (key, value) already reported
};

}  // namespace rt
