/*
 * Runs the weapon shop with its primary, secondary and grenade tabs. Tab and item handlers record
 * the choice in SelectionState and DataCentre and swap the panels and models; onStep then calls
 * shopCheck, which sets the lock, price, buy and play objects from that choice and from ownership.
 * Buying a gun takes two steps: a Buy handler keeps the id and opens a popup, and the matching Yes
 * handler pays, unlocks and saves. Equipping writes separate tables in DataCentre, and
 * PlayButtonFunction stores the open tab for the hunt.
 */
#include "frontend/WeaponSelectionController.h"

#include <string>

#include "framework/MenuManager.h"
#include "platform/core/Registry.h"
#include "platform/device/Log.h"
#include "platform/store/EngineStore.h"
#include "platform/ui/Widgets.h"
#include "player/ShopLoadout.h"
#include "state/DataCentre.h"

namespace sky {

namespace {

void setShown(const ObjectRef& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}
// Switches one button on and the rest off. An index that matches no button switches them all off,
// which is why hideAll passes -1.
template <std::size_t N>
void showOnly(const std::array<ObjectRef, N>& buttons, int index) {
  for (std::size_t i = 0; i < N; ++i) setShown(buttons[i], static_cast<int>(i) == index);
}
template <std::size_t N>
void hideAll(const std::array<ObjectRef, N>& buttons) {
  showOnly(buttons, -1);
}
// The text label on an object or, failing that, among its children.
void setLabel(const ObjectRef& o, const std::string& text) {
  SceneObject* s = o.get();
  if (!s) return;
  ui::Text* t = s->get<ui::Text>() ? s->get<ui::Text>() : s->getInChildren<ui::Text>(true);
  if (t) t->text = text;
}
// Compares as signed numbers, so a negative index is refused before the caller casts it to an
// unsigned one.
template <class A>
bool inRange(const A& array, int index) {
  return index >= 0 && index < static_cast<int>(array.size());
}

}  // namespace

// The shop opens on the secondary tab with the pistol on view, whatever was chosen on an earlier
// visit.
void WeaponSelectionController::onShow() {
  SelectionState = 2;
  SecondarySelection();
  refreshLabels();
}

// Because this runs on each step, handlers that change a choice, the coins or ownership need not
// bring the buttons and totals up to date themselves.
void WeaponSelectionController::onStep() {
  shopCheck();
  refreshLabels();
}

void WeaponSelectionController::refreshLabels() {
  setLabel(totalCoins, std::to_string(DataCentre::Coins));
  if (ui::Text* t = totalGrenadeText.get()) t->text = std::to_string(DataCentre::totalGrenades);
}

// ---------------------------------------------------------------- tabs and items

void WeaponSelectionController::selectTab(int state) {
  // The tabs are 1 for primary, 2 for secondary and 3 for grenades; shopCheck and
  // PlayButtonFunction use the same numbers.
  SelectionState = state;
  setShown(primaryPanel, state == 1);
  setShown(secondaryPanel, state == 2);
  setShown(grenadePanel, state == 3);
  // The "unpressed" object belongs to the open tab and the "pressed" ones to the closed tabs. With
  // state 2, secondaryUnpressed, primaryPressed and grenadePressed are on.
  setShown(primaryUnpressed, state == 1);
  setShown(primaryPressed, state != 1);
  setShown(secondaryUnpressed, state == 2);
  setShown(secondaryPressed, state != 2);
  setShown(grenadeUnpressed, state == 3);
  setShown(grenadePressed, state != 3);
}

// Each tab opens on its first item, so an earlier choice in it is dropped: leaving the AK47 for
// another tab and coming back selects the SMG.
void WeaponSelectionController::PrimarySelection() {
  selectTab(1);
  SMG();
}
void WeaponSelectionController::SecondarySelection() {
  selectTab(2);
  Pistol();
}
void WeaponSelectionController::GrenadeSelection() {
  selectTab(3);
  Grenade1();
}

// Models are compared by address, so the caller must pass one of this object's own fields. A copy
// of the reference would match none of them and hide all eight.
void WeaponSelectionController::showItem(const ObjectRef& model) {
  for (const ObjectRef* m :
       {&pistol, &SMG_Gun, &AK47_Gun, &M4_Gun, &Shot_Gun, &Sniper_Gun, &Grenade_Packof5, &Grenade_Packof10})
    setShown(*m, m == &model);
}

// Primary guns are numbered SMG 0, AK47 1, M4 2 and Sniper 3. The same number indexes the unlock
// table, the prices and the buy buttons, so their order must stay in step.
void WeaponSelectionController::SMG() {
  DataCentre::PrimarySelectionState = 0;
  showItem(SMG_Gun);
}
void WeaponSelectionController::AK47() {
  DataCentre::PrimarySelectionState = 1;
  showItem(AK47_Gun);
}
void WeaponSelectionController::M4() {
  DataCentre::PrimarySelectionState = 2;
  showItem(M4_Gun);
}
void WeaponSelectionController::Sniper() {
  DataCentre::PrimarySelectionState = 3;
  showItem(Sniper_Gun);
}
// Secondary guns have their own numbering, with the pistol at 0 and the shotgun at 1.
void WeaponSelectionController::Pistol() {
  DataCentre::SecondarySelectionState = 0;
  showItem(pistol);
}
void WeaponSelectionController::Shotgun() {
  DataCentre::SecondarySelectionState = 1;
  showItem(Shot_Gun);
}
void WeaponSelectionController::Grenade1() {
  DataCentre::GrenadeSelectionState = 0;
  showItem(Grenade_Packof5);
}
void WeaponSelectionController::Grenade2() {
  DataCentre::GrenadeSelectionState = 1;
  showItem(Grenade_Packof10);
}

// ---------------------------------------------------------------- the shop check

void WeaponSelectionController::shopCheck() {
  // One check runs per step, for the open tab alone, so each check also has to hide what the other
  // tabs may have left on.
  if (SelectionState == 1)
    primaryCheck();
  else if (SelectionState == 2)
    secondaryCheck();
  else if (SelectionState == 3)
    grenadeCheck();
  if (SelectionState >= 1 && SelectionState <= 3) setShown(GrenadeComingSoon, SelectionState == 3);
}

// Shows either the play button or the lock, price and buy button of the gun on view, depending on
// ownership. With the AK47 selected and not owned, only buyPrimaryButtons[1] is on; once it is
// owned, -1 switches off the whole row.
void WeaponSelectionController::primaryCheck() {
  const int p = DataCentre::PrimarySelectionState;
  // A selection outside the table leaves these objects as they were; the other tabs' buttons below
  // are hidden all the same.
  if (inRange(DataCentre::UnlockPrimaryWeapon, p)) {
    const bool owned = DataCentre::UnlockPrimaryWeapon[static_cast<std::size_t>(p)] == 1;
    setShown(_lock, !owned);
    setShown(playButton, owned);
    setShown(priceLabel, !owned);
    if (!owned) setLabel(priceLabel, std::to_string(DataCentre::PrimaryWeaponPrice[static_cast<std::size_t>(p)]));
    showOnly(buyPrimaryButtons, owned ? -1 : p);
    setShown(WeaponPriceObject, !owned);
  }
  // The buy buttons of all tabs share the screen, so those of the other two must be cleared here
  // after a change of tab.
  hideAll(buySecondaryButtons);
  hideAll(buyGrenadeButtons);
  setShown(TotalGrenadesObject, false);
}

void WeaponSelectionController::secondaryCheck() {
  const int s = DataCentre::SecondarySelectionState;
  if (s == 0 || s == 1) {
    const bool owned = DataCentre::UnlockedSecondaryWeapon[static_cast<std::size_t>(s)] == 1;
    setShown(_lock, !owned);
    // Play follows ownership of the gun on view, not which gun is equipped.
    setShown(playButton, owned);
    // An owned gun offers no buy button, so nothing is ever paid twice for it.
    showOnly(buySecondaryButtons, owned ? -1 : s);
    if (owned || s == 1) setShown(priceLabel, !owned);
    if (!owned && s == 1) setLabel(priceLabel, std::to_string(DataCentre::SecondaryWeaponPrice[1]));
    setShown(WeaponPriceObject, !owned);
  }
  hideAll(buyPrimaryButtons);
  hideAll(buyGrenadeButtons);
  setShown(TotalGrenadesObject, false);
}

// Grenade packs are not for sale: nothing in a hunt throws them, so the tab shows them with
// "coming soon" and no buy button.
void WeaponSelectionController::grenadeCheck() {
  // No ownership applies in this tab, so play stays available, and the lock, price object and buy
  // buttons that a gun tab may have left on are switched off.
  setShown(playButton, true);
  hideAll(buyGrenadeButtons);
  hideAll(buyPrimaryButtons);
  hideAll(buySecondaryButtons);
  setShown(TotalGrenadesObject, false);
  setShown(WeaponPriceObject, false);
  setShown(_lock, false);
}

// ---------------------------------------------------------------- buying

void WeaponSelectionController::BuyPrimaryGun(int id) {
  // Only the id is kept and the question shown; no coins move until YesPrimaryWeapon, which also
  // tests the id's range.
  NewWeaponPrimaryID = id;
  setShown(BuyPopUp_PrimaryWeapons, true);
}
void WeaponSelectionController::BuySecondaryGun(int id) {
  NewWeaponSecondaryID = id;
  setShown(BuyPopUp_SecondaryWeapons, true);
}
void WeaponSelectionController::BuyGrenadeWeapon(int id) {
  // The id is kept, but no popup opens, so this press leads to no payment.
  NewWeaponGrenadeID = id;
  Log::info("Grenade packs are coming soon: not on sale yet");
}

// Takes the whole price or nothing. An exact amount is enough: 500 coins against a price of 500
// leave 0. With too few, Coins stays untouched, the notice opens and the caller must stop. It
// doesn't save; the callers do so after setting the unlock, so that the payment and the gun are
// stored together.
bool WeaponSelectionController::pay(std::int32_t price) {
  if (DataCentre::Coins < price) {
    setShown(notEnoughCoinspopup, true);
    return false;
  }
  DataCentre::Coins -= price;
  return true;
}

// Works on the id left by BuyPrimaryGun. If pay refuses, it returns before the unlock, the save
// and the closing of the popup, so the question stays open along with the notice.
void WeaponSelectionController::YesPrimaryWeapon() {
  const int id = NewWeaponPrimaryID;
  if (!inRange(DataCentre::UnlockPrimaryWeapon, id)) return;
  const auto i = static_cast<std::size_t>(id);
  // Owned already (a second press of a popup still open): nothing to pay for.
  if (DataCentre::UnlockPrimaryWeapon[i] != 1) {
    if (!pay(DataCentre::PrimaryWeaponPrice[i])) return;
    DataCentre::UnlockPrimaryWeapon[i] = 1;
  }
  // Sets the buttons at once; the next shopCheck works them out again for the gun on view.
  setShown(buyPrimaryButtons[i], false);
  setShown(playButton, true);
  setShown(_lock, false);
  DataCentre::Save();
  setShown(BuyPopUp_PrimaryWeapons, false);
}

// Follows the same order as YesPrimaryWeapon on the secondary tables: the gun is unlocked only
// after pay has succeeded, and saving comes last of the state changes.
void WeaponSelectionController::YesSecondaryWeapon() {
  const int id = NewWeaponSecondaryID;
  if (!inRange(DataCentre::UnlockedSecondaryWeapon, id)) return;
  const auto i = static_cast<std::size_t>(id);
  // A gun owned already skips the payment but still has its buy button hidden and its popup
  // closed.
  if (DataCentre::UnlockedSecondaryWeapon[i] != 1) {
    if (!pay(DataCentre::SecondaryWeaponPrice[i])) return;
    DataCentre::UnlockedSecondaryWeapon[i] = 1;
  }
  setShown(buySecondaryButtons[i], false);
  setShown(playButton, true);
  setShown(_lock, false);
  DataCentre::Save();
  setShown(BuyPopUp_SecondaryWeapons, false);
}

// Nothing is sold: the popup only closes, and no coins are taken.
void WeaponSelectionController::YesGrenadeWeapon() { setShown(BuyPopUp_GrenadeWeapon, false); }

// Refusing closes the popup and nothing more; the kept id stays until the next Buy press replaces
// it.
void WeaponSelectionController::NoPrimaryWeapon() { setShown(BuyPopUp_PrimaryWeapons, false); }
void WeaponSelectionController::NoSecondaryWeapon() { setShown(BuyPopUp_SecondaryWeapons, false); }
void WeaponSelectionController::NoGrenadeWeapon() { setShown(BuyPopUp_GrenadeWeapon, false); }
void WeaponSelectionController::OkayDontHaveEnoughCoins() { setShown(notEnoughCoinspopup, false); }

// The window is the free cash screen: opened through the menu manager, so that its own Back
// button returns here; shown directly when there is no manager.
void WeaponSelectionController::onCreate() {
  // Adds the window's screen to LegalMenus unless it is listed already, so a scene may list it too
  // without a double entry. A window without a menu screen is left out, and BuyCoins then shows it
  // directly.
  SceneObject* w = BuyCoinsWindow.get();
  IMenuController* screen = w ? w->get<IMenuController>() : nullptr;
  if (!screen) return;
  for (const Ref<IMenuController>& m : LegalMenus)
    if (m.get() == screen) return;
  LegalMenus.emplace_back(screen);
}

void WeaponSelectionController::BuyCoins() {
  SceneObject* w = BuyCoinsWindow.get();
  if (!w) return;
  IMenuController* screen = w->get<IMenuController>();
  if (screen && MenuManager::Instance())
    SwitchNextMenu(screen);
  else
    w->setActive(true);
}

// Undoes whichever way BuyCoins opened the window. It goes back through the menu chain only if the
// window's screen is on top and its previous screen is this shop. In any other case it just hides
// the object, so that the chain of some other screen isn't moved.
void WeaponSelectionController::CloseBuyCoins() {
  SceneObject* w = BuyCoinsWindow.get();
  if (!w) return;
  IMenuController* screen = w->get<IMenuController>();
  MenuManager* m = MenuManager::Instance();
  if (screen && m && m->TopStack.get() == screen && screen->getPreviousMenu() == this)
    screen->SwitchPreviousMenu();
  else
    w->setActive(false);
}

// ---------------------------------------------------------------- equipping and leaving

void WeaponSelectionController::equipPrimary(int index) {
  // Rewrites the whole table so that one slot at most holds 1: with four slots, index 2 gives 0,
  // 0, 1, 0. An EquippedMark reads the table in its late step and so follows without being told.
  for (std::size_t i = 0; i < DataCentre::PrimaryEquiped.size(); ++i)
    DataCentre::PrimaryEquiped[i] = static_cast<int>(i) == index ? 1 : 0;
  DataCentre::Save();
}
// Clears one slot and equips nothing in its place, so the table may end up all 0. The index must
// lie inside the table.
void WeaponSelectionController::unequipPrimary(int index) {
  DataCentre::PrimaryEquiped[static_cast<std::size_t>(index)] = 0;
}
// The secondary table is separate from the primary one, so a gun of each kind can be equipped at
// the same time.
void WeaponSelectionController::equipSecondary(int index) {
  for (std::size_t i = 0; i < DataCentre::SecondaryEquiped.size(); ++i)
    DataCentre::SecondaryEquiped[i] = static_cast<int>(i) == index ? 1 : 0;
  DataCentre::Save();
}
void WeaponSelectionController::unequipSecondary(int index) {
  DataCentre::SecondaryEquiped[static_cast<std::size_t>(index)] = 0;
}

void WeaponSelectionController::PlayButtonFunction() {
  // Both keys receive the tab number from 1 to 3, not the number of a gun.
  EngineStore& store = EngineStore::shared();
  store.setInt(kCurrentWeaponKey, SelectionState);
  // The same tab under the bird line's own key, which the bird hunt reads: the classic line keeps
  // a gun slot under "CurrentWeapon".
  store.setInt(ShopLoadout::kShopTabKey, SelectionState);
}

namespace {

using Shop = WeaponSelectionController;

// Each string is the outside name of a member. The button arrays are registered whole, so the
// order of their entries must match the gun numbers used above.
void shopFields(TypeBuilder<Shop>& t) {
  t.field("pistol", &Shop::pistol)
      .field("SMG_Gun", &Shop::SMG_Gun)
      .field("AK47_Gun", &Shop::AK47_Gun)
      .field("M4_Gun", &Shop::M4_Gun)
      .field("Shot_Gun", &Shop::Shot_Gun)
      .field("Sniper_Gun", &Shop::Sniper_Gun)
      .field("Grenade_Packof5", &Shop::Grenade_Packof5)
      .field("Grenade_Packof10", &Shop::Grenade_Packof10)
      .field("buyPrimaryButtons", &Shop::buyPrimaryButtons)
      .field("buySecondaryButtons", &Shop::buySecondaryButtons)
      .field("buyGrenadeButtons", &Shop::buyGrenadeButtons)
      .field("playButton", &Shop::playButton)
      .field("_lock", &Shop::_lock)
      .field("priceLabel", &Shop::priceLabel)
      .field("totalCoins", &Shop::totalCoins)
      .field("totalGrenadeText", &Shop::totalGrenadeText)
      .field("primaryPanel", &Shop::primaryPanel)
      .field("secondaryPanel", &Shop::secondaryPanel)
      .field("grenadePanel", &Shop::grenadePanel)
      .field("primaryPressed", &Shop::primaryPressed)
      .field("primaryUnpressed", &Shop::primaryUnpressed)
      .field("secondaryPressed", &Shop::secondaryPressed)
      .field("secondaryUnpressed", &Shop::secondaryUnpressed)
      .field("grenadePressed", &Shop::grenadePressed)
      .field("grenadeUnpressed", &Shop::grenadeUnpressed)
      .field("SelectionState", &Shop::SelectionState)
      .field("notEnoughCoinspopup", &Shop::notEnoughCoinspopup)
      .field("TotalGrenadesObject", &Shop::TotalGrenadesObject)
      .field("WeaponPriceObject", &Shop::WeaponPriceObject)
      .field("BuyPopUp_PrimaryWeapons", &Shop::BuyPopUp_PrimaryWeapons)
      .field("BuyPopUp_SecondaryWeapons", &Shop::BuyPopUp_SecondaryWeapons)
      .field("BuyPopUp_GrenadeWeapon", &Shop::BuyPopUp_GrenadeWeapon)
      .field("NewWeaponPrimaryID", &Shop::NewWeaponPrimaryID)
      .field("NewWeaponSecondaryID", &Shop::NewWeaponSecondaryID)
      .field("NewWeaponGrenadeID", &Shop::NewWeaponGrenadeID)
      .field("BuyCoinsWindow", &Shop::BuyCoinsWindow)
      .field("GrenadeComingSoon", &Shop::GrenadeComingSoon);
}

// The operations are the handlers that can be called by name. BuyPrimaryGun, BuySecondaryGun and
// BuyGrenadeWeapon take an id, which the caller has to supply.
void shopOps(TypeBuilder<Shop>& t) {
  t.op("PrimarySelection", &Shop::PrimarySelection)
      .op("SecondarySelection", &Shop::SecondarySelection)
      .op("GrenadeSelection", &Shop::GrenadeSelection)
      .op("SMG", &Shop::SMG)
      .op("AK47", &Shop::AK47)
      .op("M4", &Shop::M4)
      .op("Sniper", &Shop::Sniper)
      .op("Pistol", &Shop::Pistol)
      .op("Shotgun", &Shop::Shotgun)
      .op("Grenade1", &Shop::Grenade1)
      .op("Grenade2", &Shop::Grenade2)
      .op("BuyPrimaryGun", &Shop::BuyPrimaryGun)
      .op("BuySecondaryGun", &Shop::BuySecondaryGun)
      .op("BuyGrenadeWeapon", &Shop::BuyGrenadeWeapon)
      .op("YesPrimaryWeapon", &Shop::YesPrimaryWeapon)
      .op("YesSecondaryWeapon", &Shop::YesSecondaryWeapon)
      .op("YesGrenadeWeapon", &Shop::YesGrenadeWeapon)
      .op("NoPrimaryWeapon", &Shop::NoPrimaryWeapon)
      .op("NoSecondaryWeapon", &Shop::NoSecondaryWeapon)
      .op("NoGrenadeWeapon", &Shop::NoGrenadeWeapon)
      .op("OkayDontHaveEnoughCoins", &Shop::OkayDontHaveEnoughCoins)
      .op("BuyCoins", &Shop::BuyCoins)
      .op("CloseBuyCoins", &Shop::CloseBuyCoins)
      .op("Equip_SMG", &Shop::Equip_SMG)
      .op("Equip_AK47", &Shop::Equip_AK47)
      .op("Equip_M4", &Shop::Equip_M4)
      .op("Equip_Sniper", &Shop::Equip_Sniper)
      .op("UnEquip_SMG", &Shop::UnEquip_SMG)
      .op("UnEquip_AK47", &Shop::UnEquip_AK47)
      .op("UnEquip_M4", &Shop::UnEquip_M4)
      .op("UnEquip_Sniper", &Shop::UnEquip_Sniper)
      .op("Equip_Pistol", &Shop::Equip_Pistol)
      .op("Equip_Shotgun", &Shop::Equip_Shotgun)
      .op("Unequip_Pistol", &Shop::Unequip_Pistol)
      .op("Unequip_Shotgun", &Shop::Unequip_Shotgun)
      .op("PlayButtonFunction", &Shop::PlayButtonFunction)
      .op("EnableWeaponInGamePlay", &Shop::EnableWeaponInGamePlay);
}

// The base screen's members are added along with the shop's own two lists, so a new field or
// handler needs an entry in the matching list to be reachable by name.
const bool registered = registerComponent<Shop>("WeaponSelectionController", [](auto& t) {
  t.template base<IMenuController>();
  shopFields(t);
  shopOps(t);
});

}  // namespace

}  // namespace sky
