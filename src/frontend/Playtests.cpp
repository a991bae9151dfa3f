/*
 * Reads the list of playtests from a JSON manifest and provides the checks made around a run.
 * LoadPlaytests validates each entry and expands it into one Playtest, plus one more for each
 * further seed. Of the lists in a Playtest, `prefs` is meant for WriteStoredKeys before the run,
 * and `expectLog` and `expectKeys` for FindMissingLogLine and CheckStoredKeys after it. These
 * three answer with an empty string when there is nothing to report, and they share no state
 * beyond the files they are pointed at.
 */
#include "frontend/Playtests.h"

#include "frontend/BotPlan.h"
#include "platform/datafile/JsonFile.h"
#include "platform/prefs/PreferenceStore.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>

namespace frontend {

namespace {

using rt::json::Json;
using rt::json::Describe;
using rt::json::PointerToken;

// Float keys are sums of single-precision steps (0.33 + 0.34 ...): they match within this.
constexpr float kFloatTolerance = 1e-4f;

// The ranges are spelled out instead of calling isalnum, so the answer does not depend on the
// locale.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A float key's value as a person reads it, with a fraction whatever it holds ("1.0").
std::string Decimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
  std::string out = text;
  // "%.4g" prints 1.0 as "1", which would look like an integer key, so ".0" is added. Text that
  // already has a point or an exponent stays as it is, and the 'n' in the set does the same for
  // "inf" and "nan".
  if (out.find_first_of(".en") == std::string::npos) out += ".0";
  return out;
}

}  // namespace

// Stops at the first problem and then returns no list at all, even if earlier entries were good.
std::optional<std::vector<Playtest>> LoadPlaytests(const std::filesystem::path& manifest, rt::FileError& error) {
  std::string text;
  if (!rt::json::ReadFile(manifest, "a playtest manifest", text, error)) return std::nullopt;
  Json doc;
  if (!rt::json::Parse(text, manifest.string(), doc, error)) return std::nullopt;
  // The file name is filled in up front, so `refuse` adds only the place and the message. It stays
  // set on success too: callers must judge by the returned optional, not by `error`.
  error = rt::FileError{manifest.string(), "", "", 0, 0};
  auto refuse = [&](std::string where, std::string message) {
    error.where = std::move(where);
    error.message = std::move(message);
    return std::nullopt;
  };
  // The order of these tests matters: indexing `doc` with a key it lacks would insert a null, and
  // indexing a non-object would throw.
  if (!doc.is_object() || !doc.contains("playtests") || !doc["playtests"].is_array())
    return refuse("/", "expected an object with a \"playtests\" list, found " + Describe(doc));
  for (const auto& [key, value] : doc.items())
    if (key != "playtests" && key != "comment") return refuse(PointerToken(key), "expected no such key (playtests, comment)");

  std::vector<Playtest> out;
  // Covers the whole manifest, including the names made from seeds, so an entry called "A-seed1"
  // clashes with seed 1 of an entry "A".
  std::set<std::string> names;
  // Collected while an entry's keys are read and expanded only after the last one, because the
  // copies need the finished playtest.
  std::vector<uint64_t> seeds;
  const Json& list = doc["playtests"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "/playtests/" + std::to_string(i);
    const Json& entry = list[i];
    if (!entry.is_object()) return refuse(at, "expected a playtest object, found " + Describe(entry));
    Playtest p;
    seeds.clear();
    for (const auto& [key, value] : entry.items()) {
      const std::string where = at + PointerToken(key);
      if (key == "name") {
        // The type is tested first because get<std::string>() throws on any other type; the
        // branches below follow the same pattern.
        if (!value.is_string() || !ValidName(value.get<std::string>()))
          return refuse(where, "expected a name of letters, digits, - and _ (1 to 64), found " + Describe(value));
        p.name = value.get<std::string>();
        if (!names.insert(p.name).second) return refuse(where, "expected a name of its own, found " + rt::Quote(p.name) + " again");
      } else if (key == "scene") {
        if (!value.is_string() || value.get<std::string>().empty())
          return refuse(where, "expected a scene name, found " + Describe(value));
        p.scene = value.get<std::string>();
      } else if (key == "level") {
        // Read as 64 bits for the range test, so that a large number is refused before it is
        // narrowed to int.
        if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 10000)
          return refuse(where, "expected a level number from 1 to 10000, found " + Describe(value));
        p.level = value.get<int>();
      } else if (key == "input") {
        if (!value.is_string() || value.get<std::string>().empty())
          return refuse(where, "expected an input file name, found " + Describe(value));
        // Resolved against the manifest's folder, so the working directory does not matter.
        const std::filesystem::path file = manifest.parent_path() / value.get<std::string>();
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
          return refuse(where, "expected an input file beside the manifest, found no file " + rt::Quote(file.string()));
        p.input = file;
      } else if (key == "frames") {
        if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 10'000'000)
          return refuse(where, "expected a number of frames from 1 to 10000000, found " + Describe(value));
        p.frames = value.get<int>();
      } else if (key == "expect") {
        // Anything but a string becomes "", which matches none of the three words and is refused
        // by the same test.
        const std::string v = value.is_string() ? value.get<std::string>() : "";
        if (v != "won" && v != "lost" && v != "none")
          return refuse(where, "expected won, lost or none, found " + Describe(value));
        p.expect = v;
      } else if (key == "to-the-end") {
        if (!value.is_boolean()) return refuse(where, "expected true or false, found " + Describe(value));
        p.toTheEnd = value.get<bool>();
      } else if (key == "expect-keys" || key == "prefs") {
        // Both lists share this loop, but null is accepted only in "expect-keys": a key can be
        // expected to be absent, while there is no value to write for it.
        const bool given = key == "prefs";
        if (!value.is_object() || value.empty())
          return refuse(where, "expected an object of stored keys and their values, found " + Describe(value));
        for (const auto& [stored, expected] : value.items()) {
          StoredKey k;
          k.key = stored;
          if (stored.empty()) return refuse(where + "/", "expected a stored key's name, found an empty one");
          if (expected.is_null() && !given) {
            k.kind = StoredKey::Kind::Absent;
          } else if (expected.is_number_integer() && expected.get<int64_t>() >= INT32_MIN && expected.get<int64_t>() <= INT32_MAX) {
            k.kind = StoredKey::Kind::Int;
            k.intValue = expected.get<int>();
          } else if (expected.is_number_float()) {
            // The JSON spelling decides the kind: 1 makes an Int key and 1.0 a Float key, and
            // CheckStoredKeys treats the two as different.
            k.kind = StoredKey::Kind::Float;
            k.floatValue = expected.get<float>();
          } else {
            const char* wanted = given ? "expected a whole number or a number with a fraction, found "
                                       : "expected a whole number, a number with a fraction or null, found ";
            return refuse(where + PointerToken(stored), wanted + Describe(expected));
          }
          (given ? p.prefs : p.expectKeys).push_back(std::move(k));
        }
      } else if (key == "expect-log") {
        if (!value.is_array() || value.empty()) return refuse(where, "expected a list of \"kind: text\" lines, found " + Describe(value));
        for (size_t n = 0; n < value.size(); ++n) {
          const Json& line = value[n];
          const std::string text = line.is_string() ? line.get<std::string>() : "";
          const size_t colon = text.find(": ");
          // Both sides of the first ": " must hold something. In "mission: completed level 1" the
          // colon is at 7 and text follows; "mission: " is refused because 7 + 2 is its whole
          // length.
          if (colon == std::string::npos || colon == 0 || colon + 2 == text.size())
            return refuse(where + "/" + std::to_string(n), "expected a \"kind: text\" line, found " + Describe(line));
          p.expectLog.push_back(text);
        }
      } else if (key == "bot") {
        rt::FileError botError;
        // Only the success of the parse is used here, so that a bad plan is refused with the
        // manifest; the playtest keeps the plan as JSON text.
        if (!ParseBotPlan(value, manifest.string(), where, botError)) {
          error = botError;
          return std::nullopt;
        }
        p.bot = value.dump();
      } else if (key == "seeds") {
        if (!value.is_array() || value.empty()) return refuse(where, "expected a list of seeds, found " + Describe(value));
        for (size_t n = 0; n < value.size(); ++n) {
          // The unsigned test comes first because a seed above the int64_t range would turn
          // negative in the second one.
          if (!value[n].is_number_unsigned() && !(value[n].is_number_integer() && value[n].get<int64_t>() >= 0))
            return refuse(where + "/" + std::to_string(n), "expected a seed, a whole number from 0, found " + Describe(value[n]));
          seeds.push_back(value[n].get<uint64_t>());
        }
      } else if (key != "comment") {
        return refuse(where, "expected no such key" + rt::json::Suggest(key, {"name", "scene", "level", "input", "frames", "expect",
                                                                              "to-the-end", "prefs", "expect-keys", "expect-log",
                                                                              "bot", "seeds", "comment"}));
      }
    }
    // Checked after the loop, since the keys may come in any order.
    for (const char* required : {"name", "frames", "expect"})
      if (!entry.contains(required)) return refuse(at, std::string("expected a \"") + required + "\", found none");
    // The mission's scene plays the level it is given; the menu chooses its own.
    if (p.scene == "GamePlay" && !entry.contains("level")) return refuse(at, "expected a \"level\", found none");
    // Each further seed is a playtest of its own, after the one on the default seed.
    out.push_back(p);
    // With "seeds": [1, 1] the second round finds NAME-seed1 already taken and refuses the
    // manifest at /seeds/1.
    for (size_t n = 0; n < seeds.size(); ++n) {
      Playtest again = p;
      again.name = p.name + "-seed" + std::to_string(seeds[n]);
      again.seed = seeds[n];
      if (!names.insert(again.name).second)
        return refuse(at + "/seeds/" + std::to_string(n), "expected a seed that names a playtest of its own, found " +
                                                              rt::Quote(again.name) + " again");
      out.push_back(std::move(again));
    }
  }
  return out;
}

// Goes through the log once, with `next` marking the line being waited for, so each entry can
// satisfy one expectation at most and unrelated entries are passed over. If A then B is expected
// and the log shows B then A, A is found and B is returned. A log that cannot be opened yields no
// lines, so the first expectation comes back.
std::string FindMissingLogLine(const std::vector<std::string>& expected, const std::filesystem::path& log) {
  size_t next = 0;
  std::ifstream in(log);
  for (std::string line; next < expected.size() && std::getline(in, line);) {
    // With exceptions turned off, a line that is not valid JSON gives a discarded value, which is
    // no object and is skipped.
    const Json entry = Json::parse(line, nullptr, false);
    if (!entry.is_object()) continue;
    const std::string shown = entry.value("kind", "") + ": " + entry.value("text", "");
    if (shown.starts_with(expected[next])) ++next;
  }
  return next < expected.size() ? expected[next] : std::string();
}

// With no keys it returns before the folder or the store is touched.
std::string WriteStoredKeys(const std::vector<StoredKey>& keys, const std::filesystem::path& prefsFolder) {
  if (keys.empty()) return {};
  try {
    std::error_code ec;
    std::filesystem::create_directories(prefsFolder, ec);
    std::unique_ptr<rt::PreferenceStore> store = rt::PreferenceStore::Open(prefsFolder);
    for (const StoredKey& k : keys) {
      // Whatever is not Float is written as an integer, which relies on LoadPlaytests never
      // putting an Absent key into `prefs`.
      if (k.kind == StoredKey::Kind::Float) {
        store->SetFloat(k.key, k.floatValue);
      } else {
        store->SetInt(k.key, k.intValue);
      }
    }
  } catch (const rt::PrefsError& e) {
    return e.what();
  }
  return {};
}

std::string CheckStoredKeys(const std::vector<StoredKey>& expected, const std::filesystem::path& prefsFolder) {
  if (expected.empty()) return {};
  // Declared outside the try block because the comparisons below still need it.
  std::unique_ptr<rt::PreferenceStore> store;
  try {
    store = rt::PreferenceStore::Open(prefsFolder);
  } catch (const rt::PrefsError& e) {
    return e.what();
  }
  std::string differing;
  auto differs = [&](const StoredKey& k, const std::string& wanted, const std::string& found) {
    differing += (differing.empty() ? "" : "; ") + k.key + ": expected " + wanted + ", found " + found;
  };
  // Goes on after a mismatch, so one answer lists them all, joined by "; ".
  for (const StoredKey& k : expected) {
    // The store is asked for no kind directly, so the next step reads the key with two defaults:
    // an integer key holding 5 gives 5 both times, a float key gives 1 and then 2.
    const bool present = store->HasKey(k.key);
    // A key of the other kind reads as the default, whichever default is asked for.
    const bool isInt = present && store->GetInt(k.key, 1) == store->GetInt(k.key, 2);
    const std::string found = !present ? "none"
                              : isInt  ? std::to_string(store->GetInt(k.key))
                                       : Decimal(store->GetFloat(k.key));
    switch (k.kind) {
      case StoredKey::Kind::Absent:
        if (present) differs(k, "none", found);
        break;
      case StoredKey::Kind::Int:
        // The kind counts as well as the value: a stored float 1.0 does not meet an expected 1 and
        // is reported as "expected 1, found 1.0".
        if (!present || !isInt || store->GetInt(k.key) != k.intValue) differs(k, std::to_string(k.intValue), found);
        break;
      case StoredKey::Kind::Float:
        // Written as a negated <= so that a stored NaN, for which every comparison is false,
        // counts as a difference.
        if (!present || isInt || !(std::fabs(store->GetFloat(k.key) - k.floatValue) <= kFloatTolerance))
          differs(k, Decimal(k.floatValue), found);
        break;
    }
  }
  return differing;
}

}  // namespace frontend
