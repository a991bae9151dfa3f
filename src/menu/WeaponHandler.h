#pragma once
// WeaponHandler: the weapon shop screen of the main menu. It sits on the shop screen's object
// and runs while that screen is active.
//
// The loadout has three slots: slot 0 always holds the default gun (gun 0), slots 1 and 2
// (primary, secondary) take the guns the player presses in the list of gun buttons, into the
// slot whose "Selector" shows. Guns 0, 1 and 2 are always unlocked; any other gun opens the
// upgrade panel, where a rewarded video unlocks it. The upgrade panel shows one gun with its
// damage, capacity and stability bars; a rewarded video raises one of them (two steps each).
// Rewards are granted by AdsManager, which then raises AdsManager::RewardedCallBack; the shop
// listens while its screen is active and refreshes the panel.
//
// Ownership: the scene owns the shop and every widget it refers to. The chosen guns are the
// run's DefaultGun / PrimaryGun / SecondaryGun, which MainMenuManager::WeaponStart
// checks and the player's weapon inventory in the gameplay scene carries (the game installs
// that hook here, see WeaponHandler.cpp). Unlock and upgrade state lives in the preference
// store under the per-gun keys of StoredKeys.h; the shop is their only writer besides the
// rewards AdsManager grants.
//
// Lifecycle: every time the screen becomes active the shop subscribes and re-selects slot 1;
// the first time only (Start, once per menu load) it puts both slots back to gun 0, so the
// player chooses again on every visit to the menu.
//
// Scene layout the shop relies on (a missing piece is a configuration error, logged):
//   GunSlots[0..2]      slot objects with the children "Title" (Text), "Upgrade" (a button),
//                       and for slots 1 and 2 "Selector" (marker of the slot to fill next);
//   GunSelection[n]     gun button n: a Button, a "Selector" child (shown while the gun is in
//                       the loadout) and a first child carrying the gun's picture (Image);
//   GunUpgradPanel      the upgrade panel; its child "Gun" carries an Image.
// GunSprites, GunNames and GunSelection are indexed by gun number and have one entry per gun.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "session/Session.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

class WeaponHandler : public rt::Behaviour {
  RT_COMPONENT(WeaponHandler, rt::Behaviour)
 public:
  // The video placement the shop asks for.
  static constexpr std::string_view kRewardedPlacement = "rewardedVideo";
  // Shown through the menu controller, followed by the gun's name, when a locked gun is selected.
  static constexpr std::string_view kLockedGunMessage = "Watch video to unlock ";
  // Every upgrade value starts here the first time the upgrade panel opens.
  static constexpr float kStartingUpgradeLevel = 0.33f;
  // A value at or above this is full: its upgrade button hides, and a gun with all three
  // values there counts as fully upgraded.
  static constexpr float kFullUpgradeLevel = 0.9f;

  std::vector<rt::Asset<rt::Sprite>> GunSprites;   // picture of each gun, by gun number
  int SelectedSlot = 1;                            // run time: slot the next gun goes into (1 or 2)
  rt::Ref<rt::Image> Slot1Image;                   // picture of the primary slot's gun
  rt::Ref<rt::Image> Slot2Image;                   // picture of the secondary slot's gun
  std::vector<rt::Ref<rt::Transform>> GunSlots;    // the three slot objects, by slot number
  std::vector<rt::Ref<rt::Transform>> GunSelection;  // the gun buttons, by gun number
  std::vector<std::string> GunNames;               // gun names, by gun number
  // Guns of the three slots, kept in the run's session so that they survive scene loads.
  static int& DefaultGun() { return Session::Current().DefaultGun; }  // never written
  static int& PrimaryGun() { return Session::Current().PrimaryGun; }
  static int& SecondaryGun() { return Session::Current().SecondaryGun; }
  rt::Ref<rt::Transform> GunUpgradPanel;      // the upgrade panel (child "Gun": its picture)
  rt::Ref<rt::Transform> GunSelectionPanel;   // the panel with the slots and the gun buttons
  rt::Ref<rt::GameObject> WatchVideoGunButton;  // upgrade panel: plays a video to unlock the gun
  rt::Ref<rt::GameObject> MessagePanel;       // not read: messages go through MainMenuManager
  rt::Ref<rt::Text> MessageText;              // not read, as MessagePanel
  bool DefaultSlotOccupied = false;    // run time: the slot has received a gun since the shop started
  bool PrimarySlotOccupied = false;
  bool SecondarySlotOccupied = false;
  int GunToUpgrade = 0;                // run time: gun shown in the upgrade panel
  rt::Ref<rt::Text> GunName;           // gun name in the upgrade panel
  rt::Ref<rt::Image> Damage;           // upgrade bars, driven by fill amount (0..1 shown)
  rt::Ref<rt::Image> Capacity;
  rt::Ref<rt::Image> Stability;
  rt::Ref<rt::GameObject> DamageBtn;   // upgrade buttons, shown while their bar is below full
  rt::Ref<rt::GameObject> CapacityBtn;
  rt::Ref<rt::GameObject> StabilityBtn;

  // Checks the scene layout above and logs what is missing.
  void Awake() override;
  // Subscribes to the rewarded notification and re-selects slot 1.
  void OnEnable() override;
  void OnDisable() override;
  // Once per menu load: both slots back to gun 0, guns 0 to 2 unlocked, the slot check.
  void Start() override;

  // Slot 1 or 2 receives the next gun; its "Selector" shows. Other values only set SelectedSlot.
  void SlotSelection(int sid);
  // Handler of gun button `gid`: a locked gun opens the upgrade panel, an unlocked one goes
  // into the selected slot.
  void WeaponButtonClick(int gid);
  // Handler of a slot's "Upgrade" button: shows the gun of slot `GunIndex` in the upgrade
  // panel (the button's ButtonScript switches the panels).
  void GunUpgrade(int GunIndex);
  // Handler of the upgrade buttons: pid 0 damage, 1 capacity, 2 stability. Leaves the request
  // in the store and asks for a rewarded video.
  void UpgradeGun(int pid);
  // Handler of the watch-video button: asks for a rewarded video that unlocks GunToUpgrade.
  void WatchVideoToUnlock();
  // Handler of the upgrade panel's select button: an unlocked GunToUpgrade goes into the
  // selected slot (unless it is already in use); a locked one gets the menu message.
  void SelectUnlockedGun();
  // Fills the upgrade panel for GunToUpgrade from the stored values (first storing 0.33 for
  // every value of every gun that has none).
  void GunUpgradeStart();
  // The watch-video button shows exactly while GunToUpgrade is locked.
  void WatchVideoGunToggle();
  // Gun buttons: interactable exactly when their gun is not in use, marker shown when it is.
  void ToggleGunSelectionButtons();
  // Marks guns in the loadout whose three values are full, and shows each slot's "Upgrade"
  // button exactly when the slot is occupied and its gun not fully upgraded.
  void CheckGunSLots();

  // The gun is in the loadout (default, primary or secondary slot).
  static bool InUse(int gun);
  int GunCount() const { return static_cast<int>(GunSprites.size()); }

 private:
  rt::Transform* SlotObject(int slot) const;
  rt::Transform* GunButton(int gun) const;
  // The slot's (or gun button's) child of that name, or null with a configuration error.
  rt::GameObject* ChildOf(rt::Transform* parent, std::string_view child, std::string_view what) const;
  const std::string& NameOf(int gun) const;
  rt::Asset<rt::Sprite> SpriteOf(int gun) const;
  // The picture of the pressed gun button's first child (the button of `gun` when the
  // pressed object is not a gun button, e.g. a call from code).
  rt::Asset<rt::Sprite> PressedGunPicture(int gun) const;
  rt::Image* UpgradePanelPicture() const;
  void SetSlotTitle(int slot, int gun) const;
  // Puts `gun` into the selected slot (1 or 2) with `picture`; any other slot: nothing.
  void FillSelectedSlot(int gun, const rt::Asset<rt::Sprite>& picture);
};

}  // namespace game
