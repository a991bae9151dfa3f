// The weapon shop of the bundled main menu, driven by clicks, with rewarded videos from the
// in-process video network: the start check, locked guns and their unlock video, choosing
// guns into the two slots, upgrades that hide their buttons and the slots' upgrade buttons,
// and the chosen guns carried by the player after a real load of the gameplay scene.

#include "menu/AdsManager.h"
#include "menu/MenuRun.h"
#include "menu/StoredKeys.h"
#include "menu/WeaponHandler.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/VideoAds.h"
#include "platform/shooter/WeaponInventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using game::WeaponHandler;
using menutest::kDt;
using menutest::MenuRun;
using rt::PlayerPrefs;

// Every path below is built from this one, so a renamed panel in the menu scene needs a change
// here only.
constexpr const char* kShop = "MenuRoot/WeaponShopPanel";
const std::string kSel = std::string(kShop) + "/GunSelectionPanel";
const std::string kUpg = std::string(kShop) + "/GunUpgradPanel";

// The number in the path is the same gun number that ends the stored keys: GunButton(5) ends in
// "/Guns/Gun5", and its lock state is under "GunUnlocked5".
std::string GunButton(int gun) { return kSel + "/Guns/Gun" + std::to_string(gun); }

// The bundled menu with a video network that fills every placement and finishes every video.
struct ShopRun : MenuRun {
  // The ad settings and identifiers are shared by the whole process, so they are cleared first; a
  // value left by another test could otherwise decide whether videos fill. Only the video game id
  // is then set.
  ShopRun() {
    rt::AdNetworkSettings::Current() = {};
    rt::AdIdentifiers::Current() = {};
    rt::AdIdentifiers::Current().videoGameId = "sample-game-1";
  }
  // Clears the shared ad values again, so that tests running later in the same process don't
  // inherit this video game id.
  ~ShopRun() {
    rt::AdNetworkSettings::Current() = {};
    rt::AdIdentifiers::Current() = {};
  }


  // Presses a button that asks for a rewarded video once one is ready, and waits for its result.
  void WatchVideoThrough(const std::string& button) {
    // The wait is counted in simulated frames, not real time: it gives up after about 10 s of game
    // time, and the assertion below then reports the missing video.
    int waited = 0;
    while (!rt::VideoAds::IsReady("rewardedVideo") && waited++ < 10 / kDt) engine.Frame(kDt);
    // A failed ASSERT leaves only this helper. The calling test carries on, so its next checks may
    // fail as well; the first failure is the one to read.
    ASSERT_TRUE(rt::VideoAds::IsReady("rewardedVideo")) << "the rewarded placement should fill within 10 s";
    // The count is taken before the click because one run may show several videos: the check below
    // wants exactly one more result, whatever the total already is.
    const int results = engine.Get<rt::AdNetworks>().Record().videoResults;
    Click(button);
    // Rounding keeps a quotient that lands just under a whole number from losing a frame. The 0.6
    // s must be long enough for a video to end, which the next check confirms.
    engine.RunFrames(static_cast<int>(std::lround(0.6f / kDt)), kDt);
    ASSERT_EQ(engine.Get<rt::AdNetworks>().Record().videoResults, results + 1) << button << ": the video should end";
  }
  // Set this before starting the video it is meant for. The outcome stays in force for later
  // videos until it is set again.
  void SetOutcome(rt::VideoOutcome outcome) { engine.Get<rt::AdNetworks>().Settings().videoOutcome = outcome; }

  bool Interactable(int gun) { return Get<rt::Button>(GunButton(gun)).interactable; }
  bool MarkerShown(int gun) { return Active(GunButton(gun) + "/Selector"); }
  // Reads the object's own flag and ignores its parents, so a button can be checked while the
  // panel that holds it is hidden.
  bool Shown(const std::string& path) { return At(path)->ActiveSelf(); }
  std::string Picture(const std::string& path) { return Get<rt::Image>(path).sprite.name; }
};

// Three sets of picks that must be refused and one that must load. A slot still on gun 0 counts as
// not chosen, so Start needs another gun in both slots.
TEST(WeaponShopTest, StartNeedsAPrimaryAndASecondaryGunChosenOnThisVisit) {
  struct Case {
    const char* picks;
    std::vector<std::string> clicks;
    bool loads;
  };
  const std::vector<Case> cases = {
      {"nothing chosen", {}, false},
      {"only a primary", {GunButton(1)}, false},
      {"only a secondary", {kSel + "/SecondarySlot", GunButton(2)}, false},
      {"both", {GunButton(1), kSel + "/SecondarySlot", GunButton(2)}, true},
  };
  for (const Case& c : cases) {
    // Each case gets a new run, but the two slot choices are static and outlive it. That is why
    // they are set to 4 and 6 here: without the shop's reset, Start would find two guns chosen
    // even with no clicks.
    ShopRun run;
    // An earlier visit's choice does not count: the shop puts both slots back to gun 0.
    WeaponHandler::PrimaryGun() = 4;
    WeaponHandler::SecondaryGun() = 6;
    run.OpenShop();
    // The opening state is checked only in the case without clicks; one pass is enough, since
    // every case opens the shop the same way.
    if (c.clicks.empty()) {
      EXPECT_EQ(WeaponHandler::PrimaryGun(), 0);
      EXPECT_EQ(WeaponHandler::SecondaryGun(), 0);
      // Three of the six keys are the unlock marks, so three were stored before the shop opened.
      // The damage, capacity and stability values are not written at this point.
      EXPECT_EQ(run.store->KeyCount(), 6u) << "the shop adds exactly GunUnlocked0 to GunUnlocked2";
      for (int gun = 0; gun < 3; ++gun) EXPECT_EQ(PlayerPrefs::GetInt(game::keys::GunUnlockedKey(gun)), 1);
      EXPECT_EQ(run.TextAt(kSel + "/DefaultSlot/Title"), "Scout Pistol");
      EXPECT_TRUE(run.Active(kSel + "/PrimarySlot/Selector")) << "the primary slot receives the first gun";
      EXPECT_FALSE(run.Active(kSel + "/SecondarySlot/Selector"));
      EXPECT_TRUE(run.Active(kSel + "/DefaultSlot/Upgrade"));
      EXPECT_FALSE(run.Active(kSel + "/PrimarySlot/Upgrade")) << "an empty slot has nothing to upgrade";
      EXPECT_FALSE(run.Interactable(0)) << "the default gun is always in use";
      EXPECT_TRUE(run.MarkerShown(0));
    }
    // Order matters in these clicks: a gun goes into the slot selected at that moment. Gun 1 lands
    // in the primary slot, and only after the click on SecondarySlot does gun 2 land in the
    // secondary one.
    for (const std::string& path : c.clicks) run.Click(path);
    run.Click(kSel + "/Start");
    // Start has one of two results: the loading panel replaces the shop, or the shop stays open
    // with the message panel shown.
    EXPECT_EQ(run.Active("MenuRoot/LoadingPanel"), c.loads) << c.picks;
    EXPECT_EQ(run.Active(kShop), !c.loads) << c.picks;
    EXPECT_EQ(run.Active("MenuRoot/MessagePanel"), !c.loads) << c.picks;
    if (!c.loads) {
      EXPECT_EQ(run.TextAt("MenuRoot/MessagePanel/MessageText"), "Please Select primary and secondary gun to proceed!")
          << c.picks;
    }
  }
}

// Pressing a locked gun's button opens its upgrade panel instead of filling a slot, and Select on
// that panel refuses the gun with a message.
TEST(WeaponShopTest, ALockedGunOpensTheUpgradePanelAndCannotBeSelected) {
  ShopRun run;
  WeaponHandler& shop = run.OpenShop();
  run.Click(GunButton(5));
  EXPECT_TRUE(run.Active(kUpg));
  EXPECT_FALSE(run.Active(kSel));
  EXPECT_EQ(shop.GunToUpgrade, 5);
  EXPECT_EQ(run.Picture(kUpg + "/Gun"), "GunTwinBarrel");
  EXPECT_EQ(run.TextAt(kUpg + "/GunName"), "Twin Barrel");
  EXPECT_TRUE(run.Active(kUpg + "/WatchVideo")) << "a locked gun offers the unlock video";
  // The key is checked for existence first, because reading an absent key could also give 0 and
  // would hide a lock state that was never written.
  EXPECT_TRUE(PlayerPrefs::HasKey("GunUnlocked5"));
  EXPECT_EQ(PlayerPrefs::GetInt("GunUnlocked5"), 0);
  // Showing one gun's panel leaves starting values stored for all eight guns, not just gun 5. The
  // default of -1 makes a missing key fail instead of passing as a low value.
  for (int gun = 0; gun < 8; ++gun) {
    for (const char* value : {"GunDamage", "GunCapacity", "GunStability"}) {
      EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(value + std::to_string(gun), -1), 0.33f) << value << gun;
    }
  }
  // Each bar takes the stored value unchanged as its fill, and its upgrade button has the bar's
  // name plus "Btn". At 0.33 all three values can still be raised.
  for (const char* bar : {"Damage", "Capacity", "Stability"}) {
    EXPECT_FLOAT_EQ(run.Get<rt::Image>(kUpg + "/" + bar).fillAmount, 0.33f) << bar;
    EXPECT_TRUE(run.Active(kUpg + "/" + bar + "Btn")) << bar;
  }

  run.Click(kUpg + "/Select");
  EXPECT_TRUE(run.Active("MenuRoot/MessagePanel"));
  EXPECT_EQ(run.TextAt("MenuRoot/MessagePanel/MessageText"), "Watch video to unlock Twin Barrel");
  EXPECT_TRUE(run.Active(kUpg)) << "the panel stays open";
  EXPECT_EQ(WeaponHandler::PrimaryGun(), 0) << "a locked gun goes into no slot";
}

// Follows one unlock from request to slot: choose the slot, open the locked gun, skip a video,
// finish a video, then select the gun.
TEST(WeaponShopTest, AFinishedUnlockVideoLetsTheGunIntoTheSelectedSlot) {
  ShopRun run;
  run.OpenShop();
  run.Click(kSel + "/SecondarySlot");
  EXPECT_TRUE(run.Active(kSel + "/SecondarySlot/Selector"));
  EXPECT_FALSE(run.Active(kSel + "/PrimarySlot/Selector"));
  run.Click(GunButton(5));

  // A skipped video still counts as a result, so the helper's check passes; what differs is that
  // no reward arrives.
  run.SetOutcome(rt::VideoOutcome::Skipped);
  run.WatchVideoThrough(kUpg + "/WatchVideo");
  EXPECT_TRUE(run.log.Contains("Ad skipped. Son, I am dissapointed in you"));
  EXPECT_TRUE(run.Active(kUpg + "/WatchVideo")) << "a skipped video unlocks nothing";
  EXPECT_EQ(PlayerPrefs::GetInt("GunUnlocked5"), 0);
  // A request is kept as two stored values, a flag and the gun number. Only a reward clears them,
  // so after a skip both still name gun 5.
  EXPECT_EQ(PlayerPrefs::GetInt("CalledGunUnlock"), 1) << "the request stays pending";
  EXPECT_EQ(PlayerPrefs::GetInt("GunToUpgrade"), 5);

  run.SetOutcome(rt::VideoOutcome::Finished);
  // The pending request doesn't block a second try: the same button asks again, and this time the
  // reward is granted.
  run.WatchVideoThrough(kUpg + "/WatchVideo");
  EXPECT_FALSE(run.Active(kUpg + "/WatchVideo")) << "the reward refreshes the panel";
  EXPECT_EQ(PlayerPrefs::GetInt("GunUnlocked5"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("CalledGunUnlock"), 0);
  // The key must be gone, not just 0, because 0 is itself a gun number.
  EXPECT_FALSE(PlayerPrefs::HasKey("GunToUpgrade"));

  run.Click(kUpg + "/Select");
  EXPECT_FALSE(run.Active(kUpg));
  EXPECT_TRUE(run.Active(kSel));
  // The secondary slot was selected before the upgrade panel opened, and that selection has to
  // survive the visit to the panel for gun 5 to land here.
  EXPECT_EQ(WeaponHandler::SecondaryGun(), 5);
  EXPECT_EQ(WeaponHandler::PrimaryGun(), 0);
  EXPECT_EQ(run.TextAt(kSel + "/SecondarySlot/Title"), "Twin Barrel");
  EXPECT_EQ(run.Picture(kSel + "/SecondarySlot/Picture"), "GunTwinBarrel");
  EXPECT_FALSE(run.Interactable(5));
  EXPECT_TRUE(run.MarkerShown(5));
  EXPECT_TRUE(run.Active(kSel + "/SecondarySlot/Upgrade"));

  // Slot 2 is still the one selected: an unlocked gun pressed now replaces gun 5 there.
  run.Click(GunButton(1));
  EXPECT_EQ(WeaponHandler::SecondaryGun(), 1);
  EXPECT_EQ(run.TextAt(kSel + "/SecondarySlot/Title"), "Field Rifle");
  EXPECT_EQ(run.Picture(kSel + "/SecondarySlot/Picture"), "GunFieldRifle") << "the picture of the pressed button";
  EXPECT_FALSE(run.Interactable(1));
  EXPECT_TRUE(run.MarkerShown(1));
  // Replacing a gun must release the old one: its button works again and its marker goes, or gun 5
  // could not be picked a second time.
  EXPECT_TRUE(run.Interactable(5)) << "gun 5 is out of the loadout again";
  EXPECT_FALSE(run.MarkerShown(5));
  // Comparing with an empty list, rather than checking a count, prints the logged errors when this
  // fails.
  EXPECT_EQ(run.log.Lines("error"), std::vector<std::string>{});
}

TEST(WeaponShopTest, AVideoGrantsWhatItWasShownForAndAnUnreadyVideoAsksForNothing) {
  ShopRun run;
  run.OpenShop();
  run.Click(GunButton(5));
  // Guards the next click: had a video already been ready, pressing the button would show it and
  // the unready case would go untested.
  ASSERT_FALSE(rt::VideoAds::IsReady("rewardedVideo")) << "the shop opens before the first video is ready";
  run.Click(kUpg + "/WatchVideo");
  EXPECT_NE(PlayerPrefs::GetInt("CalledGunUnlock"), 1) << "no video was shown, so no unlock is pending";
  EXPECT_FALSE(PlayerPrefs::HasKey("GunToUpgrade"));

  // An unlock video the player skips leaves its request pending; the damage upgrade asked for
  // next must be what the next finished video grants, not the older unlock.
  run.SetOutcome(rt::VideoOutcome::Skipped);
  // The helper waits for readiness itself, so the same button that did nothing above now shows a
  // video and stores the request.
  run.WatchVideoThrough(kUpg + "/WatchVideo");
  ASSERT_EQ(PlayerPrefs::GetInt("CalledGunUnlock"), 1);
  run.SetOutcome(rt::VideoOutcome::Finished);
  // Read before the video so the check can measure the rise: from the starting 0.33, one upgrade
  // of 0.34 gives 0.67.
  const float damage = PlayerPrefs::GetFloat("GunDamage5");
  run.WatchVideoThrough(kUpg + "/DamageBtn");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("GunDamage5"), damage + 0.34f) << "the upgrade asked for is granted";
  EXPECT_EQ(PlayerPrefs::GetInt("GunUnlocked5"), 0) << "and not the unlock the skipped video was for";
  // Both flags are down after the reward, the old unlock's too. If that one stayed up, a later
  // video could grant the unlock nobody asked for again.
  EXPECT_EQ(PlayerPrefs::GetInt("CalledGunUnlock"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("CalledGunUpgrade"), 0);
}

// Each upgrade adds 0.34 to the starting 0.33: the first gives 0.67 and keeps the button, the
// second gives 1.01 and hides it.
TEST(WeaponShopTest, TwoFinishedDamageUpgradesHideTheDamageButton) {
  ShopRun run;
  WeaponHandler& shop = run.OpenShop();
  run.Click(kSel + "/DefaultSlot/Upgrade");
  ASSERT_TRUE(run.Active(kUpg)) << "the slot's upgrade button switches to the upgrade panel";
  EXPECT_FALSE(run.Active(kSel));
  EXPECT_EQ(shop.GunToUpgrade, 0);
  EXPECT_EQ(run.Picture(kUpg + "/Gun"), "GunScoutPistol");
  EXPECT_FALSE(run.Active(kUpg + "/WatchVideo")) << "the default gun is unlocked";

  struct Step {
    float stored;
    float shown;
    bool buttonShown;
  };
  // One reference serves both rounds, so the panel has to refresh this same image rather than
  // build a new one.
  const rt::Image& bar = run.Get<rt::Image>(kUpg + "/Damage");
  // The stored value and the fill may pass 1; only the fill shown is held at 1. Code that asks
  // whether a value is full must therefore allow for 1.01 and not compare with exactly 1.
  for (const Step& s : {Step{0.67f, 0.67f, true}, Step{1.01f, 1.0f, false}}) {
    run.WatchVideoThrough(kUpg + "/DamageBtn");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("GunDamage0"), s.stored);
    EXPECT_FLOAT_EQ(bar.fillAmount, s.stored);
    EXPECT_FLOAT_EQ(bar.ShownFill(), s.shown);
    EXPECT_EQ(run.Active(kUpg + "/DamageBtn"), s.buttonShown) << "damage at " << s.stored;
    EXPECT_EQ(PlayerPrefs::GetInt("CalledGunUpgrade"), 0);
    // Damage is value number 0, so pid reads 0 both for a damage request and after it. The flag
    // checked above is what tells whether an upgrade is pending.
    EXPECT_EQ(PlayerPrefs::GetInt("pid"), 0);
  }
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("GunCapacity0"), 0.33f) << "only the damage was raised";
  EXPECT_TRUE(run.Active(kUpg + "/CapacityBtn"));
  EXPECT_TRUE(run.Active(kUpg + "/StabilityBtn"));
}

// The fully upgraded mark is written by the slot check that Select brings about, not by the
// reward, so the checks before and after that click expect different things.
TEST(WeaponShopTest, ASlotsUpgradeButtonGoesOnceItsGunIsFullyUpgradedAndComesBackWithAnother) {
  ShopRun run;
  run.OpenShop();
  run.Click(GunButton(1));
  EXPECT_TRUE(run.Active(kSel + "/PrimarySlot/Upgrade"));
  // Four upgrades of gun 1 were bought earlier; the last one is bought here.
  PlayerPrefs::SetFloat("GunDamage1", 1.01f);
  // With steps of 0.34 from 0.33, 1.01 means two upgrades and 0.67 means one, so a single
  // stability upgrade completes the gun. The values are stored before the panel opens because its
  // buttons are set from them.
  PlayerPrefs::SetFloat("GunCapacity1", 1.01f);
  PlayerPrefs::SetFloat("GunStability1", 0.67f);

  run.Click(kSel + "/PrimarySlot/Upgrade");
  ASSERT_TRUE(run.Active(kUpg));
  EXPECT_EQ(run.TextAt(kUpg + "/GunName"), "Field Rifle");
  EXPECT_FALSE(run.Active(kUpg + "/DamageBtn"));
  EXPECT_FALSE(run.Active(kUpg + "/CapacityBtn"));
  EXPECT_TRUE(run.Active(kUpg + "/StabilityBtn"));
  run.WatchVideoThrough(kUpg + "/StabilityBtn");
  EXPECT_FALSE(run.Active(kUpg + "/StabilityBtn"));
  // Shown is used here because the selection panel is hidden behind the upgrade panel; only the
  // button's own flag can tell that it has not been switched off yet.
  EXPECT_TRUE(run.Shown(kSel + "/PrimarySlot/Upgrade")) << "the slot keeps its button until the next slot check";
  EXPECT_FALSE(PlayerPrefs::HasKey("GunFullyUpgraded1"));

  // Returning through Select runs the slot check: it finds all three values of gun 1 full, stores
  // the mark and hides the slot's button.
  run.Click(kUpg + "/Select");
  EXPECT_TRUE(run.Active(kSel));
  EXPECT_EQ(WeaponHandler::PrimaryGun(), 1) << "a gun in use stays where it is";
  EXPECT_EQ(PlayerPrefs::GetInt("GunFullyUpgraded1"), 1);
  EXPECT_FALSE(run.Active(kSel + "/PrimarySlot/Upgrade")) << "nothing is left to upgrade on gun 1";
  EXPECT_TRUE(run.Active(kSel + "/DefaultSlot/Upgrade"));

  // The slot is selected explicitly, so gun 2 replaces gun 1 in it whichever slot was selected
  // before.
  run.Click(kSel + "/PrimarySlot");
  run.Click(GunButton(2));
  EXPECT_EQ(WeaponHandler::PrimaryGun(), 2);
  // The button follows the gun in the slot, not the slot itself, so it has to be shown again when
  // another gun moves in.
  EXPECT_TRUE(run.Active(kSel + "/PrimarySlot/Upgrade")) << "gun 2 still has upgrades to buy";
  EXPECT_TRUE(run.Interactable(1));
  EXPECT_EQ(PlayerPrefs::GetInt("GunFullyUpgraded1"), 1) << "the mark is never taken back";
}

// The secondary slot is kept selected on purpose. If Select simply filled the selected slot, gun 1
// or gun 0 would push out gun 2; for a gun already in use it must only close the panel.
TEST(WeaponShopTest, SelectingALoadoutGunFromTheUpgradePanelLeavesEverySlotAsItWas) {
  ShopRun run;
  run.OpenShop();
  run.Click(GunButton(1));
  run.Click(kSel + "/SecondarySlot");
  run.Click(GunButton(2));
  ASSERT_TRUE(run.Active(kSel + "/SecondarySlot/Selector")) << "the secondary slot stays the one to fill";
  for (const char* slot : {"PrimarySlot", "DefaultSlot", "SecondarySlot"}) {
    run.Click(kSel + "/" + slot + "/Upgrade");
    ASSERT_TRUE(run.Active(kUpg)) << slot;
    run.Click(kUpg + "/Select");
    EXPECT_TRUE(run.Active(kSel)) << slot;
    EXPECT_EQ(WeaponHandler::PrimaryGun(), 1) << "after selecting the gun of the " << slot;
    EXPECT_EQ(WeaponHandler::SecondaryGun(), 2) << "after selecting the gun of the " << slot;
    EXPECT_EQ(run.TextAt(kSel + "/SecondarySlot/Title"), "Pump Shotgun") << slot;
    EXPECT_EQ(run.Picture(kSel + "/SecondarySlot/Picture"), "GunPumpShotgun") << slot;
    // Guns 0, 1 and 2 fill the three slots, so none of their buttons may become pressable after a
    // trip through the upgrade panel.
    for (int gun : {0, 1, 2}) EXPECT_FALSE(run.Interactable(gun)) << slot << ": gun " << gun << " is still in use";
  }
}

// The shop listens for rewards only while its screen is open; the guns chosen stay chosen for
// the rest of the menu's visit, and a new load of the menu starts again from the default gun.
TEST(WeaponShopTest, LeavingAndReopeningTheShopKeepsOneSubscriptionAndTheChoiceUntilTheMenuLoadsAgain) {
  ShopRun run;
  // The notification is static and outlives any one menu, so its count shows subscriptions left
  // behind by a closed or replaced shop.
  const rt::Notification<>& rewarded = game::AdsManager::RewardedCallBack();
  run.OpenShop();
  EXPECT_EQ(rewarded.Count(), 2u) << "the open shop listens with its two handlers";
  run.Click(GunButton(1));
  run.Click(kSel + "/SecondarySlot");
  run.Click(GunButton(2));

  run.Click(kSel + "/Back");
  run.engine.Frame(kDt);
  ASSERT_FALSE(run.Active(kShop));
  // Without this drop to 0, reopening would raise the count to 4, and one finished video would
  // call each handler twice.
  EXPECT_EQ(rewarded.Count(), 0u) << "a closed shop hears no rewards";

  // The shop is reopened from the selection screen rather than with OpenShop, which loads the menu
  // again and would reset the guns this part expects to be kept.
  run.Click(std::string(menutest::kSelection) + "/Start");
  run.engine.Frame(kDt);
  ASSERT_TRUE(run.Active(kShop));
  EXPECT_EQ(rewarded.Count(), 2u) << "back in the shop: one subscription per handler";
  EXPECT_EQ(WeaponHandler::PrimaryGun(), 1) << "the guns of this visit stay chosen";
  EXPECT_EQ(WeaponHandler::SecondaryGun(), 2);
  EXPECT_EQ(run.TextAt(kSel + "/SecondarySlot/Title"), "Pump Shotgun");
  // Only the slot selection starts over on reopening: it was on the secondary slot before leaving,
  // while the guns in both slots stay.
  EXPECT_TRUE(run.Active(kSel + "/PrimarySlot/Selector")) << "the primary slot is the one to fill again";
  EXPECT_FALSE(run.Active(kSel + "/SecondarySlot/Selector"));
  EXPECT_FALSE(run.Interactable(1));
  EXPECT_FALSE(run.Interactable(2));

  // This replaces the whole menu while its shop is open. The old shop has to unsubscribe as it
  // goes, or the count would be 4.
  run.OpenShop();
  EXPECT_EQ(rewarded.Count(), 2u) << "the shop of the new menu load only";
  EXPECT_EQ(WeaponHandler::PrimaryGun(), 0) << "a new menu load starts both slots on the default gun";
  EXPECT_EQ(WeaponHandler::SecondaryGun(), 0);
  EXPECT_TRUE(run.Interactable(1));
  EXPECT_EQ(run.log.Lines("error"), std::vector<std::string>{});
}

// The chosen guns reach play: the player's inventory in the bundled gameplay scene keeps
// exactly them and takes the damage of its slot positions (0, 1, 2) from "GunDamage<p>"; a
// value never stored is the starting level 0.33, so a fresh install's guns do harm.
TEST(WeaponShopTest, TheGameplayPlayerCarriesTheChosenGunsWithStoredDamage) {
  struct Case {
    int primary, secondary;
    std::map<std::string, float> stored;
    std::vector<int> carried;
    std::vector<float> damage;
  };
  // Damage is the stored level times 100, looked up by position in the carried list and not by gun
  // number. With guns 7 and 3 the list is 0, 3, 7, so "GunDamage1" at 1.01 gives gun 3, in
  // position 1, a damage of 101. In the first case "GunDamage5" goes unused, because gun 5 is in
  // position 2 and gets 67. Choosing gun 0 twice leaves one gun.
  const std::vector<Case> cases = {
      {2, 5, {{"GunDamage0", 0.33f}, {"GunDamage2", 0.67f}, {"GunDamage5", 1.01f}}, {0, 2, 5}, {33, 33, 67}},
      {7, 3, {{"GunDamage1", 1.01f}}, {0, 3, 7}, {33, 101, 33}},
      {4, 6, {}, {0, 4, 6}, {33, 33, 33}},
      {0, 0, {{"GunDamage0", 0.67f}}, {0}, {67}},
  };
  for (const Case& c : cases) {
    // Each case needs its own run with a fresh store: the third expects 33 everywhere, which the
    // 1.01 stored by the second would spoil.
    ShopRun run;
    // The levels and both slots must be set before the scene loads, since the inventory filters
    // its list and sets the damage during the load.
    for (const auto& [key, value] : c.stored) PlayerPrefs::SetFloat(key, value);
    WeaponHandler::PrimaryGun() = c.primary;
    WeaponHandler::SecondaryGun() = c.secondary;
    auto result = run.engine.Get<rt::SceneManager>().LoadScene("GamePlay");
    ASSERT_TRUE(result.Ok()) << result.Error();
    const std::string when = "guns " + std::to_string(c.primary) + " and " + std::to_string(c.secondary);

    rt::GameObject* player = run.engine.Find("Player");
    ASSERT_NE(player, nullptr);
    auto* inventory = player->GetComponent<rt::WeaponInventory>();
    ASSERT_NE(inventory, nullptr);
    std::vector<int> carried;
    std::vector<float> damage;
    for (int i = 0; i < inventory->Count(); ++i) {
      carried.push_back(inventory->WeaponAt(i)->weaponNumber);
      damage.push_back(inventory->WeaponAt(i)->damage);
    }
    EXPECT_EQ(carried, c.carried) << when;
    // The sizes are compared first because the loop below indexes the expected values by the
    // carried count and would read past their end if too many guns were kept.
    ASSERT_EQ(damage.size(), c.damage.size()) << when;
    // A small tolerance is needed because a level such as 0.67 times 100 is not exact in floating
    // point.
    for (size_t i = 0; i < damage.size(); ++i) EXPECT_NEAR(damage[i], c.damage[i], 1e-4f) << when << ", position " << i;

    // Every gun of the scene is still there; only the carried ones show their holster model.
    int guns = 0;
    // Goes through the player's children instead of the inventory, because guns dropped from the
    // list can no longer be reached there.
    for (rt::Weapon* weapon : player->GetComponentsInChildren<rt::Weapon>(true)) {
      ++guns;
      bool isCarried = std::find(c.carried.begin(), c.carried.end(), weapon->weaponNumber) != c.carried.end();
      // Stops the test before the next line dereferences a holster model that was never set.
      ASSERT_NE(weapon->holsterModel.Get(), nullptr) << weapon->gameObject().Path();
      EXPECT_EQ(weapon->holsterModel->ActiveSelf(), isCarried) << when << ": " << weapon->gameObject().Path();
    }
    EXPECT_EQ(guns, 8) << "the player has a gun for every gun of the shop";
    EXPECT_EQ(run.log.Lines("error"), std::vector<std::string>{}) << when;
  }
}

}  // namespace
