#include "menu/AdsManager.h"

#include "menu/StoredKeys.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

namespace game {

using rt::PlayerPrefs;

namespace {
// Each finished upgrade video raises a value by this much while it is at most kUpgradeCeiling,
// so a value that starts at 0.33 takes exactly two upgrades (0.67, then 1.01).
constexpr float kUpgradeStep = 0.34f;
constexpr float kUpgradeCeiling = 0.9f;
// The video network's game identifier is used only when longer than this (in characters;
// identifiers are ASCII).
constexpr size_t kShortestIgnoredGameId = 4;
}  // namespace

RT_REGISTER(AdsManager) {
  RT_FIELD(PlexoAdsId);
  RT_FIELD(appId);
  RT_FIELD(AdmobInterstialID);
  RT_FIELD(AdmobBannerId);
  RT_OP(ShowInterstitial);
  RT_OP(ShowPlexoADS);
  RT_OP(ShowRewardedPlexoAd);
  RT_OP(showBanner);
  RT_OP(HideBanner);
}

AdsManager::AdsManager() {
  const rt::AdIdentifiers& ids = rt::AdIdentifiers::Current();
  PlexoAdsId = ids.videoGameId;
  appId = ids.appId;
  AdmobInterstialID = ids.interstitialUnitId;
  AdmobBannerId = ids.bannerUnitId;
}

void AdsManager::Start() {
  // A later copy (the menu loaded again) removes itself, but still runs the rest of the
  // set-up: the networks ignore a second start, and the surviving controller keeps its ads.
  if (!instance()) instance() = this;
  else if (instance().Get() != this) rt::Destroy(&gameObject());

  rt::Engine::Current().DontDestroyOnLoad(gameObject());
  initAdmob();
  if (PlexoAdsId.size() > kShortestIgnoredGameId && rt::VideoAds::IsSupported()) {
    rt::VideoAds::Initialize(PlexoAdsId);
  }
}

void AdsManager::OnDestroy() {
  if (instance().Get() == this) instance().Reset();
}

void AdsManager::initAdmob() {
  rt::DisplayAds::Initialize(appId);
  RequestInterstitial();
}

void AdsManager::RequestInterstitial() {
  interstitial = std::make_unique<rt::InterstitialAd>(AdmobInterstialID);
  interstitial->LoadAd(rt::AdRequest::Default());
}

void AdsManager::RequestBanner() {
  bannerView = std::make_unique<rt::BannerView>(AdmobBannerId, rt::AdSize::Banner, rt::AdPosition::Top);
  bannerView->LoadAd(rt::AdRequest::Default());
}

void AdsManager::ShowInterstitial() {
  // A shown interstitial is used up, so the next call finds it not loaded and asks again.
  if (interstitial && interstitial->IsLoaded()) interstitial->Show();
  else RequestInterstitial();
}

void AdsManager::ShowPlexoADS() {
  if (rt::VideoAds::IsReady()) {
    rt::ShowOptions options;
    options.resultCallback = [](rt::ShowResult) {};  // a plain video rewards nothing
    rt::VideoAds::Show(options);
  } else {
    ShowInterstitial();
  }
}

bool AdsManager::ShowRewardedVideo(const std::string& zone, std::optional<RewardRequest> request) {
  // Not ready: no fallback, and nothing is asked for.
  if (!(zone.empty() ? rt::VideoAds::IsReady() : rt::VideoAds::IsReady(zone))) return false;
  if (request) StoreRequest(*request);
  // The result arrives frames later; a controller destroyed meanwhile no longer takes it. The
  // request travels with the video, so whatever was stored in between, this video grants what
  // it was shown for.
  rt::ShowOptions options;
  options.resultCallback = [self = rt::Ref<AdsManager>(this), request](rt::ShowResult result) {
    AdsManager* ads = self.Get();
    if (!ads) return;
    if (request) StoreRequest(*request);
    ads->AdCallbackhandler(static_cast<int>(result));
  };
  if (zone.empty()) rt::VideoAds::Show(options);
  else rt::VideoAds::Show(zone, options);
  return true;
}

void AdsManager::StoreRequest(const RewardRequest& request) {
  const bool upgrade = request.kind == RewardRequest::Kind::Upgrade;
  PlayerPrefs::SetInt(keys::kCalledGunUnlock, upgrade ? 0 : 1);
  PlayerPrefs::SetInt(keys::kCalledGunUpgrade, upgrade ? 1 : 0);
  PlayerPrefs::SetInt(keys::kGunToUpgrade, request.gun);
  if (upgrade) PlayerPrefs::SetInt(keys::kPid, request.pid);
}

void AdsManager::showBanner() {
  if (bannerView) bannerView->Show();
}

void AdsManager::HideBanner() {
  if (bannerView) bannerView->Hide();
}

void AdsManager::AdCallbackhandler(int result) {
  switch (static_cast<rt::ShowResult>(result)) {
    case rt::ShowResult::Failed: rt::Log("I swear this has never happened to me before"); return;
    case rt::ShowResult::Skipped: rt::Log("Ad skipped. Son, I am dissapointed in you"); return;
    case rt::ShowResult::Finished: break;
    default: return;
  }

  // An unlock request comes before an upgrade request; each is cleared once granted.
  if (PlayerPrefs::GetInt(keys::kCalledGunUnlock) == 1) {
    PlayerPrefs::SetInt(keys::kCalledGunUnlock, 0);
    const int gun = PlayerPrefs::GetInt(keys::kGunToUpgrade);
    PlayerPrefs::SetInt(keys::GunUnlockedKey(gun), 1);
    PlayerPrefs::DeleteKey(keys::kGunToUpgrade);
  } else if (PlayerPrefs::GetInt(keys::kCalledGunUpgrade) == 1) {
    const int pid = PlayerPrefs::GetInt(keys::kPid);
    const int gun = PlayerPrefs::GetInt(keys::kGunToUpgrade);
    if (std::optional<std::string> key = keys::GunValueKey(pid, gun)) {
      const float value = PlayerPrefs::GetFloat(*key);
      if (value <= kUpgradeCeiling) PlayerPrefs::SetFloat(*key, value + kUpgradeStep);
    }
    PlayerPrefs::DeleteKey(keys::kGunToUpgrade);
    PlayerPrefs::SetInt(keys::kCalledGunUpgrade, 0);
  } else {
    return;
  }
  RewardedCallBack().Raise();
}

}  // namespace game
