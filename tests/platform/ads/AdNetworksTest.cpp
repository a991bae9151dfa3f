// The in-process ad networks: loads, fills and video results arrive frames later, on the
// network's own real-time clock, as the settings decide.

#include "platform/ads/AdNetworks.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr float kDt = 0.1f;  // frame time of every test (s)

// Rounded, not cut off: 0.1f is not exactly a tenth, so a quotient just under a whole number would
// otherwise lose a frame. Frames(0.5f) is 5 and Frames(1.0f) is 10.
int Frames(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

class AdNetworksTest : public testing::Test {
 protected:
  // The settings are shared through Current() and outlive a test, so they go back to their
  // defaults on both sides of it. The tests that set no delays count on those defaults: 1 s for a
  // load, 2 s until a video is ready, 0.5 s for its result.
  void SetUp() override { rt::AdNetworkSettings::Current() = {}; }
  void TearDown() override { rt::AdNetworkSettings::Current() = {}; }
  // One capture serves the whole test, so a test that loops over cases has to clear it on each
  // pass before counting lines.
  rt::LogCapture log;
};

TEST_F(AdNetworksTest, InterstitialLoadsAfterItsDelayOnRealTimeAndShowsOnce) {
  // At 1e-15 game time all but stands still. A load counted on scaled time would have gone about
  // 1e-15 s after ten frames and would still be loading.
  for (float timeScale : {1.0f, 1e-15f}) {
    SCOPED_TRACE("time scale " + std::to_string(timeScale));
    // The engine is built anew on each pass, and the record is expected to start over with it:
    // interstitialShows must be 1 both times, not 1 and then 2.
    rt::Engine engine;
    engine.SetTimeScale(timeScale);
    log.Clear();
    rt::DisplayAds::Initialize("app-1");
    rt::InterstitialAd ad("unit-1");
    ad.LoadAd(rt::AdRequest::Default());
    EXPECT_TRUE(ad.IsLoading()) << "a load never finishes inside the call";

    // Nine frames and then a single one pin the delay to one exact frame: not loaded at 0.9 s,
    // loaded at 1.0 s.
    engine.RunFrames(Frames(1.0f) - 1, kDt);
    EXPECT_FALSE(ad.IsLoaded()) << "0.9 s after the request the interstitial should still be loading";
    engine.Frame(kDt);
    ASSERT_TRUE(ad.IsLoaded()) << "1 s of frames after the request it should be loaded, paused game or not";

    ad.Show();
    EXPECT_FALSE(ad.IsLoaded()) << "a shown interstitial is used up";
    // The second call finds nothing loaded. It must leave the count of shows at 1 and write its
    // own log line, which is why the record is read only after both calls.
    ad.Show();
    const rt::AdRecord& record = rt::AdNetworks::Current().Record();
    EXPECT_EQ(record.interstitialShows, 1);
    EXPECT_EQ(record.lastInterstitialUnit, "unit-1");
    EXPECT_EQ(log.Count("interstitial shown"), 1u);
    EXPECT_EQ(log.Count("interstitial not loaded, nothing shown"), 1u);
  }
}

// A load that is bound to fail must still look like any other until its delay is over, so callers
// cannot come to rely on an early failure.
TEST_F(AdNetworksTest, LoadsThatCannotFillFailOnlyWhenTheirDelayIsOver) {
  struct Case {
    const char* what;
    bool initialise;
    const char* unit;
    rt::AdFill fill;
    bool loads;
    const char* line;
  };
  // Each failing row has just one thing wrong, so its log line can only come from that cause; the
  // last row is the control that fills.
  const Case cases[] = {
      {"network not started", false, "u", rt::AdFill::Always, false,
       "interstitial failed to load (network not initialised)"},
      {"no unit identifier", true, "", rt::AdFill::Always, false, "interstitial failed to load (no unit identifier)"},
      {"no fill", true, "u", rt::AdFill::Never, false, "interstitial failed to load (no fill)"},
      {"fills", true, "u", rt::AdFill::Always, true, "interstitial loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Engine engine;
    log.Clear();
    // Set on every pass, so that each row runs with its own fill whatever the row before it used.
    rt::AdNetworks::Current().Settings().displayFill = c.fill;
    if (c.initialise) rt::DisplayAds::Initialize("app-1");
    rt::InterstitialAd ad(c.unit);
    ad.LoadAd(rt::AdRequest::Default());
    engine.RunFrames(Frames(1.0f) - 1, kDt);
    EXPECT_TRUE(ad.IsLoading()) << "the outcome is not known before the load delay";
    engine.Frame(kDt);
    EXPECT_EQ(ad.IsLoaded(), c.loads);
    // A failure ends the loading state as well, so after the delay a failed ad is neither loading
    // nor loaded.
    EXPECT_FALSE(ad.IsLoading());
    EXPECT_EQ(log.Count(c.line), 1u);
  }
}

TEST_F(AdNetworksTest, DroppedOrReloadedAdsNeverFinishAnOldLoad) {
  rt::Engine engine;
  rt::DisplayAds::Initialize("app-1");
  // Held by pointer so that the ad can be destroyed in the middle of the test while its load is
  // still under way.
  auto dropped = std::make_unique<rt::InterstitialAd>("old");
  dropped->LoadAd(rt::AdRequest::Default());
  engine.RunFrames(Frames(0.5f), kDt);
  dropped.reset();  // replaced while loading, as a new request does

  // The times on the network's clock: the old ad's load was due at 1.0 s, this ad's first load
  // starts at 0.5 s and would be due at 1.5 s, and its second starts at 1.0 s and is due at 2.0 s.
  // The checks stand at 1.5 s and 2.0 s.
  rt::InterstitialAd reloaded("new");
  reloaded.LoadAd(rt::AdRequest::Default());
  engine.RunFrames(Frames(0.5f), kDt);
  reloaded.LoadAd(rt::AdRequest::Default());  // starts over
  engine.RunFrames(Frames(0.5f), kDt);
  EXPECT_FALSE(reloaded.IsLoaded()) << "1 s after the first load but 0.5 s after the second: still loading";
  engine.RunFrames(Frames(0.5f), kDt);
  EXPECT_TRUE(reloaded.IsLoaded());

  const rt::AdRecord& record = rt::AdNetworks::Current().Record();
  // Requests are counted when they are made, the abandoned ones included: one for the old ad and
  // two for the new one.
  EXPECT_EQ(record.interstitialLoads, 3);
  EXPECT_EQ(record.interstitialFills, 1) << "only the newest load of a living ad finishes";
  // Abandoned loads must leave nothing waiting in the queue either.
  EXPECT_EQ(rt::AdNetworks::Current().PendingEvents(), 0u);
}

TEST_F(AdNetworksTest, BannerIsOnScreenWhileLoadedAndNotHidden) {
  rt::Engine engine;
  rt::DisplayAds::Initialize("app-1");
  rt::BannerView banner("banner-1", rt::AdSize::Banner, rt::AdPosition::Top);
  // Visibility is what the caller asked for and is true from the start; being on screen also needs
  // a finished load.
  EXPECT_TRUE(banner.IsVisible());
  EXPECT_FALSE(banner.IsOnScreen()) << "nothing to show before it loads";
  banner.LoadAd(rt::AdRequest::Default());
  engine.RunFrames(Frames(1.0f), kDt);
  EXPECT_TRUE(banner.IsOnScreen());
  banner.Hide();
  EXPECT_FALSE(banner.IsOnScreen());
  // No frame runs between hiding and showing, so the banner must come back with the ad it already
  // has, without a new load.
  banner.Show();
  EXPECT_TRUE(banner.IsOnScreen());
  // The whole list is compared, in order, so an extra line, such as one with the unit or app name
  // in it, fails the test.
  EXPECT_EQ(log.Lines("ad"), (std::vector<std::string>{"display network initialised", "banner loaded", "banner hidden",
                                                        "banner shown"}))
      << "the log names no account identifier";
}

TEST_F(AdNetworksTest, PlacementsAreReadyAfterTheDelayAndAgainAfterEachResult) {
  rt::Engine engine;
  std::vector<rt::ShowResult> results;
  rt::ShowOptions options;
  options.resultCallback = [&](rt::ShowResult r) { results.push_back(r); };

  EXPECT_FALSE(rt::VideoAds::IsReady()) << "not ready before the network is started";
  // The callback must not run inside Show, even when the network was never started; the refusal
  // arrives through the same path as a real result, 0.5 s later.
  rt::VideoAds::Show(options);
  EXPECT_TRUE(results.empty()) << "even a refused show reports later";
  engine.RunFrames(Frames(0.5f), kDt);
  EXPECT_EQ(results, (std::vector{rt::ShowResult::Failed}));

  rt::VideoAds::Initialize("game-1");
  engine.RunFrames(Frames(2.0f) - 1, kDt);
  EXPECT_FALSE(rt::VideoAds::IsReady()) << "1.9 s after the start nothing is ready yet";
  engine.Frame(kDt);
  EXPECT_TRUE(rt::VideoAds::IsReady());
  EXPECT_TRUE(rt::VideoAds::IsReady("video")) << "the default placement by name";
  EXPECT_TRUE(rt::VideoAds::IsReady("rewardedVideo"));
  EXPECT_FALSE(rt::VideoAds::IsReady("bonus")) << "a placement the network does not have is never ready";

  // From here the two placements part: "video" keeps its fill and is only blocked during playback,
  // while "rewardedVideo" has used its fill up and waits 2 s, counted from the result and not from
  // the show.
  rt::VideoAds::Show("rewardedVideo", options);
  EXPECT_TRUE(rt::AdNetworks::Current().VideoPlaying());
  EXPECT_FALSE(rt::VideoAds::IsReady()) << "nothing is ready while a video plays";
  engine.RunFrames(Frames(0.5f), kDt);
  EXPECT_EQ(results.back(), rt::ShowResult::Finished);
  EXPECT_TRUE(rt::VideoAds::IsReady()) << "the other placement is ready again once the video ended";
  EXPECT_FALSE(rt::VideoAds::IsReady("rewardedVideo")) << "the shown placement needs a new fill";
  engine.RunFrames(Frames(2.0f), kDt);
  EXPECT_TRUE(rt::VideoAds::IsReady("rewardedVideo")) << "2 s after the result it is filled again";

  const rt::AdRecord& record = rt::AdNetworks::Current().Record();
  EXPECT_EQ(record.videoShows, 1);
  // The refused show from before the start has its own counter and does not add to videoShows.
  EXPECT_EQ(record.videoShowsRefused, 1);
  EXPECT_EQ(record.lastPlacement, "rewardedVideo");
  // This show named its placement, unlike the refused one before it, which took the default.
  EXPECT_FALSE(record.lastShowWasDefault);
  EXPECT_EQ(log.Count("video shown: rewardedVideo"), 1u);
}

TEST_F(AdNetworksTest, OutcomeSettingDecidesTheResultCode) {
  struct Case {
    rt::VideoOutcome outcome;
    int code;
  };
  // The numbers pin the values of the ShowResult enumerators, so reordering that enum fails here.
  for (Case c : {Case{rt::VideoOutcome::Finished, 2}, Case{rt::VideoOutcome::Skipped, 1},
                 Case{rt::VideoOutcome::Failed, 0}}) {
    // Set before the engine is built, so the networks have the outcome from their start.
    rt::AdNetworkSettings::Current().videoOutcome = c.outcome;
    rt::Engine engine;
    rt::VideoAds::Initialize("game-1");
    engine.RunFrames(Frames(2.0f), kDt);
    // Empty until the callback runs. A plain int starting at 0 could not tell "no result yet" from
    // Failed, whose code is 0.
    std::optional<int> code;
    rt::ShowOptions options;
    options.resultCallback = [&](rt::ShowResult r) { code = static_cast<int>(r); };
    rt::VideoAds::Show(options);
    engine.RunFrames(Frames(0.5f) - 1, kDt);
    EXPECT_FALSE(code) << "the result takes 0.5 s";
    engine.Frame(kDt);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(AdNetworksTest, UnsupportedPlatformAndRepeatedStartsChangeNothing) {
  {
    rt::AdNetworkSettings::Current().videoSupported = false;
    // This engine lives only in the inner block, so it is gone before the supported case builds
    // its own.
    rt::Engine engine;
    EXPECT_FALSE(rt::VideoAds::IsSupported());
    rt::VideoAds::Initialize("game-1");
    // 3 s is well past the 2 s ready delay, so a video that is not ready now was refused and is
    // not merely late.
    engine.RunFrames(Frames(3.0f), kDt);
    EXPECT_FALSE(rt::VideoAds::IsInitialized());
    EXPECT_FALSE(rt::VideoAds::IsReady());
  }
  rt::AdNetworkSettings::Current().videoSupported = true;
  rt::Engine engine;
  rt::DisplayAds::Initialize("app-1");
  rt::DisplayAds::Initialize("app-2");
  rt::VideoAds::Initialize("game-1");
  engine.RunFrames(Frames(1.0f), kDt);
  // Called halfway through the delay. Had it restarted the wait, the first video would be ready at
  // 3 s and the check at 2 s would fail.
  rt::VideoAds::Initialize("game-2");
  engine.RunFrames(Frames(1.0f), kDt);
  EXPECT_TRUE(rt::VideoAds::IsReady()) << "a second start does not restart the ready delay";
  const rt::AdRecord& record = rt::AdNetworks::Current().Record();
  EXPECT_EQ(record.appId, "app-1");
  EXPECT_EQ(record.gameId, "game-1");
  // Repeated starts are counted, but the identifiers of the first one stay.
  EXPECT_EQ(record.displayInitializations, 2);
  EXPECT_EQ(record.videoInitializations, 2);
}

// Random fills and outcomes come from the networks' own seeded source: the same seed gives
// the same run, and both kinds of result do occur.
TEST_F(AdNetworksTest, RandomFillsAndOutcomesRepeatWithTheSeed) {
  rt::AdNetworkSettings& s = rt::AdNetworkSettings::Current();
  s.displayFill = rt::AdFill::Random;
  s.displayFillChance = 0.5f;
  s.videoOutcome = rt::VideoOutcome::Random;
  // Both video delays are far shorter than the 1 s round below, so a result and the next fill fit
  // into one round.
  s.videoReadyDelay = 0.1f;
  s.videoResultDelay = 0.1f;
  // Each call builds a new engine under unchanged settings, so the random source starts from the
  // same seed. The trace holds L or - for a load and a digit for a video's result code.
  auto run = [] {
    std::string trace;
    rt::Engine engine;
    rt::DisplayAds::Initialize("app-1");
    rt::VideoAds::Initialize("game-1");
    rt::InterstitialAd ad("u");
    rt::ShowOptions options;
    options.resultCallback = [&](rt::ShowResult r) { trace += static_cast<char>('0' + static_cast<int>(r)); };
    for (int i = 0; i < 40; ++i) {
      ad.LoadAd(rt::AdRequest::Default());
      engine.RunFrames(Frames(1.0f), kDt);
      trace += ad.IsLoaded() ? 'L' : '-';
      // A video shown here reports during the next round's frames, so its digit comes before that
      // round's letter. The one shown in the last round has no frames left to report in.
      if (rt::VideoAds::IsReady()) rt::VideoAds::Show(options);
    }
    return trace;
  };
  const std::string first = run();
  EXPECT_EQ(run(), first);
  for (char c : {'L', '-', '0', '1', '2'}) EXPECT_NE(first.find(c), std::string::npos) << c << " in " << first;
}

// Ad settings given from outside the build: each reaches its field, and a refusal names the
// key and changes nothing.
TEST_F(AdNetworksTest, AdSettingsReachTheirFieldsOrAreRefusedWithOneLine) {
  // The fixture resets the network settings but not the identifiers, so they are kept here and put
  // back on the last line.
  rt::AdIdentifiers saved = rt::AdIdentifiers::Current();
  const rt::AdNetworkSettings& s = rt::AdNetworkSettings::Current();
  const rt::AdIdentifiers& ids = rt::AdIdentifiers::Current();
  // An empty result means the setting was accepted; otherwise it holds the one line that explains
  // the refusal.
  EXPECT_EQ(rt::ApplyAdSetting("ads.videoGameId", "game-7"), std::nullopt);
  EXPECT_EQ(rt::ApplyAdSetting("ads.appId", ""), std::nullopt) << "an empty identifier turns the network off";
  // The accepted values also show how loosely text is read: a capital letter in an outcome, "off"
  // for false, a delay of exactly 0, and a space after the comma in a list.
  EXPECT_EQ(rt::ApplyAdSetting("ads.videoOutcome", "Skipped"), std::nullopt);
  EXPECT_EQ(rt::ApplyAdSetting("ads.videoFill", "never"), std::nullopt);
  EXPECT_EQ(rt::ApplyAdSetting("ads.videoSupported", "off"), std::nullopt);
  EXPECT_EQ(rt::ApplyAdSetting("ads.videoResultDelay", "0"), std::nullopt);
  EXPECT_EQ(rt::ApplyAdSetting("ads.placements", "video, bonus"), std::nullopt);
  EXPECT_EQ(ids.videoGameId, "game-7");
  EXPECT_EQ(ids.appId, "");
  EXPECT_EQ(s.videoOutcome, rt::VideoOutcome::Skipped);
  EXPECT_EQ(s.videoFill, rt::AdFill::Never);
  EXPECT_FALSE(s.videoSupported);
  EXPECT_EQ(s.videoResultDelay, 0.0f);
  EXPECT_EQ(s.placements, (std::vector<std::string>{"video", "bonus"}));

  struct Case {
    const char* key;
    const char* value;
    const char* line;
  };
  // A near miss such as "ads.videoFil" gets a suggestion, while "ads." is close to no key and gets
  // none. "nan" has its own row because a test for "below 0" alone is false for it and would let
  // it through.
  const Case refused[] = {
      {"ads.videoFil", "never", "setting \"ads.videoFil\": expected a known ad setting (did you mean \"ads.videoFill\"?)"},
      {"ads.", "1", "setting \"ads.\": expected a known ad setting"},
      {"ads.videoOutcome", "maybe", "setting \"ads.videoOutcome\": expected finished, skipped, failed or random, found \"maybe\""},
      {"ads.videoReadyDelay", "-1", "setting \"ads.videoReadyDelay\": expected a number of seconds, 0 or more, found \"-1\""},
      {"ads.videoReadyDelay", "nan", "setting \"ads.videoReadyDelay\": expected a number of seconds, 0 or more, found \"nan\""},
      {"ads.videoFillChance", "1.5", "setting \"ads.videoFillChance\": expected a chance from 0 to 1, found \"1.5\""},
      {"ads.videoSupported", "", "setting \"ads.videoSupported\": expected true or false, found nothing"},
      {"ads.placements", "video,,bonus", "setting \"ads.placements\": expected placement names separated by commas, found \"video,,bonus\""},
      {"ads.seed", "0x10", "setting \"ads.seed\": expected a whole number from 0 to 18446744073709551615, found \"0x10\""},
  };
  // A copy, unlike the reference s, which would follow any change and make the comparisons below
  // pass no matter what.
  const rt::AdNetworkSettings before = s;
  for (const Case& c : refused) {
    EXPECT_EQ(rt::ApplyAdSetting(c.key, c.value).value_or("accepted"), c.line) << c.key << "=" << c.value;
  }
  EXPECT_EQ(s.videoReadyDelay, before.videoReadyDelay) << "a refused setting changes nothing";
  EXPECT_EQ(s.placements, before.placements);
  rt::AdIdentifiers::Current() = saved;
}

}  // namespace
