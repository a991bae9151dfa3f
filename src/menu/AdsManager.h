#pragma once
// AdsManager: the game's one advertising controller. The main menu scene holds it; the first
// one started becomes AdsManager::instance and survives every later scene load, and any later
// one (a second load of the menu) destroys its own object.
//
// It drives the banner/interstitial network (one interstitial kept loaded for pauses, a
// banner that nothing requests) and the video network (a plain video at the end of a mission,
// rewarded videos for the weapon shop). A rewarded video carries the reward it was asked for:
// only a video that is really shown records its request in the preference store
// (CalledGunUnlock / CalledGunUpgrade, GunToUpgrade, pid), and its result, which arrives
// later on the main thread, grants exactly that request when the video finished, then raises
// RewardedCallBack. Skipped and failed videos grant nothing; a video that was not ready asks
// for nothing, so no later video can grant a request that no video was shown for.
// Network failures are never shown to the player.
//
// Identifiers come from rt::AdIdentifiers::Current() when the controller is constructed and
// may be set per scene in its fields; they are read at set-up (Start).

#include "platform/ads/DisplayAds.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "session/Session.h"

#include <memory>
#include <optional>
#include <string>

namespace game {

// The notification raised after a reward was granted; subscribers take no arguments and
// return nothing.
using RewardedAd = rt::Notification<>;

// What a rewarded video is shown for.
struct RewardRequest {
  enum class Kind { Unlock, Upgrade } kind = Kind::Unlock;
  int gun = 0;  // gun number the reward applies to
  int pid = 0;  // value an upgrade raises (0 damage, 1 capacity, 2 stability)
};

class AdsManager : public rt::Behaviour {
  RT_COMPONENT(AdsManager, rt::Behaviour)
 public:
  // The single controller of the process; missing before the first set-up and once destroyed.
  static rt::Ref<AdsManager>& instance() { return Session::Current().adsManager; }
  std::string PlexoAdsId;         // video network game identifier; used only when longer than 4 characters
  std::string appId;              // banner/interstitial network application identifier
  std::string AdmobInterstialID;  // interstitial unit identifier
  std::string AdmobBannerId;      // banner unit identifier
  std::unique_ptr<rt::BannerView> bannerView;        // the banner RequestBanner created, if any
  std::unique_ptr<rt::InterstitialAd> interstitial;  // the interstitial most recently requested
  static int& adNumber() { return Session::Current().adNumber; }  // not used by any behaviour
  // Kept in the run's session: the weapon shop subscribes while its screen is active.
  static RewardedAd& RewardedCallBack() { return Session::Current().RewardedCallBack; }

  AdsManager();

  void Start() override;
  void OnDestroy() override;

  // Shows the loaded interstitial, or requests a new one and shows nothing now.
  void ShowInterstitial();
  // Shows a plain (unrewarded) video of the default placement, else falls back to ShowInterstitial.
  void ShowPlexoADS();
  // Shows a rewarded video of placement `zone` (the empty text: the default placement) when
  // one is ready, and returns whether it did; otherwise does nothing. With a `request`, the
  // request is stored only once the video shows, and stored again when its result arrives, so
  // the result grants what this video was shown for; without one, the result grants whatever
  // the stored keys hold. The result goes to AdCallbackhandler.
  bool ShowRewardedVideo(const std::string& zone, std::optional<RewardRequest> request);
  // The same, for the request already in the stored keys (the operation scenes may bind).
  void ShowRewardedPlexoAd(const std::string& zone) { ShowRewardedVideo(zone, std::nullopt); }
  // Show or hide the banner RequestBanner created; nothing before that.
  void showBanner();
  void HideBanner();

 private:
  void initAdmob();
  void RequestInterstitial();
  void RequestBanner();
  // `result` is the video network's code: 0 failed, 1 skipped, 2 finished. A finished video
  // grants the request recorded in the stored keys.
  void AdCallbackhandler(int result);
  // Records `request` in the stored keys as the one pending reward.
  static void StoreRequest(const RewardRequest& request);
};

}  // namespace game
