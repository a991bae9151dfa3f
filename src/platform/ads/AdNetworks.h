#pragma once
// The two in-process ad networks of one engine: the banner/interstitial network and the video
// network, with their state, their clock and a record of what they were asked to do.
//
// AdNetworks is a runtime System created on first use (DisplayAds, VideoAds and the ad objects
// reach it through the current engine). Loads, placement fills and video results are queued
// with a due time and delivered in BeginFrame of a later frame, on the main thread, in order
// of due time and then of issue. The clock advances by the engine's unscaled frame time (real
// seconds, not capped), so a paused game still gets its ads. Something queued with no delay
// arrives at the next frame, never inside the call that queued it.
//
// Behaviour comes from a copy of AdNetworkSettings::Current() taken when the networks are
// created; Settings() changes that copy for what happens afterwards. Every shown ad and
// every load, fill and result is written to the log with kind "ad" and counted in Record().
// The log names placements but never an account identifier (application, unit, game): those
// are the build's settings and only Record() keeps them. Main thread only.

#include "platform/ads/AdNetworkSettings.h"
#include "platform/ads/DisplayAds.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// What the networks were asked to do and what they did, for tests and the event log.
struct AdRecord {
  // Banner/interstitial network.
  int displayInitializations = 0;  // Initialize calls, repeated ones included
  std::string appId;               // identifier the network was started with
  int interstitialLoads = 0;       // LoadAd calls
  int interstitialFills = 0;       // loads that ended loaded
  int interstitialShows = 0;       // interstitials shown
  std::string lastInterstitialUnit;  // unit of the last interstitial shown
  int bannerLoads = 0, bannerFills = 0, bannerShows = 0, bannerHides = 0;

  // Video network.
  int videoInitializations = 0;  // Initialize calls, repeated and refused ones included
  std::string gameId;            // identifier the network was started with
  int videoShows = 0;            // videos that started playing
  int videoShowsRefused = 0;     // Show calls of a placement that was not ready
  std::string lastPlacement;     // placement of the last Show call (the default's name if none given)
  bool lastShowWasDefault = false;  // the last Show call named no placement
  int videoResults = 0;             // results delivered (refused shows included)
  std::optional<ShowResult> lastResult;
};

namespace detail {
// One interstitial or banner as the network sees it. Its ad object owns it; the network holds
// it weakly while its load is under way.
struct AdUnit {
  enum class Kind { Interstitial, Banner };
  enum class State { Idle, Loading, Loaded, Failed, Shown };
  Kind kind = Kind::Interstitial;
  std::string unitId;
  State state = State::Idle;
  uint64_t ticket = 0;  // numbers the loads; only the newest one may finish
  bool visible = true;  // banners: shown unless hidden
};
}  // namespace detail

class AdNetworks final : public System {
 public:
  AdNetworks();
  // The networks of the current engine, created on first use.
  static AdNetworks& Current();

  int Order() const override { return -40; }  // before the game's frame, after input
  void BeginFrame(float unscaledDeltaTime) override;

  AdNetworkSettings& Settings() { return settings_; }
  const AdRecord& Record() const { return record_; }
  double Clock() const { return clock_; }  // real seconds the networks have run
  size_t PendingEvents() const { return pending_.size(); }
  bool VideoPlaying() const { return playing_; }

 private:
  friend class DisplayAds;
  friend class VideoAds;
  friend class InterstitialAd;
  friend class BannerView;

  static constexpr size_t kNoPlacement = ~size_t(0);

  struct Placement {
    std::string name;
    bool ready = false;
  };
  struct Event {
    enum class Kind { UnitLoad, PlacementFill, VideoResult };
    Kind kind = Kind::UnitLoad;
    double due = 0;
    uint64_t order = 0;
    // UnitLoad
    std::weak_ptr<detail::AdUnit> unit;
    uint64_t ticket = 0;
    const char* refusal = nullptr;  // why the load cannot fill, decided when it was asked
    // PlacementFill, VideoResult
    size_t placement = kNoPlacement;
    // VideoResult
    std::string placementName;
    ShowResult result = ShowResult::Failed;
    bool played = false;  // false: a refused show
    std::function<void(ShowResult)> callback;
  };

  void InitializeDisplay(std::string_view appId);
  void LoadUnit(const std::shared_ptr<detail::AdUnit>& unit);
  void ShowInterstitial(detail::AdUnit& unit);
  void SetBannerVisible(detail::AdUnit& unit, bool visible);
  void InitializeVideo(std::string_view gameId);
  bool VideoReady(std::string_view placement) const;
  void ShowVideo(std::string_view placement, const ShowOptions& options);

  void Schedule(Event event, double delaySeconds);
  void Deliver(Event& event);
  void FinishLoad(Event& event);
  void AttemptFill(size_t placement);
  size_t FindPlacement(std::string_view name) const;
  bool Fills(AdFill fill, float chance);
  ShowResult DrawOutcome();

  AdNetworkSettings settings_;
  AdRecord record_;
  RandomSource rng_;
  double clock_ = 0;
  uint64_t nextOrder_ = 0;
  bool displayInitialized_ = false;
  bool videoInitialized_ = false;
  bool playing_ = false;
  std::vector<Placement> placements_;
  std::vector<Event> pending_, kept_, due_;
};

}  // namespace rt
