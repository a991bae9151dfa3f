#pragma once
// The banner/interstitial network's interface, as the game calls it: initialise with the
// application identifier, build an ad request, and create, load and show interstitials and
// banners by ad unit identifier.
//
// An ad object owns its own state; the network only looks at it while a load is under way,
// so dropping (or replacing) an ad object cancels its load. LoadAd returns at once: the ad is
// loaded, or has failed, after the load delay of AdNetworkSettings, on the main thread. A
// load fills only when the network was initialised before it and the unit identifier is not
// empty (and the fill setting lets it). An interstitial shows once: after Show it is no
// longer loaded. A banner is visible unless hidden, and is on screen while loaded and
// visible. The calls work on the networks of the current engine (AdNetworks). Main thread only.

#include <memory>
#include <string>
#include <string_view>

namespace rt {

namespace detail {
struct AdUnit;
}

class DisplayAds {
 public:
  // Starts the network; later calls change nothing.
  static void Initialize(std::string_view appId);
  static bool IsInitialized();
};

// Targeting options of a load. The in-process network has none, so every request is the
// default one; the type keeps the call sites in the network's shape.
struct AdRequest {
  static AdRequest Default() { return {}; }
};

enum class AdSize { Banner };  // the standard banner, 320 x 50 points
enum class AdPosition { Top, Bottom };

class InterstitialAd {
 public:
  explicit InterstitialAd(std::string unitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  const std::string& UnitId() const;
  // Starts loading; a load already under way is dropped in favour of this one.
  void LoadAd(const AdRequest& request);
  bool IsLoading() const;
  bool IsLoaded() const;
  // Shows it when loaded (it is then used up); otherwise only logs that nothing was shown.
  void Show();

 private:
  std::shared_ptr<detail::AdUnit> unit_;
};

class BannerView {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  const std::string& UnitId() const;
  AdSize Size() const { return size_; }
  AdPosition Position() const { return position_; }
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  void Show();
  void Hide();
  bool IsVisible() const;
  bool IsOnScreen() const { return IsLoaded() && IsVisible(); }

 private:
  std::shared_ptr<detail::AdUnit> unit_;
  AdSize size_;
  AdPosition position_;
};

}  // namespace rt
