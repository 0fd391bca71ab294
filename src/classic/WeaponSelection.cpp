/*
 * Runs the weapon screen: the player browses four guns, pays coins for guns 2 to 4 and for
 * upgrades, and picks the gun to use. Coins live in DataCentre, while purchases, upgrade levels
 * and the window shown are stored as integers under keys. Windows, lock, buy and play controls and
 * the two counters are recomputed in onStep, so a change there shows by itself. Upgrade indicators
 * and upgrade buttons are not, so code that changes a level or the window has to refresh them.
 * gunWindowInt counts from 0, gun numbers from 1.
 */
#include "classic/WeaponSelection.h"

#include <array>
#include <string>

#include "classic/ClassicKeys.h"
#include "classic/ClassicScreen.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "state/DataCentre.h"

namespace sky {

using namespace classic;

namespace {
void show(const ObjectRef& o, bool on) { ClassicScreen::show(o, on); }
// Called on each step, so the text is assigned only when it differs; an unset widget is skipped.
void setText(ui::Text* t, const std::string& s) {
  if (t && t->text != s) t->text = s;
}
}  // namespace

// Corrects only the member: an out-of-range stored value stays as it is until NextWeapon or
// PrivousWeapon writes a new one.
void WeaponSelection::readWindow() {
  // A hand-edited window outside the four shows gun 1.
  const int w = readInt(kGunWindowInt);
  gunWindowInt = w >= 0 && w <= 3 ? w : 0;
}

void WeaponSelection::onShow() {
  DataCentre::Load();
  rt().device().setSleepTimeout(SleepTimeout::Never);
  // Has to precede ManageBulletsAndDamage, which takes the gun from gunWindowInt.
  readWindow();
  ManageBulletsAndDamage();
  ManagingUpgradeButton();
}

void WeaponSelection::onFirstFrame() {
  rt().device().setBusyIndicator(false);
  // Requested ahead of time, so that showAdvert has something to show on the first purchase or
  // Play.
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
  readWindow();
  ManageBulletsAndDamage();
  ManagingUpgradeButton();
}

void WeaponSelection::onStep() {
  ManagingGunWindows();
  // Read afresh on each step, so coins spent in buyGun or upgrade appear without either of them
  // touching the label.
  setText(TotalCoinsText.get(), std::to_string(DataCentre::Coins));
  setText(TotalScoreText.get(), std::to_string(DataCentre::BirdHunted));
  showButtons();
}

void WeaponSelection::ManagingGunWindows() {
  // Exactly one window matches the index; the rest are hidden in the same pass, so switching guns
  // needs no separate hide.
  for (std::size_t i = 0; i < gunWindows.size(); ++i) show(gunWindows[i], static_cast<int>(i) == gunWindowInt);
}

// Expects a gun from 2 to 4; anything other than 2 or 3 falls through to buy4.
const ObjectRef& WeaponSelection::buyButton(int gun) const { return gun == 2 ? buy2 : gun == 3 ? buy3 : buy4; }

void WeaponSelection::showButtons() {
  const int gun = gunWindowInt + 1;
  // Gun 1 is not for sale: Play is offered whatever is stored for it, and no buy button shows.
  if (gun == 1) {
    if (ownsGun(1)) show(gunLockedControl, false);
    show(playButton, true);
    for (int g = 2; g <= 4; ++g) show(buyButton(g), false);
    return;
  }
  const bool owned = ownsGun(gun);
  show(gunLockedControl, !owned);
  // With window 2 (gun 3) not owned, buy3 and the lock show while buy2, buy4 and Play are hidden;
  // once gun 3 is owned, only Play remains.
  for (int g = 2; g <= 4; ++g) show(buyButton(g), !owned && g == gun);
  show(playButton, owned);
}

// Only switches indicators on. When the gun changes, SetAllDisabled must run first, or the
// previous gun's higher level would stay lit.
void WeaponSelection::ManageBulletsAndDamage() {
  const int gun = gunWindowInt + 1;
  const int bullets = upgradeLevel(bulletKey(gun));
  const int damage = upgradeLevel(damageKey(gun));
  // The bound is inclusive: level 2 lights elements 0, 1 and 2, and the size check stops a level
  // that exceeds the list.
  for (int i = 0; i <= bullets && i < static_cast<int>(PurchasedBullets.size()); ++i)
    show(PurchasedBullets[static_cast<std::size_t>(i)], true);
  for (int i = 0; i <= damage && i < static_cast<int>(PurchasedDamage.size()); ++i)
    show(PurchasedDamage[static_cast<std::size_t>(i)], true);
}

const ObjectRef& WeaponSelection::upgradeButton(int gun, bool bullets) const {
  // Gives the out-of-range case an empty reference that outlives the call.
  static const ObjectRef none;
  const std::array<const ObjectRef*, 4> b{&Gun1BulletUpgradeButton, &Gun2BulletUpgradeButton, &Gun3BulletUpgradeButton,
                                          &Gun4BulletUpgradeButton};
  const std::array<const ObjectRef*, 4> d{&Gun1DamageUpgradeButton, &Gun2DamageUpgradeButton, &Gun3DamageUpgradeButton,
                                          &Gun4DamageUpgradeButton};
  if (gun < 1 || gun > 4) return none;
  return *(bullets ? b : d)[static_cast<std::size_t>(gun - 1)];
}

// Covers all four guns at once, whichever window is open, so changing windows does not need to
// call it again.
void WeaponSelection::ManagingUpgradeButton() {
  for (int gun = 1; gun <= 4; ++gun) {
    if (readInt(bulletKey(gun)) == kMaxUpgrade) show(upgradeButton(gun, true), false);
    if (readInt(damageKey(gun)) == kMaxUpgrade) show(upgradeButton(gun, false), false);
  }
}

void WeaponSelection::SetAllDisabled() {
  for (const ObjectRef& o : PurchasedBullets) show(o, false);
  for (const ObjectRef& o : PurchasedDamage) show(o, false);
}

void WeaponSelection::NextWeapon() {
  SetAllDisabled();
  // Wraps around: 0, 1, 2, 3, then 0 again. PrivousWeapon does the reverse, from 0 to 3.
  gunWindowInt = gunWindowInt >= 3 ? 0 : gunWindowInt + 1;
  // Stored at once, so readWindow reopens the screen on this gun.
  writeInt(kGunWindowInt, gunWindowInt);
  ManageBulletsAndDamage();
}

void WeaponSelection::PrivousWeapon() {
  SetAllDisabled();
  gunWindowInt = gunWindowInt <= 0 ? 3 : gunWindowInt - 1;
  writeInt(kGunWindowInt, gunWindowInt);
  ManageBulletsAndDamage();
}

void WeaponSelection::showAdvert() {
  AdsService* ads = AdsService::Instance();
  // Show comes before request: the loaded advert is used first, then the next one is asked for.
  // The log lines are written even when there is no ads service.
  if (ads) ads->ShowInterstitial();
  Log::info("ad shownnnnnnnnnnn  ");
  if (ads) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
}

// Does not check ownership; it relies on showButtons offering a buy button only for a gun that is
// not owned. The gun number indexes kGunPrices directly, so it must stay within 0 to 4.
void WeaponSelection::buyGun(int gun) {
  const int price = kGunPrices[gun];
  // An exact balance is enough: 10000 coins buy gun 2 and leave 0.
  if (DataCentre::Coins < price) {
    show(popUp, true);
  } else {
    // Coins first, saved, then the gun: a crash between the two never gives a gun for nothing.
    DataCentre::Coins -= price;
    DataCentre::Save();
    writeInt(purchaseKey(gun), 1);
    ManageBulletsAndDamage();
    show(buyButton(gun), false);
  }
  // Runs whether the purchase succeeded or the popup opened.
  showAdvert();
}

void WeaponSelection::upgrade(int gun, bool bullets) {
  // The balance must exceed the price: 491 coins leave 1, while 490 buy nothing.
  if (DataCentre::Coins <= kUpgradePrice) return;
  const std::string key = bullets ? bulletKey(gun) : damageKey(gun);
  // A hand-edited level at or above the top is not raised further (nor paid for).
  const int level = readInt(key);
  if (level >= kMaxUpgrade) return;
  DataCentre::Coins -= kUpgradePrice;
  // As in buyGun, the payment is saved before the level is written.
  DataCentre::Save();
  // A negative stored level counts as 0, so a stored -3 becomes 1.
  writeInt(key, (level < 0 ? 0 : level) + 1);
  ManageBulletsAndDamage();
  // Hides the button as soon as the last step is bought, since onStep does not look at upgrade
  // buttons.
  if (readInt(key) == kMaxUpgrade) show(upgradeButton(gun, bullets), false);
}

void WeaponSelection::Play() {
  // Stores the window index, not the gun number: gun 3 is saved as 2.
  writeInt(kCurrentWeapon, gunWindowInt);
  showAdvert();
}

void WeaponSelection::Back() { rt().scenes().load("LevelSelection"); }

void WeaponSelection::addconsscript() {
  if (AdsService* ads = AdsService::Instance()) ads->ShowRewardBasedVideo22();
}

void WeaponSelection::OkayForPopupClose() {
  show(popUp, false);
  // Goes through MenuManager, so the panel opens only if its class is among this screen's
  // LegalMenus; an unset panel leaves this screen in place.
  SwitchNextMenu(freecashPanelAds.get());
}

// The variable exists for its initializer, which registers the class during static initialization.
// Each upgrade op names one template instance, which fixes the gun number without a parameter.
static const bool registered = registerComponent<WeaponSelection>("WeaponSelection", [](auto& t) {
  t.template base<IMenuController>()
      .field("gunWindowInt", &WeaponSelection::gunWindowInt)
      .field("gunWindows", &WeaponSelection::gunWindows)
      .field("PurchasedBullets", &WeaponSelection::PurchasedBullets)
      .field("PurchasedDamage", &WeaponSelection::PurchasedDamage)
      .field("Gun1BulletUpgradeButton", &WeaponSelection::Gun1BulletUpgradeButton)
      .field("Gun2BulletUpgradeButton", &WeaponSelection::Gun2BulletUpgradeButton)
      .field("Gun3BulletUpgradeButton", &WeaponSelection::Gun3BulletUpgradeButton)
      .field("Gun4BulletUpgradeButton", &WeaponSelection::Gun4BulletUpgradeButton)
      .field("Gun1DamageUpgradeButton", &WeaponSelection::Gun1DamageUpgradeButton)
      .field("Gun2DamageUpgradeButton", &WeaponSelection::Gun2DamageUpgradeButton)
      .field("Gun3DamageUpgradeButton", &WeaponSelection::Gun3DamageUpgradeButton)
      .field("Gun4DamageUpgradeButton", &WeaponSelection::Gun4DamageUpgradeButton)
      .field("gunLockedControl", &WeaponSelection::gunLockedControl)
      .field("buy2", &WeaponSelection::buy2)
      .field("buy3", &WeaponSelection::buy3)
      .field("buy4", &WeaponSelection::buy4)
      .field("playButton", &WeaponSelection::playButton)
      .field("TotalCoinsText", &WeaponSelection::TotalCoinsText)
      .field("TotalScoreText", &WeaponSelection::TotalScoreText)
      .field("popUp", &WeaponSelection::popUp)
      .field("freecashPanelAds", &WeaponSelection::freecashPanelAds)
      .op("NextWeapon", &WeaponSelection::NextWeapon)
      .op("PrivousWeapon", &WeaponSelection::PrivousWeapon)
      .op("BuyGun2", &WeaponSelection::BuyGun2)
      .op("BuyGun3", &WeaponSelection::BuyGun3)
      .op("BuyGun4", &WeaponSelection::BuyGun4)
      .op("Gun1BulletUpgrade", &WeaponSelection::BulletUpgrade<1>)
      .op("Gun2BulletUpgrade", &WeaponSelection::BulletUpgrade<2>)
      .op("Gun3BulletUpgrade", &WeaponSelection::BulletUpgrade<3>)
      .op("Gun4BulletUpgrade", &WeaponSelection::BulletUpgrade<4>)
      .op("Gun1DamageUpgrade", &WeaponSelection::DamageUpgrade<1>)
      .op("Gun2DamageUpgrade", &WeaponSelection::DamageUpgrade<2>)
      .op("Gun3DamageUpgrade", &WeaponSelection::DamageUpgrade<3>)
      .op("Gun4DamageUpgrade", &WeaponSelection::DamageUpgrade<4>)
      .op("Play", &WeaponSelection::Play)
      .op("Back", &WeaponSelection::Back)
      .op("addconsscript", &WeaponSelection::addconsscript)
      .op("OkayForPopupClose", &WeaponSelection::OkayForPopupClose);
});

}  // namespace sky
