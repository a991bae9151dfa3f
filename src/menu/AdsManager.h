#pragma once
// AdsManager: the game's one advertising controller. The main menu scene holds it; the first
// one started becomes AdsManager::instance and survives every later scene load, and any later
// one (a second load of the menu) destroys its own object.
//
// It drives the banner/interstitial network (one interstitial kept loaded for pauses, a
// banner that nothing requests) and the video network (a plain video at the end of a mission,
// rewarded videos for the weapon shop). The result of a rewarded video arrives later, on the
// main thread; a finished one grants the reward the shop left pending in the preference store
// (CalledGunUnlock / CalledGunUpgrade, GunToUpgrade, pid) and then raises RewardedCallBack.
// Skipped and failed videos grant nothing and leave the pending request for the next one.
// Network failures are never shown to the player.
//
// Identifiers come from rt::AdIdentifiers::Current() when the controller is constructed and
// may be set per scene in its fields; they are read at set-up (Start).

#include "platform/ads/DisplayAds.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Component.h"
#include "platform/core/Notification.h"

#include <memory>
#include <string>

namespace game {

// The notification raised after a reward was granted; subscribers take no arguments and
// return nothing.
using RewardedAd = rt::Notification<>;

class AdsManager : public rt::Behaviour {
  RT_COMPONENT(AdsManager, rt::Behaviour)
 public:
  // The single controller of the process; missing before the first set-up and once destroyed.
  static inline rt::Ref<AdsManager> instance;
  std::string PlexoAdsId;         // video network game identifier; used only when longer than 4 characters
  std::string appId;              // banner/interstitial network application identifier
  std::string AdmobInterstialID;  // interstitial unit identifier
  std::string AdmobBannerId;      // banner unit identifier
  std::unique_ptr<rt::BannerView> bannerView;        // the banner RequestBanner created, if any
  std::unique_ptr<rt::InterstitialAd> interstitial;  // the interstitial most recently requested
  static inline int adNumber = 0;                    // not used by any behaviour
  // Process-wide: the weapon shop subscribes while its screen is active.
  static inline RewardedAd RewardedCallBack;

  AdsManager();

  void Start() override;
  void OnDestroy() override;

  // Shows the loaded interstitial, or requests a new one and shows nothing now.
  void ShowInterstitial();
  // Shows a plain (unrewarded) video of the default placement, else falls back to ShowInterstitial.
  void ShowPlexoADS();
  // Shows a rewarded video of placement `zone` (the empty text: the default placement) when it
  // is ready; otherwise does nothing. Its result goes to AdCallbackhandler.
  void ShowRewardedPlexoAd(const std::string& zone);
  // Show or hide the banner RequestBanner created; nothing before that.
  void showBanner();
  void HideBanner();

 private:
  void initAdmob();
  void RequestInterstitial();
  void RequestBanner();
  // `result` is the video network's code: 0 failed, 1 skipped, 2 finished.
  void AdCallbackhandler(int result);
};

}  // namespace game
