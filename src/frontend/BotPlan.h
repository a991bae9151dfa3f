#pragma once
// What a playtest bot is asked to do (see Bot.h): steps played in order, from a frame on.
// Written in JSON, in a file of its own (`wildrun run --bot FILE`) or as the "bot" field of a
// playtest in the manifest:
//   {"from-frame": 300, "steps": [{"tap": "PROCEED"}, {"hunt": ["GazzelleToShoot"]}, {"tap": "NEXT"}]}
// or a bare list of steps, or an object that is one step and may carry "from-frame":
//   {"from-frame": 300, "hunt": ["GazzelleToShoot", "Enemy"]}
// Steps:
//   {"tap": "TEXT"}           waits until an on-screen button reading TEXT (its label or its
//                             sprite's name, case ignored) is shown and reachable, and taps it;
//   {"hunt": ["Tag", ...], "reach": 80}
//                             hunts the living objects of these tags it sees, the nearest
//                             first; walks closer when one is beyond `reach` (m, default 80)
//                             or something stands between; lasts until the next step's button
//                             shows (for ever when it is the last step);
//   {"ride": "NAME"}          holds the throttle and steers the ridden vehicle towards the
//                             object named NAME when it is in view (straight on when not);
//                             lasts until the player is on foot under his own view;
//   {"wait": 1.5}             does nothing for this long (s of game time).
// from-frame: the first frame (1-based, as input scripts count) the bot acts in; default 1.
// Every object may have a "comment". Anything else is refused with one line naming the file,
// the JSON path, what was expected and what was found.

#include "platform/datafile/FileError.h"
#include "platform/datafile/JsonFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct BotStep {
  enum class Kind { Tap, Hunt, Ride, Wait };
  Kind kind = Kind::Wait;
  std::string text;               // Tap: the button's label, upper case; Ride: the object's name
  std::vector<std::string> tags;  // Hunt: the tags of what is hunted
  float reachM = 80;              // Hunt: furthest a shot is tried from (m)
  float seconds = 0;              // Wait: game time (s)
};

struct BotPlan {
  int64_t fromFrame = 1;
  std::vector<BotStep> steps;
};

// Checks `value`, found at JSON path `where` of `file`; nullopt with `error` set when refused.
std::optional<BotPlan> ParseBotPlan(const rt::json::Json& value, const std::string& file, const std::string& where,
                                    rt::FileError& error);
// Reads and checks a bot file.
std::optional<BotPlan> LoadBotPlan(const std::filesystem::path& file, rt::FileError& error);

}  // namespace frontend
