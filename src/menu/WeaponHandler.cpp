/*
 * Runs the gun shop: it fills a primary and a secondary slot beside the default gun, shows one
 * gun's upgrade panel and asks for rewarded videos to unlock or raise that gun. Pressing a gun
 * button fills the slot in SelectedSlot or, for a locked gun, points GunToUpgrade at it and opens
 * the panel, whose actions then work on that gun. Unlock flags and upgrade levels are kept in
 * PlayerPrefs, and the panel and the slots' upgrade buttons are drawn from there, again when a
 * reward callback arrives. The chosen guns are reached through static accessors, which also lets
 * the weapon inventory ask for them in play.
 */
#include "menu/WeaponHandler.h"

#include "menu/AdsManager.h"
#include "menu/MainMenuManager.h"
#include "menu/StoredKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/shooter/WeaponInventory.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

#include <array>

namespace game {

using rt::PlayerPrefs;

RT_REGISTER(WeaponHandler) {
  RT_FIELD(GunSprites);
  RT_FIELD(SelectedSlot);
  RT_FIELD(Slot1Image);
  RT_FIELD(Slot2Image);
  RT_FIELD(GunSlots);
  RT_FIELD(GunSelection);
  RT_FIELD(GunNames);
  RT_FIELD(GunUpgradPanel);
  RT_FIELD(GunSelectionPanel);
  RT_FIELD(WatchVideoGunButton);
  RT_FIELD(MessagePanel);
  RT_FIELD(MessageText);
  RT_FIELD(DefaultSlotOccupied);
  RT_FIELD(PrimarySlotOccupied);
  RT_FIELD(SecondarySlotOccupied);
  RT_FIELD(GunToUpgrade);
  RT_FIELD(GunName);
  RT_FIELD(Damage);
  RT_FIELD(Capacity);
  RT_FIELD(Stability);
  RT_FIELD(DamageBtn);
  RT_FIELD(CapacityBtn);
  RT_FIELD(StabilityBtn);

  RT_OP(SlotSelection);
  RT_OP(WeaponButtonClick);
  RT_OP(GunUpgrade);
  RT_OP(UpgradeGun);
  RT_OP(WatchVideoToUnlock);
  RT_OP(SelectUnlockedGun);
  RT_OP(GunUpgradeStart);
  RT_OP(WatchVideoGunToggle);
  RT_OP(ToggleGunSelectionButtons);
  RT_OP(CheckGunSLots);
}

namespace {
// These numbers are both indexes into GunSlots and the ids that SlotSelection and GunUpgrade
// accept, so they must keep matching the order of that list.
constexpr int kDefaultSlot = 0, kPrimarySlot = 1, kSecondarySlot = 2;
constexpr int kSlotCount = 3;
constexpr int kAlwaysUnlockedGuns = 3;  // guns 0, 1 and 2
constexpr const char* kTitleName = "Title";
constexpr const char* kGunSelectorName = "Selector";
constexpr const char* kUpgradeName = "Upgrade";
constexpr const char* kPanelPictureName = "Gun";

// In play, the player's weapon inventory carries the three guns chosen here and takes the
// damage of its slot positions from the stored damage levels. The shooter framework cannot
// see the game, so the game answers its questions; installed when this library is loaded.
rt::LoadoutSource ShopLoadout() {
  rt::LoadoutSource source;
  source.chosenWeapons = [] {
    // Evaluated on each call rather than when the source is installed, so the inventory gets the
    // choice as it stands at that moment.
    return std::array<int, 3>{WeaponHandler::DefaultGun(), WeaponHandler::PrimaryGun(), WeaponHandler::SecondaryGun()};
  };
  // A gun whose damage was never upgraded (the shop's upgrade panel not yet opened) is at the
  // starting level, not at 0: a fresh install's guns must do harm.
  source.damageLevel = [](int position) {
    return PlayerPrefs::GetFloat(keys::GunDamageKey(position), WeaponHandler::kStartingUpgradeLevel);
  };
  return source;
}
// The comma expression installs the source while this constant is initialised and then yields
// true; the constant itself exists only to trigger that.
[[maybe_unused]] const bool kLoadoutInstalled = (rt::WeaponInventory::SetLoadoutSource(ShopLoadout()), true);

// Accepts null so that the result of a failed child lookup can be passed straight in.
void SetActive(rt::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}
void SetActive(const rt::Ref<rt::GameObject>& object, bool active) { SetActive(object.Get(), active); }
void SetActive(const rt::Ref<rt::Transform>& object, bool active) {
  if (rt::Transform* t = object.Get()) t->gameObject().SetActive(active);
}

// One value below the full level is enough for false. An absent key reads as 0, so a gun whose
// levels were never stored does not count as full.
bool FullyUpgraded(int gun) {
  for (std::string_view prefix : keys::kGunValuePrefixes) {
    if (PlayerPrefs::GetFloat(keys::GunKey(prefix, gun)) < WeaponHandler::kFullUpgradeLevel) return false;
  }
  return true;
}
}  // namespace

// The default gun counts as in use too, which keeps its own selection button disabled. While both
// slots still hold it, it is the only gun in use.
bool WeaponHandler::InUse(int gun) { return gun == DefaultGun() || gun == PrimaryGun() || gun == SecondaryGun(); }

// Checks the scene's wiring once, up front. The lookups are made for their error messages, so
// their results are dropped; nothing is stopped here, and later calls skip the pieces they cannot
// find.
void WeaponHandler::Awake() {
  const size_t guns = GunSprites.size();
  if (GunNames.size() != guns || GunSelection.size() != guns) {
    rt::LogError("WeaponHandler on " + gameObject().Path() + ": GunSprites has " + std::to_string(guns) +
                 " entries, GunNames " + std::to_string(GunNames.size()) + " and GunSelection " +
                 std::to_string(GunSelection.size()) + "; give every gun a picture, a name and a button");
  }
  if (GunSlots.size() != kSlotCount) {
    rt::LogError("WeaponHandler on " + gameObject().Path() + ": GunSlots has " + std::to_string(GunSlots.size()) +
                 " entries; it needs the default, primary and secondary slot");
  }
  for (int slot = 0; slot < static_cast<int>(GunSlots.size()); ++slot) {
    rt::Transform* t = SlotObject(slot);
    ChildOf(t, kTitleName, "slot");
    ChildOf(t, kUpgradeName, "slot");
    // SlotSelection switches the markers of the primary and secondary slots only, so the default
    // slot needs none.
    if (slot != kDefaultSlot) ChildOf(t, kGunSelectorName, "slot");
  }
  for (int gun = 0; gun < static_cast<int>(GunSelection.size()); ++gun) {
    rt::Transform* button = GunButton(gun);
    ChildOf(button, kGunSelectorName, "gun button");
    // PressedGunPicture takes the gun's picture from the first child, so a button without children
    // could not supply one. A missing button was already logged by GunButton.
    if (button && button->Children().empty()) {
      rt::LogError("WeaponHandler: gun button " + button->gameObject().Path() + " has no child with its picture");
    }
  }
  UpgradePanelPicture();
}

// The shop listens for rewards only while enabled. OnDisable has to name the same two methods, or
// a disabled shop would go on redrawing when a reward arrives.
void WeaponHandler::OnEnable() {
  AdsManager::RewardedCallBack().Subscribe(this, &WeaponHandler::WatchVideoGunToggle);
  AdsManager::RewardedCallBack().Subscribe(this, &WeaponHandler::GunUpgradeStart);
  SlotSelection(kPrimarySlot);
  ToggleGunSelectionButtons();
  SetSlotTitle(kDefaultSlot, DefaultGun());
}

void WeaponHandler::OnDisable() {
  AdsManager::RewardedCallBack().Unsubscribe(this, &WeaponHandler::WatchVideoGunToggle);
  AdsManager::RewardedCallBack().Unsubscribe(this, &WeaponHandler::GunUpgradeStart);
}

void WeaponHandler::Start() {
  // Each menu load starts with both slots holding the default gun, so the start check asks
  // for a fresh choice.
  SecondaryGun() = DefaultGun();
  PrimaryGun() = DefaultGun();
  // The redraws follow the reset because they read the chosen guns; run earlier, they would mark
  // the guns of the previous choice as used.
  SlotSelection(kPrimarySlot);
  ToggleGunSelectionButtons();
  SetSlotTitle(kDefaultSlot, DefaultGun());
  // Stored every time, whatever was there: the first guns can never be locked.
  for (int gun = 0; gun < kAlwaysUnlockedGuns; ++gun) PlayerPrefs::SetInt(keys::GunUnlockedKey(gun), 1);
  // Must be set before CheckGunSLots, which offers an upgrade only on occupied slots. The flags of
  // the other two slots are set in FillSelectedSlot.
  DefaultSlotOccupied = true;
  CheckGunSLots();
}

void WeaponHandler::SlotSelection(int sid) {
  SelectedSlot = sid;
  // Any other id is still remembered in SelectedSlot but leaves the markers alone, and
  // FillSelectedSlot then fills nothing.
  if (sid != kPrimarySlot && sid != kSecondarySlot) return;
  SetActive(ChildOf(SlotObject(kPrimarySlot), kGunSelectorName, "slot"), sid == kPrimarySlot);
  SetActive(ChildOf(SlotObject(kSecondarySlot), kGunSelectorName, "slot"), sid == kSecondarySlot);
}

// Works out every button afresh from InUse instead of changing just the pressed one, so a gun that
// was pushed out of a slot becomes selectable again.
void WeaponHandler::ToggleGunSelectionButtons() {
  for (int gun = 0; gun < static_cast<int>(GunSelection.size()); ++gun) {
    rt::Transform* button = GunButton(gun);
    if (!button) continue;
    const bool used = InUse(gun);
    if (rt::Button* widget = button->gameObject().GetComponent<rt::Button>()) widget->interactable = !used;
    SetActive(ChildOf(button, kGunSelectorName, "gun button"), used);
  }
}

void WeaponHandler::WeaponButtonClick(int gid) {
  const std::string key = keys::GunUnlockedKey(gid);
  // A gun with no stored flag gets an explicit 0 and so takes the locked branch below.
  if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetInt(key, 0);

  if (PlayerPrefs::GetInt(key) != 1) {
    // Locked: the upgrade panel opens on it, with the video button that unlocks it.
    SetActive(GunUpgradPanel, true);
    SetActive(GunSelectionPanel, false);
    // Set before the calls below, because GunUpgradeStart takes the name, the bars and the video
    // button from GunToUpgrade.
    GunToUpgrade = gid;
    if (rt::Image* picture = UpgradePanelPicture()) picture->sprite = SpriteOf(gid);
    GunUpgradeStart();
    return;
  }
  // The slot is filled first, since both redraws read the chosen guns. Putting gun 4 into slot 1
  // in place of gun 3 disables gun 4's button, frees gun 3's, and makes slot 1's upgrade button
  // follow gun 4.
  FillSelectedSlot(gid, PressedGunPicture(gid));
  ToggleGunSelectionButtons();
  CheckGunSLots();
}

// GunIndex is a slot number, not a gun number: with gun 5 in the secondary slot, 2 points the
// panel at gun 5. An unknown slot keeps the previous GunToUpgrade and merely redraws the panel for
// it.
void WeaponHandler::GunUpgrade(int GunIndex) {
  int gun = -1;
  switch (GunIndex) {
    case kPrimarySlot: gun = PrimaryGun(); break;
    case kSecondarySlot: gun = SecondaryGun(); break;
    case kDefaultSlot: gun = DefaultGun(); break;
    default: break;
  }
  if (gun >= 0) {
    GunToUpgrade = gun;
    if (rt::Image* picture = UpgradePanelPicture()) picture->sprite = SpriteOf(gun);
  }
  GunUpgradeStart();
}

// Redraws the panel's name, bars and buttons for GunToUpgrade from the stored values. It is also a
// reward callback, so it has to be repeatable at any time.
void WeaponHandler::GunUpgradeStart() {
  // First opening of the panel: every value of every gun starts at the same level.
  for (int gun = 0; gun < GunCount(); ++gun) {
    for (std::string_view prefix : keys::kGunValuePrefixes) {
      const std::string key = keys::GunKey(prefix, gun);
      // Writing only absent keys keeps a repeated call, such as the one after a reward, from
      // resetting a level that was already raised.
      if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetFloat(key, kStartingUpgradeLevel);
    }
  }
  if (rt::Text* label = GunName.Get()) label->text = NameOf(GunToUpgrade);

  // Both arrays follow the order of kGunValuePrefixes, because one index walks all three;
  // reordering one alone would show a value on another value's bar.
  const std::array<const rt::Ref<rt::Image>*, 3> bars = {&Damage, &Capacity, &Stability};
  const std::array<const rt::Ref<rt::GameObject>*, 3> buttons = {&DamageBtn, &CapacityBtn, &StabilityBtn};
  for (size_t value = 0; value < bars.size(); ++value) {
    float fill = PlayerPrefs::GetFloat(keys::GunKey(keys::kGunValuePrefixes[value], GunToUpgrade));
    if (rt::Image* bar = bars[value]->Get()) {
      bar->fillAmount = fill;
      // Read back from the bar, so the level the image actually holds decides whether the button
      // shows. Without a bar the stored level decides.
      fill = bar->fillAmount;
    }
    SetActive(*buttons[value], fill < kFullUpgradeLevel);
  }
  WatchVideoGunToggle();
}

// Anything but a stored 1 counts as locked, including an absent flag, which reads as 0. The flag
// is read anew on each call, so a reward callback picks up its current value.
void WeaponHandler::WatchVideoGunToggle() {
  SetActive(WatchVideoGunButton, PlayerPrefs::GetInt(keys::GunUnlockedKey(GunToUpgrade)) != 1);
}

// Only hands over a request; no unlock flag is written here. The panel is redrawn later, through
// the RewardedCallBack subscriptions made in OnEnable.
void WeaponHandler::WatchVideoToUnlock() {
  // The request goes with the video: with no video ready nothing is asked for.
  RewardRequest request{RewardRequest::Kind::Unlock, GunToUpgrade, 0};
  if (AdsManager* ads = AdsManager::instance().Get()) ads->ShowRewardedVideo(std::string(kRewardedPlacement), request);
  else rt::LogError("WeaponHandler: no AdsManager to show the unlock video; the main menu scene needs one");
}

// Asks for a video without changing any level itself. GunValueKey serves purely as the range check
// on pid: 2 passes, while 3 yields no key and ends in the logged error.
void WeaponHandler::UpgradeGun(int pid) {
  // A value the gun does not have is never asked for.
  if (!keys::GunValueKey(pid, GunToUpgrade)) {
    rt::LogError("WeaponHandler: no upgradable value " + std::to_string(pid) + " (0 damage, 1 capacity, 2 stability)");
    return;
  }
  RewardRequest request{RewardRequest::Kind::Upgrade, GunToUpgrade, pid};
  if (AdsManager* ads = AdsManager::instance().Get()) ads->ShowRewardedVideo(std::string(kRewardedPlacement), request);
  else rt::LogError("WeaponHandler: no AdsManager to show the upgrade video; the main menu scene needs one");
}

// Moves an unlocked gun from the upgrade panel into the selected slot and returns to the gun
// selection. For a locked gun the panel stays as it is and only a message appears.
void WeaponHandler::SelectUnlockedGun() {
  if (PlayerPrefs::GetInt(keys::GunUnlockedKey(GunToUpgrade)) != 1) {
    if (MainMenuManager* menu = MainMenuManager::instance().Get()) {
      menu->ShowMessage(std::string(kLockedGunMessage) + NameOf(GunToUpgrade));
    } else {
      rt::LogError("WeaponHandler: no MainMenuManager to show the locked-gun message");
    }
    return;
  }
  SetActive(GunUpgradPanel, false);
  SetActive(GunSelectionPanel, true);
  // A gun already in the loadout stays where it is.
  if (!InUse(GunToUpgrade)) {
    FillSelectedSlot(GunToUpgrade, SpriteOf(GunToUpgrade));
    ToggleGunSelectionButtons();
  }
  // Also needed when the gun was already in a slot: its last upgrade may have made it full, and
  // the slot's upgrade button must then go.
  CheckGunSLots();
}

// Stores the full-upgrade flags first and draws the slots' upgrade buttons from them second. In
// the opposite order, a gun that had just become full would keep its button until the next call.
void WeaponHandler::CheckGunSLots() {
  for (int gun : {DefaultGun(), PrimaryGun(), SecondaryGun()}) {
    if (FullyUpgraded(gun)) PlayerPrefs::SetInt(keys::GunFullyUpgradedKey(gun), 1);
  }
  // Entries are looked up by slot number, so they must stay in default, primary, secondary order.
  const std::array<std::pair<bool, int>, kSlotCount> slots = {
      std::pair{DefaultSlotOccupied, DefaultGun()}, std::pair{PrimarySlotOccupied, PrimaryGun()},
      std::pair{SecondarySlotOccupied, SecondaryGun()}};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const auto [occupied, gun] = slots[static_cast<size_t>(slot)];
    // The occupied flag matters because an unfilled slot still holds the default gun's number;
    // without it, that slot would offer an upgrade as well.
    const bool upgradable = occupied && PlayerPrefs::GetInt(keys::GunFullyUpgradedKey(gun)) != 1;
    SetActive(ChildOf(SlotObject(slot), kUpgradeName, "slot"), upgradable);
  }
}

// Updates the picture, gun number, title and occupied flag of the slot in SelectedSlot, and does
// nothing if that is neither primary nor secondary. It does not test whether the gun is unlocked
// or already in use, and callers must redraw the buttons afterwards.
void WeaponHandler::FillSelectedSlot(int gun, const rt::Asset<rt::Sprite>& picture) {
  if (SelectedSlot == kSecondarySlot) {
    if (rt::Image* image = Slot2Image.Get()) image->sprite = picture;
    SecondaryGun() = gun;
    SetSlotTitle(kSecondarySlot, gun);
    SecondarySlotOccupied = true;
  } else if (SelectedSlot == kPrimarySlot) {
    if (rt::Image* image = Slot1Image.Get()) image->sprite = picture;
    PrimaryGun() = gun;
    SetSlotTitle(kPrimarySlot, gun);
    PrimarySlotOccupied = true;
  }
}

// Gives null, after logging, for a number outside the list as well as for an unset entry. Callers
// pass the result on to ChildOf, which accepts null.
rt::Transform* WeaponHandler::SlotObject(int slot) const {
  rt::Transform* t = slot >= 0 && slot < static_cast<int>(GunSlots.size()) ? GunSlots[static_cast<size_t>(slot)].Get()
                                                                          : nullptr;
  if (!t) rt::LogError("WeaponHandler: GunSlots has no slot " + std::to_string(slot));
  return t;
}

rt::Transform* WeaponHandler::GunButton(int gun) const {
  rt::Transform* t =
      gun >= 0 && gun < static_cast<int>(GunSelection.size()) ? GunSelection[static_cast<size_t>(gun)].Get() : nullptr;
  if (!t) rt::LogError("WeaponHandler: GunSelection has no button for gun " + std::to_string(gun));
  return t;
}

rt::GameObject* WeaponHandler::ChildOf(rt::Transform* parent, std::string_view child, std::string_view what) const {
  // No message here: SlotObject and GunButton have already logged the missing parent, so one fault
  // is reported once.
  if (!parent) return nullptr;
  rt::Transform* found = parent->Find(child);
  if (!found) {
    rt::LogError("WeaponHandler: " + std::string(what) + " " + parent->gameObject().Path() + " has no child \"" +
                 std::string(child) + "\"");
    return nullptr;
  }
  return &found->gameObject();
}

const std::string& WeaponHandler::NameOf(int gun) const {
  // Static because a reference is returned; a local string would be gone by the time the caller
  // read it.
  static const std::string kNone;
  if (gun < 0 || gun >= static_cast<int>(GunNames.size())) {
    rt::LogError("WeaponHandler: GunNames has no name for gun " + std::to_string(gun));
    return kNone;
  }
  return GunNames[static_cast<size_t>(gun)];
}

rt::Asset<rt::Sprite> WeaponHandler::SpriteOf(int gun) const {
  if (gun < 0 || gun >= GunCount()) {
    rt::LogError("WeaponHandler: GunSprites has no picture for gun " + std::to_string(gun));
    // Callers assign this empty asset to the image like any other picture.
    return {};
  }
  return GunSprites[static_cast<size_t>(gun)];
}

// Prefers the button the event system has selected, provided it is one of the gun buttons, and
// otherwise falls back to the button listed for `gun`.
rt::Asset<rt::Sprite> WeaponHandler::PressedGunPicture(int gun) const {
  rt::GameObject* pressed = rt::EventSystem::Current().SelectedObject();
  rt::Transform* button = nullptr;
  for (const auto& ref : GunSelection) {
    if (pressed && ref.Get() == &pressed->transform()) button = ref.Get();
  }
  if (!button) button = GunButton(gun);
  if (!button) return {};
  const auto& children = button->Children();
  // Only the first child is examined, so the order of a gun button's children in the scene
  // matters.
  rt::Image* image = children.empty() ? nullptr : children.front()->gameObject().GetComponent<rt::Image>();
  if (!image) {
    rt::LogError("WeaponHandler: the first child of gun button " + button->gameObject().Path() +
                 " carries no image with the gun's picture");
    return {};
  }
  return image->sprite;
}

rt::Image* WeaponHandler::UpgradePanelPicture() const {
  rt::Transform* panel = GunUpgradPanel.Get();
  if (!panel) {
    rt::LogError("WeaponHandler: GunUpgradPanel is not set");
    return nullptr;
  }
  rt::GameObject* child = ChildOf(panel, kPanelPictureName, "upgrade panel");
  rt::Image* image = child ? child->GetComponent<rt::Image>() : nullptr;
  // A missing child was already logged by ChildOf, so only a child without an Image is reported
  // here.
  if (child && !image) rt::LogError("WeaponHandler: " + child->Path() + " carries no Image");
  return image;
}

// Leaves the text untouched when the slot, its title child or the label is missing. A gun number
// outside GunNames clears the title through NameOf's fallback.
void WeaponHandler::SetSlotTitle(int slot, int gun) const {
  rt::GameObject* title = ChildOf(SlotObject(slot), kTitleName, "slot");
  if (rt::Text* label = title ? title->GetComponent<rt::Text>() : nullptr) label->text = NameOf(gun);
}

}  // namespace game
