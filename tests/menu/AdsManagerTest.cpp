// The advertising controller in its scenes: one controller across menu loads, the video
// network only with a usable game identifier, interstitials requested and shown later, and
// rewarded videos granting exactly the reward the shop left pending.

#include "menu/AdsManager.h"
#include "menu/StoredKeys.h"
#include "platform/ads/AdNetworks.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <variant>
#include <vector>

namespace {

using game::AdsManager;
using rt::PlayerPrefs;
namespace keys = game::keys;

// Waiting times in these tests are turned into whole frames of this length, so a change here
// shifts when loads and results arrive.
constexpr float kDt = 0.1f;  // frame time of every scenario (s)
constexpr const char* kGameId = "sample-game-1";

// Rounds to the nearest frame: 0.1 has no exact float, and cutting off a quotient just under a
// whole number would lose a frame. 0.5 s gives 5 frames and 10 s gives 100.
int Frames(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

// A stored value as a test states it: absent, an int or a float.
using Stored = std::variant<std::monostate, int, float>;
// In an expectation, an empty value says that the key must not exist; in a list to write, such an
// entry is passed over.
struct Entry {
  std::string key;
  Stored value;
};

// Reads the key in the kind `like` holds. Existence is checked first, because a getter would
// otherwise return a default that looks like a stored value. If `like` is empty but the key
// exists, the int returned still differs from `like`, so the comparison fails as it should.
Stored Read(const std::string& key, const Stored& like) {
  if (!PlayerPrefs::HasKey(key)) return std::monostate{};
  if (std::holds_alternative<float>(like)) return PlayerPrefs::GetFloat(key);
  return PlayerPrefs::GetInt(key);
}

// Floats are shown with six decimals, so two values that differ in their last bits can look alike
// in a failure message.
std::string Show(const Stored& v) {
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) return std::to_string(*f);
  return "absent";
}

// Adds to what is stored and removes nothing; a test that needs an empty store calls DeleteAll
// first.
void Write(const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    if (auto* i = std::get_if<int>(&e.value)) PlayerPrefs::SetInt(e.key, *i);
    else if (auto* f = std::get_if<float>(&e.value)) PlayerPrefs::SetFloat(e.key, *f);
  }
}

// Every listed key holds its value (floats bit for bit), and no other key exists.
void ExpectStored(const std::vector<Entry>& entries, const std::string& when) {
  size_t present = 0;
  for (const Entry& e : entries) {
    // The bool counts as 0 or 1, so entries that state absence do not add to the expected number
    // of keys.
    present += !std::holds_alternative<std::monostate>(e.value);
    EXPECT_EQ(Read(e.key, e.value), e.value)
        << when << ": " << e.key << " should be " << Show(e.value) << ", is " << Show(Read(e.key, e.value));
  }
  // The loop above can check only the keys it was given; comparing the totals reveals one that
  // nobody listed. After the unlock case, for example, the two flags kCalledGunUnlock and
  // GunUnlocked5 exist and the gun number does not, so the store must hold 2 keys.
  EXPECT_EQ(PlayerPrefs::Current().KeyCount(), present) << when << ": no other key is written";
}

class AdsManagerTest : public testing::Test {
 protected:
  // Settings and identifiers are reached through Current() and outlive a single test, so they
  // start again from their defaults here. This has to happen before a test loads the ads object,
  // which takes its identifiers as it is created.
  void SetUp() override {
    rt::AdNetworkSettings::Current() = {};
    rt::AdIdentifiers::Current() = {};
    rt::AdIdentifiers::Current().videoGameId = kGameId;
    AdsManager::RewardedCallBack().Subscribe([this] { ++rewards; });
  }
  void TearDown() override {
    rt::AdNetworkSettings::Current() = {};
    rt::AdIdentifiers::Current() = {};
  }

  // The menu scene's ads object, created as a scene load creates it.
  static AdsManager* LoadMenuAds(rt::Engine& e) {
    // The object is added between BeginCreation and EndCreation, as in a scene load, and the tests
    // then run a frame to let the controller set itself up. The returned pointer does not own the
    // component: it must not be used after the object is destroyed.
    e.BeginCreation();
    AdsManager* ads = e.CreateObject("AdsManager")->AddComponent<AdsManager>();
    e.EndCreation();
    return ads;
  }
  AdsManager* LoadMenuAds() { return LoadMenuAds(engine); }

  rt::AdNetworks& Networks() { return engine.Get<rt::AdNetworks>(); }
  const rt::AdRecord& Record() { return Networks().Record(); }

  // Runs frames until `placement` is ready; false if it is not within 10 s.
  bool WaitForVideo(const std::string& placement) {
    // At most 100 frames. Readiness is checked before each one, so a placement that is already
    // filled costs no simulated time.
    for (int i = 0; i < Frames(10); ++i) {
      if (rt::VideoAds::IsReady(placement)) return true;
      engine.Frame(kDt);
    }
    return false;
  }

  // What the weapon shop does after storing its request: ask for the rewarded video, then
  // wait for its result.
  void WatchRewardedVideo() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // checks still run and may fail as well.
    ASSERT_TRUE(WaitForVideo("rewardedVideo")) << "the rewarded placement should fill";
    // The counts are taken first and compared as differences, so a test can watch several videos
    // in a row.
    const int shows = Record().videoShows, results = Record().videoResults;
    // The call goes through the shared instance, as the shop's would, so a controller must have
    // been loaded beforehand.
    AdsManager::instance()->ShowRewardedPlexoAd("rewardedVideo");
    ASSERT_EQ(Record().videoShows, shows + 1) << "the video should start";
    engine.RunFrames(Frames(0.5f), kDt);
    ASSERT_EQ(Record().videoResults, results + 1) << "its result should have arrived 0.5 s later";
  }

  // Member order matters here: the scoped preferences refer to the store and so come after it, and
  // destruction runs in reverse, so the engine's objects go while log and preferences still exist.
  std::unique_ptr<rt::PreferenceStore> store = rt::PreferenceStore::OpenInMemory();
  rt::ScopedPlayerPrefs scopedPrefs{*store};
  rt::LogCapture log;
  int rewards = 0;  // RewardedCallBack raises
  rt::Engine engine;  // last: its objects go first
};

TEST_F(AdsManagerTest, SecondMenuLoadLeavesOnlyTheFirstController) {
  AdsManager* first = LoadMenuAds();
  engine.Frame(kDt);
  ASSERT_EQ(AdsManager::instance().Get(), first);
  EXPECT_EQ(first->gameObject().GetScene(), &engine.PersistentScene()) << "the controller survives scene loads";
  const rt::InterstitialAd* firstAd = first->interstitial.get();
  ASSERT_NE(firstAd, nullptr) << "set-up requests the first interstitial";

  engine.ReplaceActiveScene("MainMenu");
  // The Ref becomes false when its object is destroyed; a plain pointer would dangle after the
  // next frame and could not be tested.
  rt::Ref<AdsManager> second = LoadMenuAds();
  engine.Frame(kDt);
  EXPECT_FALSE(second) << "the copy from the second load removes itself at the end of its first frame";
  // Finding exactly the first controller shows both that the copy is gone and that the scene
  // change spared the original.
  EXPECT_EQ(engine.FindObjectsOfType<AdsManager>(), (std::vector<AdsManager*>{first}));
  EXPECT_EQ(AdsManager::instance().Get(), first);
  EXPECT_EQ(first->interstitial.get(), firstAd) << "the copy's set-up leaves the first one's interstitial alone";

  engine.RunFrames(Frames(1.0f), kDt);
  EXPECT_TRUE(firstAd->IsLoaded());
  EXPECT_EQ(Record().displayInitializations, 2) << "the copy also starts the network, which ignores it";
  EXPECT_EQ(Record().interstitialFills, 1) << "the copy's interstitial went with it";
}

TEST_F(AdsManagerTest, DestroyedControllerIsNoLongerTheInstanceAndMissesItsResult) {
  AdsManager* ads = LoadMenuAds();
  ASSERT_TRUE(WaitForVideo("rewardedVideo"));
  Write({{std::string(keys::kCalledGunUnlock), 1}, {std::string(keys::kGunToUpgrade), 5}});
  ads->ShowRewardedPlexoAd("rewardedVideo");
  // The video has started but its result has not yet arrived. One frame carries out the
  // destruction, and the ten frames below give the result time to come.
  rt::Destroy(&ads->gameObject());
  engine.Frame(kDt);
  EXPECT_FALSE(AdsManager::instance()) << "nothing refers to a destroyed controller";
  engine.RunFrames(Frames(1.0f), kDt);
  // The network did deliver a finished result, so the untouched request below is due to the
  // missing controller and not to a video that never ended.
  EXPECT_EQ(Record().lastResult, rt::ShowResult::Finished);
  ExpectStored({{std::string(keys::kCalledGunUnlock), 1}, {std::string(keys::kGunToUpgrade), 5}},
               "a result for a destroyed controller is dropped");
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdsManagerTest, VideoNetworkStartsOnlyWithAGameIdLongerThanFourCharacters) {
  struct Case {
    const char* gameId;
    bool supported;
    bool starts;
  };
  // Lengths 0, 4 and 5 mark the limit from both sides; the last case has a usable identifier and
  // fails on platform support alone.
  for (Case c : {Case{"", true, false}, Case{"abcd", true, false}, Case{"abcde", true, true},
                 Case{"abcde", false, false}}) {
    SCOPED_TRACE(std::string("game id '") + c.gameId + (c.supported ? "'" : "' on an unsupported platform"));
    rt::AdIdentifiers::Current().videoGameId = c.gameId;
    rt::AdNetworkSettings::Current().videoSupported = c.supported;
    // Each case has its own engine, built after the identifier and setting are in place, so its
    // record starts from zero. The checks therefore use AdNetworks::Current() and not Networks(),
    // which would read the fixture's engine.
    rt::Engine scene;
    AdsManager* ads = LoadMenuAds(scene);
    // 21 frames, enough for the video to become ready or, where the network stays off, for the
    // interstitial to load.
    scene.RunFrames(Frames(2.0f) + 1, kDt);
    const rt::AdRecord& record = rt::AdNetworks::Current().Record();
    EXPECT_EQ(rt::VideoAds::IsInitialized(), c.starts);
    EXPECT_EQ(record.videoInitializations, c.starts ? 1 : 0) << "a short id never reaches the network";

    // The end of a mission: a plain video when one is ready, else the interstitial.
    Write({{std::string(keys::kCalledGunUnlock), 1}, {std::string(keys::kGunToUpgrade), 4}});
    // A gun unlock was stored just above, so a plain video that wrongly granted rewards would show
    // up in the flag or in `rewards`.
    ads->ShowPlexoADS();
    scene.RunFrames(Frames(0.5f), kDt);
    EXPECT_EQ(record.videoShows, c.starts ? 1 : 0);
    EXPECT_EQ(record.lastShowWasDefault, c.starts) << "a plain video uses the default placement";
    EXPECT_EQ(record.interstitialShows, c.starts ? 0 : 1);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kCalledGunUnlock), 1) << "a plain video grants no reward";
    EXPECT_EQ(rewards, 0);
    // The preference store belongs to the fixture, not to the case's engine, so the request would
    // otherwise carry over.
    PlayerPrefs::DeleteAll();
  }
}

TEST_F(AdsManagerTest, RewardedVideoUsesTheDefaultPlacementForTheEmptyZone) {
  struct Case {
    const char* zone;
    const char* placement;
    bool usesDefault;
  };
  AdsManager* ads = LoadMenuAds();
  // The empty zone is a request for the default placement, which the network knows as "video";
  // that is the name to wait for and the one recorded.
  for (Case c : {Case{"", "video", true}, Case{"rewardedVideo", "rewardedVideo", false}}) {
    ASSERT_TRUE(WaitForVideo(c.placement));
    ads->ShowRewardedPlexoAd(c.zone);
    EXPECT_EQ(Record().lastPlacement, c.placement) << "zone '" << c.zone << "'";
    EXPECT_EQ(Record().lastShowWasDefault, c.usesDefault) << "zone '" << c.zone << "'";
    EXPECT_EQ(log.Count(std::string("video shown: ") + c.placement), 1u);
    // Lets the result of this video arrive before the next case asks for another.
    engine.RunFrames(Frames(0.5f), kDt);
  }
  EXPECT_EQ(Record().videoShows, 2);
}

TEST_F(AdsManagerTest, UnreadyRewardedVideoDoesNothingAndKeepsTheRequest) {
  AdsManager* ads = LoadMenuAds();
  // One frame runs the controller's set-up, which requests the first interstitial, but is too
  // short for the video to be ready.
  engine.Frame(kDt);
  const std::vector<Entry> pending = {{std::string(keys::kCalledGunUpgrade), 1},
                                      {std::string(keys::kPid), 1},
                                      {std::string(keys::kGunToUpgrade), 3}};
  Write(pending);
  ads->ShowRewardedPlexoAd("rewardedVideo");
  engine.RunFrames(Frames(1.0f), kDt);
  // Neither count can be negative, so a sum of 0 means that both are 0.
  EXPECT_EQ(Record().videoShows + Record().videoShowsRefused, 0) << "no show is even attempted";
  EXPECT_EQ(Record().interstitialShows, 0) << "no fallback to an interstitial";
  EXPECT_EQ(Record().interstitialLoads, 1) << "nor a new interstitial request";
  ExpectStored(pending, "after an unready rewarded video");
}

// The same call either requests or shows, depending on the state of the current interstitial.
// Through the test the loads go 1, 2, 2, 3 and the shows 0, 1, 1, 2: a call that finds nothing
// loaded requests, and a call that finds one loaded shows it and requests nothing.
TEST_F(AdsManagerTest, InterstitialIsRequestedThenShownOnALaterCall) {
  AdsManager* ads = LoadMenuAds();
  engine.Frame(kDt);
  EXPECT_EQ(Record().interstitialLoads, 1) << "set-up requests one";

  ads->ShowInterstitial();
  EXPECT_EQ(Record().interstitialLoads, 2) << "a pause while it still loads requests a new one";
  EXPECT_EQ(Record().interstitialShows, 0) << "and shows nothing now";

  engine.RunFrames(Frames(1.0f), kDt);
  ads->ShowInterstitial();
  EXPECT_EQ(Record().interstitialShows, 1) << "once loaded, the next pause shows it";
  EXPECT_EQ(Record().interstitialLoads, 2) << "a shown interstitial is not replaced at once";
  EXPECT_EQ(log.Count("interstitial shown"), 1u);

  ads->ShowInterstitial();
  EXPECT_EQ(Record().interstitialLoads, 3) << "the next pause finds it used up and asks again";
  EXPECT_EQ(Record().interstitialShows, 1);
  engine.RunFrames(Frames(1.0f), kDt);
  ads->ShowInterstitial();
  EXPECT_EQ(Record().interstitialShows, 2);
}

TEST_F(AdsManagerTest, FinishedVideoGrantsExactlyThePendingReward) {
  const std::string unlock(keys::kCalledGunUnlock), upgrade(keys::kCalledGunUpgrade), gun(keys::kGunToUpgrade),
      pid(keys::kPid);
  struct Case {
    const char* what;
    std::vector<Entry> before, after;
    bool notifies;
  };
  // A request is pending when its flag is exactly 1, which is why an upgrade flag of 2 changes
  // nothing. The pid picks the value: 0 damage, 1 capacity, 2 stability. A granted request sets
  // the flag to 0, removes the gun number and leaves the pid. Expected sums are written as 0.33f +
  // 0.34f and not as 0.67f, because the comparison is exact and the float sum may differ in its
  // last bit.
  const Case cases[] = {
      {"unlock", {{unlock, 1}, {gun, 5}}, {{unlock, 0}, {gun, {}}, {"GunUnlocked5", 1}}, true},
      {"damage upgrade",
       {{upgrade, 1}, {pid, 0}, {gun, 4}, {"GunDamage4", 0.33f}},
       {{upgrade, 0}, {pid, 0}, {gun, {}}, {"GunDamage4", 0.33f + 0.34f}},
       true},
      {"capacity at exactly 0.9 is still raised",
       {{upgrade, 1}, {pid, 1}, {gun, 2}, {"GunCapacity2", 0.9f}},
       {{upgrade, 0}, {pid, 1}, {gun, {}}, {"GunCapacity2", 0.9f + 0.34f}},
       true},
      {"stability at 1.01 is not raised",
       {{upgrade, 1}, {pid, 2}, {gun, 6}, {"GunStability6", 1.01f}},
       {{upgrade, 0}, {pid, 2}, {gun, {}}, {"GunStability6", 1.01f}},
       true},
      {"absent gun number and value: gun 0 from 0.0",
       {{upgrade, 1}, {pid, 0}},
       {{upgrade, 0}, {pid, 0}, {"GunDamage0", 0.34f}},
       true},
      {"pid 7 names no value",
       {{upgrade, 1}, {pid, 7}, {gun, 4}, {"GunDamage4", 0.33f}, {"GunCapacity4", 0.33f}, {"GunStability4", 0.33f}},
       {{upgrade, 0}, {pid, 7}, {gun, {}}, {"GunDamage4", 0.33f}, {"GunCapacity4", 0.33f}, {"GunStability4", 0.33f}},
       true},
      {"nothing pending",
       {{unlock, 0}, {upgrade, 2}, {pid, 1}, {gun, 3}, {"GunCapacity3", 0.33f}},
       {{unlock, 0}, {upgrade, 2}, {pid, 1}, {gun, 3}, {"GunCapacity3", 0.33f}},
       false},
  };
  // One controller serves all the cases, so the store and the reward count are cleared before
  // each.
  LoadMenuAds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerPrefs::DeleteAll();
    rewards = 0;
    Write(c.before);
    WatchRewardedVideo();
    ExpectStored(c.after, std::string("after a finished video (") + c.what + ")");
    EXPECT_EQ(rewards, c.notifies ? 1 : 0) << "RewardedCallBack is raised only when a request was pending";
  }
}

TEST_F(AdsManagerTest, UnlockTakesPrecedenceAndTheUpgradeWaitsForTheNextVideo) {
  const std::string unlock(keys::kCalledGunUnlock), upgrade(keys::kCalledGunUpgrade), gun(keys::kGunToUpgrade),
      pid(keys::kPid);
  LoadMenuAds();
  // Guns 0 and 6 both have a damage value, so an upgrade applied to the wrong one would be seen.
  Write({{unlock, 1}, {upgrade, 1}, {pid, 0}, {gun, 6}, {"GunDamage0", 0.33f}, {"GunDamage6", 0.33f}});

  WatchRewardedVideo();
  ExpectStored({{unlock, 0}, {upgrade, 1}, {pid, 0}, {gun, {}}, {"GunUnlocked6", 1}, {"GunDamage0", 0.33f},
                {"GunDamage6", 0.33f}},
               "the first video unlocks gun 6 only");
  EXPECT_EQ(rewards, 1);

  WatchRewardedVideo();
  // The unlock removed the gun number, and a missing number reads as 0: GunDamage0 goes from 0.33
  // to 0.67 while GunDamage6 stays as it was.
  ExpectStored({{unlock, 0}, {upgrade, 0}, {pid, 0}, {"GunUnlocked6", 1}, {"GunDamage0", 0.33f + 0.34f},
                {"GunDamage6", 0.33f}},
               "the second video applies the waiting upgrade, to gun 0 since the gun number is gone");
  EXPECT_EQ(rewards, 2);
}

TEST_F(AdsManagerTest, EachValueTakesExactlyTwoUpgrades) {
  LoadMenuAds();
  PlayerPrefs::SetFloat(keys::GunStabilityKey(2), 0.33f);
  // About 0.67, 1.01 and 1.01 again: the third request finds the value at the ceiling and adds
  // nothing. The sums are added in the same order as the upgrades, so they round alike and can be
  // compared exactly.
  const float expected[] = {0.33f + 0.34f, 0.33f + 0.34f + 0.34f, 0.33f + 0.34f + 0.34f};
  for (float value : expected) {
    // The shop's upgrade button.
    PlayerPrefs::SetInt(keys::kCalledGunUpgrade, 1);
    // The gun number is removed by every granted request, so the shop's keys are stored anew for
    // each video.
    PlayerPrefs::SetInt(keys::kPid, 2);
    PlayerPrefs::SetInt(keys::kGunToUpgrade, 2);
    WatchRewardedVideo();
    EXPECT_EQ(PlayerPrefs::GetFloat(keys::GunStabilityKey(2)), value);
  }
  EXPECT_FLOAT_EQ(expected[1], 1.01f);
  EXPECT_EQ(rewards, 3) << "a request at the ceiling is still granted (and cleared)";
}

TEST_F(AdsManagerTest, SkippedOrFailedVideoLogsItsLineAndKeepsTheRequest) {
  struct Case {
    rt::VideoOutcome outcome;
    const char* line;
  };
  // Both flags are set, so a reward granted by mistake would change the store whichever one was
  // handled first.
  const std::vector<Entry> pending = {{std::string(keys::kCalledGunUnlock), 1},
                                      {std::string(keys::kCalledGunUpgrade), 1},
                                      {std::string(keys::kPid), 2},
                                      {std::string(keys::kGunToUpgrade), 8}};
  LoadMenuAds();
  Write(pending);
  for (Case c : {Case{rt::VideoOutcome::Skipped, "Ad skipped. Son, I am dissapointed in you"},
                 Case{rt::VideoOutcome::Failed, "I swear this has never happened to me before"}}) {
    SCOPED_TRACE(c.line);
    // Sets how the videos shown from now on end; the controller and its request stay the same
    // between cases.
    Networks().Settings().videoOutcome = c.outcome;
    log.Clear();
    WatchRewardedVideo();
    // The log was cleared before the video, so this also shows that no second "log" line was
    // written. The text is compared letter for letter, its spelling included.
    EXPECT_EQ(log.Lines("log"), (std::vector<std::string>{c.line}));
    ExpectStored(pending, "after a video that did not finish");
    EXPECT_EQ(rewards, 0);
  }
  Networks().Settings().videoOutcome = rt::VideoOutcome::Finished;
  WatchRewardedVideo();
  EXPECT_EQ(PlayerPrefs::GetInt(keys::GunUnlockedKey(8)), 1) << "the next finished video grants the kept request";
}

TEST_F(AdsManagerTest, ButtonsReachThePublicOperationsByName) {
  AdsManager* ads = LoadMenuAds();
  const rt::TypeInfo& type = ads->Type();
  // Operations and fields are looked up by name as text, so renaming one breaks its lookup without
  // a compile error; the lower-case "showBanner" must stay as it is.
  for (const char* op : {"ShowInterstitial", "ShowPlexoADS", "ShowRewardedPlexoAd", "showBanner", "HideBanner"}) {
    EXPECT_NE(type.FindOp(op), nullptr) << op;
  }
  for (const char* field : {"PlexoAdsId", "appId", "AdmobInterstialID", "AdmobBannerId"}) {
    EXPECT_NE(type.FindField(field), nullptr) << field;
  }

  type.FindOp("showBanner")->call(*ads, {}, "showBanner");
  type.FindOp("HideBanner")->call(*ads, {}, "HideBanner");
  EXPECT_EQ(Record().bannerShows + Record().bannerHides + Record().bannerLoads, 0)
      << "no banner was ever requested, so there is nothing to show or hide";

  ASSERT_TRUE(WaitForVideo("rewardedVideo"));
  // The argument travels as a string and must arrive as the zone, which the recorded placement
  // confirms.
  type.FindOp("ShowRewardedPlexoAd")->call(*ads, std::string("rewardedVideo"), "ShowRewardedPlexoAd");
  EXPECT_EQ(Record().lastPlacement, "rewardedVideo");
}

TEST_F(AdsManagerTest, IdentifiersDefaultToSamplesOfTheNetworksForms) {
  // Undoes the game identifier given in SetUp, so that the controller falls back on its samples.
  rt::AdIdentifiers::Current() = {};
  AdsManager* ads = LoadMenuAds();
  EXPECT_GT(ads->PlexoAdsId.size(), 4u) << "the sample game identifier is long enough to start the video network";
  EXPECT_EQ(ads->appId.size(), 38u);
  // The four parts add up to the 38 characters checked above: 11 + 16 + 1 + 10.
  EXPECT_TRUE(std::regex_match(ads->appId, std::regex("[a-z-]{11}[0-9]{16}~[0-9]{10}"))) << ads->appId;
  EXPECT_FALSE(ads->AdmobInterstialID.empty());
  EXPECT_FALSE(ads->AdmobBannerId.empty());

  // Changed after the first controller was created, so only the second one picks it up. No frame
  // has run yet, which shows that identifiers are taken at creation, before set-up.
  rt::AdIdentifiers::Current().appId = "built-with-another-app";
  EXPECT_EQ(LoadMenuAds()->appId, "built-with-another-app") << "a build setting replaces the sample";
  engine.Frame(kDt);
  // Both controllers are set up in this frame, but the network keeps the identifier it was first
  // started with.
  EXPECT_EQ(Record().appId, ads->appId) << "the first controller's identifier starts the network";
}

}  // namespace
