/*
 * Forwards the display-ad calls to whichever AdNetworks is current at the time of the call, so no
 * network is remembered here. Each ad object makes one shared AdUnit that carries its kind,
 * identifier, load state and visibility. Loading hands the network the shared pointer, while
 * showing and hiding pass a plain reference. The state queries read the unit directly and never
 * ask the network.
 */
#include "platform/ads/DisplayAds.h"

#include "platform/ads/AdNetworks.h"

namespace rt {

void DisplayAds::Initialize(std::string_view appId) { AdNetworks::Current().InitializeDisplay(appId); }
bool DisplayAds::IsInitialized() { return AdNetworks::Current().displayInitialized_; }

InterstitialAd::InterstitialAd(std::string unitId) : unit_(std::make_shared<detail::AdUnit>()) {
  unit_->kind = detail::AdUnit::Kind::Interstitial;
  unit_->unitId = std::move(unitId);
}

InterstitialAd::~InterstitialAd() = default;

const std::string& InterstitialAd::UnitId() const { return unit_->unitId; }
void InterstitialAd::LoadAd(const AdRequest&) { AdNetworks::Current().LoadUnit(unit_); }
bool InterstitialAd::IsLoading() const { return unit_->state == detail::AdUnit::State::Loading; }
bool InterstitialAd::IsLoaded() const { return unit_->state == detail::AdUnit::State::Loaded; }
void InterstitialAd::Show() { AdNetworks::Current().ShowInterstitial(*unit_); }

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unit_(std::make_shared<detail::AdUnit>()), size_(size), position_(position) {
  unit_->kind = detail::AdUnit::Kind::Banner;
  unit_->unitId = std::move(unitId);
}

BannerView::~BannerView() = default;

const std::string& BannerView::UnitId() const { return unit_->unitId; }
void BannerView::LoadAd(const AdRequest&) { AdNetworks::Current().LoadUnit(unit_); }
bool BannerView::IsLoaded() const { return unit_->state == detail::AdUnit::State::Loaded; }
void BannerView::Show() { AdNetworks::Current().SetBannerVisible(*unit_, true); }
void BannerView::Hide() { AdNetworks::Current().SetBannerVisible(*unit_, false); }
// Reads the flag alone: a visible banner that has not loaded gives true here but false from
// IsOnScreen.
bool BannerView::IsVisible() const { return unit_->visible; }

}  // namespace rt
