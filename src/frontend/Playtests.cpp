#include "frontend/Playtests.h"

#include "platform/datafile/JsonFile.h"

#include <set>

namespace frontend {

namespace {

using rt::json::Json;
using rt::json::Describe;
using rt::json::PointerToken;

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<Playtest>> LoadPlaytests(const std::filesystem::path& manifest, rt::FileError& error) {
  std::string text;
  if (!rt::json::ReadFile(manifest, "a playtest manifest", text, error)) return std::nullopt;
  Json doc;
  if (!rt::json::Parse(text, manifest.string(), doc, error)) return std::nullopt;
  error = rt::FileError{manifest.string(), "", "", 0, 0};
  auto refuse = [&](std::string where, std::string message) {
    error.where = std::move(where);
    error.message = std::move(message);
    return std::nullopt;
  };
  if (!doc.is_object() || !doc.contains("playtests") || !doc["playtests"].is_array())
    return refuse("/", "expected an object with a \"playtests\" list, found " + Describe(doc));
  for (const auto& [key, value] : doc.items())
    if (key != "playtests" && key != "comment") return refuse(PointerToken(key), "expected no such key (playtests, comment)");

  std::vector<Playtest> out;
  std::set<std::string> names;
  const Json& list = doc["playtests"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "/playtests/" + std::to_string(i);
    const Json& entry = list[i];
    if (!entry.is_object()) return refuse(at, "expected a playtest object, found " + Describe(entry));
    Playtest p;
    for (const auto& [key, value] : entry.items()) {
      const std::string where = at + PointerToken(key);
      if (key == "name") {
        if (!value.is_string() || !ValidName(value.get<std::string>()))
          return refuse(where, "expected a name of letters, digits, - and _ (1 to 64), found " + Describe(value));
        p.name = value.get<std::string>();
        if (!names.insert(p.name).second) return refuse(where, "expected a name of its own, found " + rt::Quote(p.name) + " again");
      } else if (key == "scene") {
        if (!value.is_string() || value.get<std::string>().empty())
          return refuse(where, "expected a scene name, found " + Describe(value));
        p.scene = value.get<std::string>();
      } else if (key == "level") {
        if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 10000)
          return refuse(where, "expected a level number from 1 to 10000, found " + Describe(value));
        p.level = value.get<int>();
      } else if (key == "input") {
        if (!value.is_string() || value.get<std::string>().empty())
          return refuse(where, "expected an input file name, found " + Describe(value));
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
        const std::string v = value.is_string() ? value.get<std::string>() : "";
        if (v != "won" && v != "lost" && v != "none")
          return refuse(where, "expected won, lost or none, found " + Describe(value));
        p.expect = v;
      } else if (key == "to-the-end") {
        if (!value.is_boolean()) return refuse(where, "expected true or false, found " + Describe(value));
        p.toTheEnd = value.get<bool>();
      } else if (key != "comment") {
        return refuse(where, "expected no such key" +
                                 rt::json::Suggest(key, {"name", "scene", "level", "input", "frames", "expect", "to-the-end", "comment"}));
      }
    }
    for (const char* required : {"name", "level", "frames", "expect"})
      if (!entry.contains(required)) return refuse(at, std::string("expected a \"") + required + "\", found none");
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace frontend
