/*
 * Holds the two process-wide settings objects and turns a textual key and value into a write to
 * one of them. A table pairs each setting name with a parser. ApplyAdSetting finds the entry and
 * runs its parser, which either explains what it expected or hands back a closure that does the
 * write. Because checking and storing are separate steps, a refused value leaves the settings as
 * they were.
 */
#include "platform/ads/AdNetworkSettings.h"

#include "platform/datafile/JsonFile.h"
#include "platform/datafile/Quote.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>

namespace rt {

AdNetworkSettings& AdNetworkSettings::Current() {
  static AdNetworkSettings settings;
  return settings;
}

AdIdentifiers& AdIdentifiers::Current() {
  static AdIdentifiers identifiers;
  return identifiers;
}

namespace {

// Goes through unsigned char because std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A parser checks the value and, when it is good, returns what stores it; otherwise it sets
// `expected` to the words of the refusal.
using Store = std::function<void()>;
using Parser = std::function<std::optional<Store>(std::string_view value, std::string& expected)>;

Parser Seconds(float AdNetworkSettings::*field) {
  return [field](std::string_view value, std::string& expected) -> std::optional<Store> {
    float v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The end check makes the number span the whole value, so "1.5s" is refused although 1.5
    // parses. An empty value fails through ec. The isfinite test is needed because from_chars also
    // accepts "inf" and "nan".
    if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(v) || v < 0) {
      expected = "a number of seconds, 0 or more";
      return std::nullopt;
    }
    return [field, v] { AdNetworkSettings::Current().*field = v; };
  };
}

Parser Chance(float AdNetworkSettings::*field) {
  return [field](std::string_view value, std::string& expected) -> std::optional<Store> {
    float v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (ec != std::errc() || end != value.data() + value.size() || !(v >= 0 && v <= 1)) {
      expected = "a chance from 0 to 1";
      return std::nullopt;
    }
    return [field, v] { AdNetworkSettings::Current().*field = v; };
  };
}

Parser Switch(bool AdNetworkSettings::*field) {
  return [field](std::string_view value, std::string& expected) -> std::optional<Store> {
    const std::string v = Lower(value);
    const bool on = v == "true" || v == "1" || v == "yes" || v == "on";
    // `on` alone cannot tell a false word from a misspelt one, so the false words are checked
    // before a value that is not `on` may be stored as false.
    if (!on && v != "false" && v != "0" && v != "no" && v != "off") {
      expected = "true or false";
      return std::nullopt;
    }
    return [field, on] { AdNetworkSettings::Current().*field = on; };
  };
}

Parser Fill(AdFill AdNetworkSettings::*field) {
  return [field](std::string_view value, std::string& expected) -> std::optional<Store> {
    const std::string v = Lower(value);
    // Starts at the value for "always", so the chain below only needs to reject words other than
    // that one.
    AdFill fill = AdFill::Always;
    if (v == "never") fill = AdFill::Never;
    else if (v == "random") fill = AdFill::Random;
    else if (v != "always") {
      expected = "always, never or random";
      return std::nullopt;
    }
    return [field, fill] { AdNetworkSettings::Current().*field = fill; };
  };
}

Parser Outcome() {
  return [](std::string_view value, std::string& expected) -> std::optional<Store> {
    const std::string v = Lower(value);
    // Preset for "finished", which passes through the chain without an assignment.
    VideoOutcome outcome = VideoOutcome::Finished;
    if (v == "skipped") outcome = VideoOutcome::Skipped;
    else if (v == "failed") outcome = VideoOutcome::Failed;
    else if (v == "random") outcome = VideoOutcome::Random;
    else if (v != "finished") {
      expected = "finished, skipped, failed or random";
      return std::nullopt;
    }
    return [outcome] { AdNetworkSettings::Current().videoOutcome = outcome; };
  };
}

// Owner is deduced from the member pointer, which lets one parser serve both settings structs
// through their Current(). The closure keeps its own copy of the text, since a string_view does
// not own what it points at.
template <class Owner>
Parser Text(std::string Owner::*field, bool mayBeEmpty) {
  return [field, mayBeEmpty](std::string_view value, std::string& expected) -> std::optional<Store> {
    if (value.empty() && !mayBeEmpty) {
      expected = "a name";
      return std::nullopt;
    }
    return [field, v = std::string(value)] { Owner::Current().*field = v; };
  };
}

Parser Placements() {
  return [](std::string_view value, std::string& expected) -> std::optional<Store> {
    std::vector<std::string> names;
    // The bound is <= so that an empty last name is still seen. "a, b" (size 4) gives "a", then
    // "b" after trimming, and ends with at = 5. "a," (size 2) runs once more at 2, finds an empty
    // name and is refused, as is an empty value.
    for (size_t at = 0; at <= value.size();) {
      const size_t comma = std::min(value.find(',', at), value.size());
      std::string_view name = value.substr(at, comma - at);
      while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      if (name.empty()) {
        expected = "placement names separated by commas";
        return std::nullopt;
      }
      names.emplace_back(name);
      at = comma + 1;
    }
    return [names] { AdNetworkSettings::Current().placements = names; };
  };
}

Parser Seed() {
  return [](std::string_view value, std::string& expected) -> std::optional<Store> {
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // For an unsigned type from_chars takes no minus sign and reports overflow through ec. It
    // reads decimal here, so "0x10" stops at the x and fails the end check.
    if (ec != std::errc() || end != value.data() + value.size()) {
      expected = "a whole number from 0 to 18446744073709551615";
      return std::nullopt;
    }
    return [v] { AdNetworkSettings::Current().seed = v; };
  };
}

struct Field {
  const char* name;  // after the prefix
  Parser parse;
};

const std::vector<Field>& Fields() {
  using S = AdNetworkSettings;
  using I = AdIdentifiers;
  // Built once, on the first call. Names must match the keys exactly, including case. The
  // identifiers may be set to empty, which leaves their network or unit unusable, but the default
  // placement may not, because it stands in for calls that name none.
  static const std::vector<Field> fields = {
      {"appId", Text(&I::appId, true)},
      {"interstitialUnitId", Text(&I::interstitialUnitId, true)},
      {"bannerUnitId", Text(&I::bannerUnitId, true)},
      {"videoGameId", Text(&I::videoGameId, true)},
      {"interstitialLoadDelay", Seconds(&S::interstitialLoadDelay)},
      {"bannerLoadDelay", Seconds(&S::bannerLoadDelay)},
      {"displayFill", Fill(&S::displayFill)},
      {"displayFillChance", Chance(&S::displayFillChance)},
      {"videoSupported", Switch(&S::videoSupported)},
      {"videoReadyDelay", Seconds(&S::videoReadyDelay)},
      {"videoResultDelay", Seconds(&S::videoResultDelay)},
      {"videoFill", Fill(&S::videoFill)},
      {"videoFillChance", Chance(&S::videoFillChance)},
      {"videoOutcome", Outcome()},
      {"finishedChance", Chance(&S::finishedChance)},
      {"skippedChance", Chance(&S::skippedChance)},
      {"defaultPlacement", Text(&S::defaultPlacement, false)},
      {"placements", Placements()},
      {"seed", Seed()},
  };
  return fields;
}

}  // namespace

std::optional<std::string> ApplyAdSetting(std::string_view key, std::string_view value) {
  // Collects the names passed over on the way; the list is used only when no entry matches, and by
  // then it holds the full table for the suggestion.
  std::vector<std::string> known;
  for (const Field& f : Fields()) {
    const std::string full = std::string(kAdSettingPrefix) + f.name;
    if (key != full) {
      known.push_back(full);
      continue;
    }
    std::string expected;
    std::optional<Store> store = f.parse(value, expected);
    if (!store) return "setting " + Quote(key) + ": expected " + expected + ", found " + (value.empty() ? "nothing" : Quote(value));
    (*store)();
    return std::nullopt;
  }
  return "setting " + Quote(key) + ": expected a known ad setting" + json::Suggest(key, known);
}

}  // namespace rt
