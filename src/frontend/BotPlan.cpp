/*
 * Turns JSON into a BotPlan, giving up at the first fault found. LoadBotPlan reads and parses a
 * file and hands the document to ParseBotPlan, which also takes a value lying deeper in some other
 * document. PlanReader then descends from Plan through Steps to Step, lengthening the JSON path at
 * each level so that a refusal names the exact spot. Each check that fails fills the caller's
 * error and returns false straight up the chain.
 */
#include "frontend/BotPlan.h"

#include <cctype>
#include <cmath>

namespace frontend {

namespace {

using rt::json::Describe;
using rt::json::Json;
using rt::json::PointerToken;

// The cast matters: toupper is undefined for negative values, which non-ASCII bytes are where char
// is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Keeps references to the file name and the error, so both must outlive the reader.
class PlanReader {
 public:
  PlanReader(const std::string& file, rt::FileError& error) : file_(file), error_(error) {}

  // The result is false in every case, so a check can report and leave in one return statement. An
  // empty path means the document's root and is shown as "/".
  bool Refuse(const std::string& where, const std::string& message) {
    error_ = rt::FileError{file_, where.empty() ? "/" : where, message, 0, 0};
    return false;
  }

  // One step's own keys of `object`; "from-frame" is allowed when `planKeys` (a plan that is
  // one step).
  bool Step(const Json& object, const std::string& at, bool planKeys, BotStep& step) {
    if (!object.is_object()) return Refuse(at, "expected a bot step object (tap, hunt, ride or wait), found " + Describe(object));
    // Counts the keys that choose a kind: {"tap": "NEXT", "wait": 1} gives 2 and is refused after
    // the loop.
    int kinds = 0;
    for (const auto& [key, value] : object.items()) {
      const std::string where = at + PointerToken(key);
      if (key == "tap") {
        ++kinds;
        if (!value.is_string() || value.get<std::string>().empty())
          return Refuse(where, "expected the text of a button, found " + Describe(value));
        step.kind = BotStep::Kind::Tap;
        step.text = Upper(value.get<std::string>());
      } else if (key == "hunt") {
        ++kinds;
        if (!value.is_array() || value.empty()) return Refuse(where, "expected a list of tags, found " + Describe(value));
        // The index becomes part of the path, so a bad third tag is reported at ".../hunt/2".
        for (size_t i = 0; i < value.size(); ++i) {
          if (!value[i].is_string() || value[i].get<std::string>().empty())
            return Refuse(where + "/" + std::to_string(i), "expected a tag, found " + Describe(value[i]));
          step.tags.push_back(value[i].get<std::string>());
        }
        step.kind = BotStep::Kind::Hunt;
      } else if (key == "ride") {
        ++kinds;
        if (!value.is_string() || value.get<std::string>().empty())
          return Refuse(where, "expected the name of the object to ride to, found " + Describe(value));
        step.kind = BotStep::Kind::Ride;
        step.text = value.get<std::string>();
      } else if (key == "reach") {
        // The finite check is needed because a NaN makes both range comparisons false and would
        // pass them.
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 1 || value.get<double>() > 1000)
          return Refuse(where, "expected a reach from 1 to 1000 m, found " + Describe(value));
        // Stored whatever the kind, since the key that sets the kind may come later; the check
        // after the loop settles whether a reach belongs here.
        step.reachM = value.get<float>();
      } else if (key == "wait") {
        ++kinds;
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 || value.get<double>() > 3600)
          return Refuse(where, "expected seconds from 0 to 3600, found " + Describe(value));
        step.kind = BotStep::Kind::Wait;
        step.seconds = value.get<float>();
      } else if (key == "from-frame" && planKeys) {
        // Plan has already checked and stored this value.
        continue;
      } else if (key != "comment") {
        std::vector<std::string> known = {"tap", "hunt", "ride", "reach", "wait", "comment"};
        // Plan reads an object as a single step just when "steps" is absent, so a misspelling of
        // that key ends up here and needs it among the candidates.
        if (planKeys) known.insert(known.end(), {"from-frame", "steps"});
        return Refuse(where, "expected no such key" + rt::json::Suggest(key, known));
      }
    }
    // An empty object, or one with nothing but a comment, has a count of 0 and is refused here
    // rather than becoming the default wait of 0 s.
    if (kinds != 1) return Refuse(at, kinds == 0 ? "expected one of tap, hunt, ride or wait, found none" : "expected one of tap, hunt, ride or wait, found several");
    if (object.contains("reach") && step.kind != BotStep::Kind::Hunt) return Refuse(at + "/reach", "expected a reach only in a hunt step");
    return true;
  }

  // Refuses an empty list, so an accepted plan has at least one step. Items are read without the
  // plan's keys, which makes a "from-frame" inside a list item an unknown key.
  bool Steps(const Json& list, const std::string& at, BotPlan& plan) {
    if (!list.is_array() || list.empty()) return Refuse(at, "expected a list of bot steps, found " + Describe(list));
    for (size_t i = 0; i < list.size(); ++i) {
      BotStep step;
      if (!Step(list[i], at + "/" + std::to_string(i), false, step)) return false;
      plan.steps.push_back(std::move(step));
    }
    return true;
  }

  bool Plan(const Json& value, const std::string& at, BotPlan& plan) {
    if (value.is_array()) return Steps(value, at, plan);
    if (!value.is_object()) return Refuse(at, "expected a list of bot steps or a bot object, found " + Describe(value));
    if (value.contains("from-frame")) {
      const Json& from = value["from-frame"];
      // Must be an integer in the JSON itself: 300 passes, 300.0 does not.
      if (!from.is_number_integer() || from.get<int64_t>() < 1 || from.get<int64_t>() > 10'000'000)
        return Refuse(at + "/from-frame", "expected a frame from 1 to 10000000, found " + Describe(from));
      plan.fromFrame = from.get<int64_t>();
    }
    // Without "steps" the object is itself the one step, and "from-frame" may stand among its
    // keys.
    if (!value.contains("steps")) {
      BotStep step;
      if (!Step(value, at, true, step)) return false;
      plan.steps.push_back(std::move(step));
      return true;
    }
    // Beside "steps" a step's own keys are refused, so {"steps": [...], "tap": "NEXT"} fails at
    // the tap instead of silently losing it.
    for (const auto& [key, v] : value.items()) {
      if (key != "steps" && key != "from-frame" && key != "comment")
        return Refuse(at + PointerToken(key),
                      "expected no such key beside steps" + rt::json::Suggest(key, {"steps", "from-frame", "comment"}));
    }
    return Steps(value["steps"], at + "/steps", plan);
  }

 private:
  const std::string& file_;
  rt::FileError& error_;
};

}  // namespace

std::optional<BotPlan> ParseBotPlan(const Json& value, const std::string& file, const std::string& where,
                                    rt::FileError& error) {
  BotPlan plan;
  PlanReader reader(file, error);
  // A refusal may leave the plan partly filled; it is dropped here and never reaches the caller.
  if (!reader.Plan(value, where, plan)) return std::nullopt;
  return plan;
}

std::optional<BotPlan> LoadBotPlan(const std::filesystem::path& file, rt::FileError& error) {
  std::string text;
  if (!rt::json::ReadFile(file, "a bot file", text, error)) return std::nullopt;
  Json doc;
  if (!rt::json::Parse(text, file.string(), doc, error)) return std::nullopt;
  return ParseBotPlan(doc, file.string(), "", error);
}

}  // namespace frontend
