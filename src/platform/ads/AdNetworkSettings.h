#pragma once
// Settings of the two in-process ad networks and the account identifiers the game uses with
// them.
//
// AdNetworkSettings decides how the networks behave: how long loads and results take, whether
// a load fills, what a rewarded video reports. AdIdentifiers holds the account identifiers of
// the build (application, ad units, video game id); the ads controller takes its defaults
// from it. Both have one process-wide current instance that the front end fills from its
// settings and that tests set. The networks copy AdNetworkSettings::Current() when an engine
// first uses them (AdNetworks::Settings() changes that copy afterwards); AdIdentifiers is read
// whenever a controller is constructed. Main thread only.
//
// From outside the build, every field of both is a setting named "ads." + the field's name
// (`--set ads.videoOutcome=skipped`, `--set ads.videoGameId=...`); ApplyAdSetting checks and
// applies one. The identifiers are settings, not secrets, but nothing writes them to the log.
//
// Every delay is in real seconds, counted with the engine's unscaled frame time: a paused
// game sets the time scale almost to zero, and ads must still load and finish meanwhile.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Whether a load (an interstitial, a banner, a video placement) fills.
enum class AdFill { Always, Never, Random };

// What a shown video reports through its result callback.
enum class VideoOutcome { Finished, Skipped, Failed, Random };

struct AdNetworkSettings {
  // Banner/interstitial network.
  float interstitialLoadDelay = 1.0f;  // from LoadAd to loaded or failed (s, unscaled)
  float bannerLoadDelay = 1.0f;        // from LoadAd to loaded or failed (s, unscaled)
  AdFill displayFill = AdFill::Always;
  float displayFillChance = 0.8f;  // chance a load fills when displayFill is Random (0..1)

  // Video network.
  bool videoSupported = true;    // what VideoAds::IsSupported() answers on this platform
  float videoReadyDelay = 2.0f;  // from Initialize, a finished show or an unfilled attempt to
                                 // a placement's next fill attempt (s, unscaled)
  float videoResultDelay = 0.5f; // from Show to the result callback (s, unscaled)
  AdFill videoFill = AdFill::Always;
  float videoFillChance = 0.8f;  // chance a placement fills when videoFill is Random (0..1)
  VideoOutcome videoOutcome = VideoOutcome::Finished;
  float finishedChance = 0.7f;   // share of Finished results when videoOutcome is Random
  float skippedChance = 0.2f;    // share of Skipped results when Random; the rest fail
  std::string defaultPlacement = "video";  // used when a call names no placement
  // Placements configured for the game; any other name is never ready.
  std::vector<std::string> placements = {"video", "rewardedVideo"};

  uint64_t seed = 0xAD5EED;  // random fills and outcomes (independent of the game's random)

  static AdNetworkSettings& Current();
};

// Account identifiers. The defaults are made-up samples in the networks' identifier forms,
// so a build without real identifiers still exercises every path, rewarded videos included.
struct AdIdentifiers {
  std::string appId = "sample-app-0000000000000000~0000000000";  // banner/interstitial application
  std::string interstitialUnitId = "sample-app-0000000000000000/0000000001";
  std::string bannerUnitId = "sample-app-0000000000000000/0000000002";
  std::string videoGameId = "sample-game-0000000";  // video network; empty: the network is not used

  static AdIdentifiers& Current();
};

// The prefix of every ad setting's name.
inline constexpr std::string_view kAdSettingPrefix = "ads.";

// Applies the setting `key` (with its "ads." prefix) to AdNetworkSettings::Current() or
// AdIdentifiers::Current(). Numbers are finite and not negative (chances from 0 to 1), switches
// true/false (1/0, yes/no, on/off), fills always/never/random, outcomes finished/skipped/
// failed/random, placements a comma-separated list. Returns nullopt, or one line naming the
// key and what is wrong, and then changes nothing:
//   setting "ads.videoFil": expected a known ad setting (did you mean "ads.videoFill"?)
std::optional<std::string> ApplyAdSetting(std::string_view key, std::string_view value);

}  // namespace rt
