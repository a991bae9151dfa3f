/*
 * Simulates both ad networks with one clock and one queue of timed events. Loads, placement fills
 * and shown videos become events through Schedule; BeginFrame advances the clock and hands the due
 * ones to Deliver, which updates the unit or placement and, for a video, calls the game back. A
 * placement cycles from fill attempt to ready to shown, and each finished video queues the next
 * attempt. Initialisation has to come before a load or show can succeed.
 */
#include "platform/ads/AdNetworks.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace rt {

namespace {
// Sums of frame times drift below the decimal delay they add up to; a due time this close
// counts as reached.
constexpr double kDueTolerance = 1e-6;

const char* KindName(const detail::AdUnit& unit) {
  return unit.kind == detail::AdUnit::Kind::Interstitial ? "interstitial" : "banner";
}
}  // namespace

const char* ShowResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Failed: return "failed";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Finished: return "finished";
  }
  return "unknown";
}

// The seed is read from the settings copy, which works because settings_ is declared before rng_.
// Changing the seed through Settings() later does not restart the random sequence.
AdNetworks::AdNetworks() : settings_(AdNetworkSettings::Current()), rng_(settings_.seed) {
  pending_.reserve(16);
  kept_.reserve(16);
  due_.reserve(16);
}

AdNetworks& AdNetworks::Current() { return Engine::Current().Get<AdNetworks>(); }

void AdNetworks::BeginFrame(float unscaledDeltaTime) {
  // Advances even with an empty queue, since Schedule measures delays from this clock.
  clock_ += unscaledDeltaTime;
  if (pending_.empty()) return;

  // Take the due events out first: delivering them may queue new ones.
  kept_.clear();
  due_.clear();
  // Whatever delivery queues lands in pending_, not in the due_ list being walked, so an event
  // with zero delay waits for the next BeginFrame.
  for (Event& e : pending_) (e.due <= clock_ + kDueTolerance ? due_ : kept_).push_back(std::move(e));
  pending_.swap(kept_);
  if (due_.empty()) return;
  // Events with equal due times fall back to issue order, because std::sort does not keep equal
  // elements in place.
  std::sort(due_.begin(), due_.end(),
            [](const Event& a, const Event& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (Event& e : due_) Deliver(e);
  due_.clear();
}

void AdNetworks::Schedule(Event event, double delaySeconds) {
  event.due = clock_ + std::max(0.0, delaySeconds);
  event.order = nextOrder_++;
  pending_.push_back(std::move(event));
}

void AdNetworks::Deliver(Event& event) {
  switch (event.kind) {
    case Event::Kind::UnitLoad: FinishLoad(event); break;
    case Event::Kind::PlacementFill: AttemptFill(event.placement); break;
    case Event::Kind::VideoResult: {
      // Only a video that really played ends playback and refills its placement. A refused show
      // may be answered while another video is still playing, so it must leave playing_ alone, and
      // it carries no placement index.
      if (event.played) {
        playing_ = false;
        Event next;
        next.kind = Event::Kind::PlacementFill;
        next.placement = event.placement;
        Schedule(std::move(next), settings_.videoReadyDelay);
      }
      ++record_.videoResults;
      record_.lastResult = event.result;
      LogEvent("ad", "video result: " + event.placementName + " " + ShowResultName(event.result));
      // Runs last, when the state and the record already show this result, so a callback that asks
      // for another video sees playback as over.
      if (event.callback) event.callback(event.result);
      break;
    }
  }
}

bool AdNetworks::Fills(AdFill fill, float chance) {
  switch (fill) {
    case AdFill::Always: return true;
    case AdFill::Never: return false;
    case AdFill::Random:
      // The certain cases return without a draw, so they do not advance the random sequence that
      // later fills and outcomes use.
      if (chance >= 1) return true;
      if (chance <= 0) return false;
      return rng_.Value01() < chance;
  }
  return false;
}

ShowResult AdNetworks::DrawOutcome() {
  switch (settings_.videoOutcome) {
    case VideoOutcome::Finished: return ShowResult::Finished;
    case VideoOutcome::Skipped: return ShowResult::Skipped;
    case VideoOutcome::Failed: return ShowResult::Failed;
    case VideoOutcome::Random: {
      // One draw is split into consecutive ranges. With the default shares 0.7 and 0.2, 0.5 is
      // finished, 0.8 is skipped (below 0.9) and 0.95 is failed.
      float v = rng_.Value01();
      if (v < settings_.finishedChance) return ShowResult::Finished;
      if (v < settings_.finishedChance + settings_.skippedChance) return ShowResult::Skipped;
      return ShowResult::Failed;
    }
  }
  return ShowResult::Failed;
}

// Banner/interstitial network.

void AdNetworks::InitializeDisplay(std::string_view appId) {
  ++record_.displayInitializations;
  if (displayInitialized_) return;  // the network keeps the identifier it started with
  // Leaves the network uninitialised, so a later call with an identifier can still start it.
  if (appId.empty()) {
    LogEvent("ad", "display network not initialised: empty application identifier");
    return;
  }
  displayInitialized_ = true;
  record_.appId = appId;
  LogEvent("ad", "display network initialised");
}

void AdNetworks::LoadUnit(const std::shared_ptr<detail::AdUnit>& unit) {
  const bool interstitial = unit->kind == detail::AdUnit::Kind::Interstitial;
  ++(interstitial ? record_.interstitialLoads : record_.bannerLoads);
  unit->state = detail::AdUnit::State::Loading;
  Event e;
  e.kind = Event::Kind::UnitLoad;
  e.unit = unit;
  // A new load outdates one still queued: the older event carries ticket 1, the unit now holds 2,
  // and FinishLoad drops the older event.
  e.ticket = ++unit->ticket;
  // The refusal is fixed at the time of the request; initialising the network during the delay
  // does not rescue this load. It is still reported only after the normal delay.
  if (!displayInitialized_) e.refusal = "network not initialised";
  else if (unit->unitId.empty()) e.refusal = "no unit identifier";
  Schedule(std::move(e), interstitial ? settings_.interstitialLoadDelay : settings_.bannerLoadDelay);
}

void AdNetworks::FinishLoad(Event& event) {
  std::shared_ptr<detail::AdUnit> unit = event.unit.lock();
  if (!unit || unit->ticket != event.ticket) return;  // dropped or superseded meanwhile
  const bool interstitial = unit->kind == detail::AdUnit::Kind::Interstitial;
  const char* refusal = event.refusal;
  // A load already refused skips Fills and so uses no random draw.
  if (!refusal && !Fills(settings_.displayFill, settings_.displayFillChance)) refusal = "no fill";
  if (refusal) {
    unit->state = detail::AdUnit::State::Failed;
    LogEvent("ad", std::string(KindName(*unit)) + " failed to load (" + refusal + ")");
    return;
  }
  unit->state = detail::AdUnit::State::Loaded;
  ++(interstitial ? record_.interstitialFills : record_.bannerFills);
  LogEvent("ad", std::string(KindName(*unit)) + " loaded");
}

void AdNetworks::ShowInterstitial(detail::AdUnit& unit) {
  if (unit.state != detail::AdUnit::State::Loaded) {
    LogEvent("ad", "interstitial not loaded, nothing shown");
    return;
  }
  // Leaving Loaded makes each fill good for one show; another needs a new load.
  unit.state = detail::AdUnit::State::Shown;
  ++record_.interstitialShows;
  record_.lastInterstitialUnit = unit.unitId;
  LogEvent("ad", "interstitial shown");
}

void AdNetworks::SetBannerVisible(detail::AdUnit& unit, bool visible) {
  unit.visible = visible;
  ++(visible ? record_.bannerShows : record_.bannerHides);
  LogEvent("ad", visible ? "banner shown" : "banner hidden");
}

// Video network.

void AdNetworks::InitializeVideo(std::string_view gameId) {
  ++record_.videoInitializations;
  if (videoInitialized_) return;
  if (!settings_.videoSupported) {
    LogEvent("ad", "video network not initialised: not supported on this platform");
    return;
  }
  if (gameId.empty()) {
    LogEvent("ad", "video network not initialised: empty game identifier");
    return;
  }
  videoInitialized_ = true;
  record_.gameId = gameId;
  LogEvent("ad", "video network initialised");
  placements_.clear();
  for (const std::string& name : settings_.placements) {
    // A repeated name is skipped, giving each placement one entry and one chain of fill attempts.
    if (FindPlacement(name) != kNoPlacement) continue;
    placements_.push_back({name, false});
    Event e;
    e.kind = Event::Kind::PlacementFill;
    // Events refer to placements by index, so entries must not be removed or reordered while
    // events are queued.
    e.placement = placements_.size() - 1;
    Schedule(std::move(e), settings_.videoReadyDelay);
  }
}

size_t AdNetworks::FindPlacement(std::string_view name) const {
  for (size_t i = 0; i < placements_.size(); ++i) {
    if (placements_[i].name == name) return i;
  }
  return kNoPlacement;
}

// A success queues nothing further, as the placement stays ready until shown. A miss queues
// another attempt after the same delay, without limit, so with fills set to Never the queue keeps
// an entry for each placement.
void AdNetworks::AttemptFill(size_t placement) {
  Placement& p = placements_[placement];
  if (Fills(settings_.videoFill, settings_.videoFillChance)) {
    p.ready = true;
    LogEvent("ad", "video ready: " + p.name);
    return;
  }
  LogEvent("ad", "video not filled: " + p.name);
  Event e;
  e.kind = Event::Kind::PlacementFill;
  e.placement = placement;
  Schedule(std::move(e), settings_.videoReadyDelay);
}

bool AdNetworks::VideoReady(std::string_view placement) const {
  // While one video plays, no placement counts as ready, even one that is filled.
  if (!videoInitialized_ || playing_) return false;
  size_t i = FindPlacement(placement.empty() ? std::string_view(settings_.defaultPlacement) : placement);
  return i != kNoPlacement && placements_[i].ready;
}

void AdNetworks::ShowVideo(std::string_view placement, const ShowOptions& options) {
  Event e;
  e.kind = Event::Kind::VideoResult;
  e.placementName = placement.empty() ? settings_.defaultPlacement : std::string(placement);
  e.callback = options.resultCallback;
  record_.lastPlacement = e.placementName;
  record_.lastShowWasDefault = placement.empty();

  if (!VideoReady(e.placementName)) {
    // The network answers a show it cannot serve with a failed result, later, like any other.
    ++record_.videoShowsRefused;
    LogEvent("ad", "video not ready, nothing shown: " + e.placementName);
    e.result = ShowResult::Failed;
    Schedule(std::move(e), settings_.videoResultDelay);
    return;
  }
  e.placement = FindPlacement(e.placementName);
  // Cleared only after the VideoReady check above, and set again by a fill attempt that succeeds
  // after the result.
  placements_[e.placement].ready = false;
  playing_ = true;
  e.played = true;
  // The outcome is drawn when the show starts, so changing the outcome settings before the result
  // arrives does not affect this video.
  e.result = DrawOutcome();
  ++record_.videoShows;
  LogEvent("ad", "video shown: " + e.placementName);
  Schedule(std::move(e), settings_.videoResultDelay);
}

}  // namespace rt
