/*
 * Keeps the slot in hand and the reserve counts, and drives the gun objects to match them. The
 * frame step refreshes the display, rewrites the ammunition label when a number changed, then
 * handles a switch request and finally the lowered state. A switch changes the slot numbers at
 * once, while a timed routine brings the gun objects into line afterwards. Guns are told to lower
 * or rise by message, and their objects are turned off only after a wait that leaves time for the
 * lowering.
 */
#include "player/weaponselector.h"

#include <cstdint>
#include <limits>
#include <string>

#include "framework/Messages.h"
#include "hunt/HUDMenuController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Receivers.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/input/Controls.h"
#include "platform/ui/Widgets.h"

namespace sky {

// Runs at creation, on the first frame and on each step, so a display that turns up late is still
// found. The search is made only while the handle is empty, but the display's objects are copied
// on each call.
void weaponselector::bindDisplay() {
  if (!hudMenuController) hudMenuController = rt().findFirst<HUDMenuController>();
  if (HUDMenuController* hud = hudMenuController.get()) {
    // The display's own objects win; ones it lacks stay as the scene set them here.
    if (hud->AIM) AIM = hud->AIM;
    if (hud->ammoText) ammotext = hud->ammoText;
    if (hud->grenadeText) grenadeText = hud->grenadeText;
  }
}

// HaveWeapons may be shorter than Weapons; a slot past its end counts as not owned.
bool weaponselector::owns(int slot) const {
  return slot >= 0 && slot < static_cast<int>(HaveWeapons.size()) && HaveWeapons[static_cast<std::size_t>(slot)];
}

// Reserves are added to by pickups and by calls from scripts; a sum past the int range stays at its end.
static int addAmmo(int reserve, int amount) {
  // Added in 64 bits because the int sum could overflow before it is compared: 2147483647 + 1
  // comes back as 2147483647.
  const std::int64_t sum = std::int64_t{reserve} + amount;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// A slot outside the list gives the same -1 as a slot without a count, and onStep blanks the label
// for both.
int weaponselector::reserveInHand() const {
  if (currentWeapon < 0 || currentWeapon >= static_cast<int>(WeaponsAmmo.size())) return -1;
  return WeaponsAmmo[static_cast<std::size_t>(currentWeapon)];
}

SceneObject* weaponselector::gun(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(Weapons.size())) return nullptr;
  return Weapons[static_cast<std::size_t>(slot)].get();
}

void weaponselector::InitCurrentWeaponAmmo(int amount) {
  // With three guns, slot 1 in hand and an amount of 20, the empty list becomes 0, 20, 0. A second
  // call with 5 skips the sizing and gives 0, 25, 0.
  if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
  if (currentWeapon >= 0 && currentWeapon < static_cast<int>(WeaponsAmmo.size())) {
    int& reserve = WeaponsAmmo[static_cast<std::size_t>(currentWeapon)];
    reserve = addAmmo(reserve, amount);
  }
}

// Replaces the count without messaging the gun, unlike PickAmmo.
void weaponselector::UpdateCurrentWeaponAmmo(int amount) {
  if (currentWeapon >= 0 && currentWeapon < static_cast<int>(WeaponsAmmo.size()))
    WeaponsAmmo[static_cast<std::size_t>(currentWeapon)] = amount;
}

void weaponselector::PickAmmo(int slot, int amount) {
  // While WeaponsAmmo is still empty no slot passes this check, and the pickup adds nothing.
  if (slot < 0 || slot >= static_cast<int>(WeaponsAmmo.size())) return;
  int& reserve = WeaponsAmmo[static_cast<std::size_t>(slot)];
  reserve = addAmmo(reserve, amount);
  if (slot == currentWeapon)
    if (SceneObject* g = gun(slot)) g->send(msg::pickAmmo, reserve, Receiver::Required);
}

void weaponselector::showAIM(bool visible) {
  if (SceneObject* a = AIM.get()) a->setActive(visible);
}

void weaponselector::playSwithSound() {
  if (AudioSource* s = myaudioSource.get()) s->playOnce(switchsound, 1.0f);
}

// Wrapping round takes the first owned slot, never one that is not owned: in a bird hunt the
// shop's guns are owned only once bought, so slot 0 (the rifle) may not be. With nothing else
// owned the gun in hand stays.
int weaponselector::nextOwnedSlot() const {
  // With slots 0 and 2 owned out of three, slot 0 leads to 2, and slot 2 finds nothing above it
  // and wraps to 0.
  for (int i = currentWeapon + 1; i < static_cast<int>(HaveWeapons.size()); ++i)
    if (owns(i)) return i;
  for (int i = 0; i < currentWeapon; ++i)
    if (owns(i)) return i;
  return currentWeapon;
}

// Mirror of nextOwnedSlot: it searches downward first, then from the last slot down to just above
// the one in hand.
int weaponselector::previousOwnedSlot() const {
  for (int i = currentWeapon - 1; i >= 0; --i)
    if (owns(i)) return i;
  for (int i = static_cast<int>(HaveWeapons.size()) - 1; i > currentWeapon; --i)
    if (owns(i)) return i;
  return currentWeapon;
}

Task weaponselector::selectWeapon(int slot) {
  // Copied before the wait, since a later switch may overwrite previousWeapon while this routine
  // is suspended.
  const int from = previousWeapon;
  if (SceneObject* g = gun(from)) g->send(msg::doRetract, {}, Receiver::NotRequired);
  co_await waitGameSeconds(0.5);
  // The old gun goes off before the new one comes on. When both are the same slot, as with the
  // default values on the first frame, the opposite order would leave that gun inactive. The gun
  // is also looked up again, because its object may have gone during the wait.
  if (SceneObject* g = gun(from)) g->setActive(false);
  if (SceneObject* g = gun(slot)) {
    g->setActive(true);
    g->send(msg::doNormal, {}, Receiver::NotRequired);
  }
}

Task weaponselector::hidecurrentWeapon(int slot) {
  if (SceneObject* g = gun(slot)) g->send(msg::doRetract, {}, Receiver::NotRequired);
  co_await waitGameSeconds(0.15);
  if (SceneObject* g = gun(slot)) g->setActive(false);
  // Once the two flags agree, onStep stops starting this routine.
  oldhideweapons = hideweapons;
}

Task weaponselector::unhidecurrentWeapon(int slot) {
  co_await waitGameSeconds(0.15);
  if (SceneObject* g = gun(slot)) {
    g->setActive(true);
    g->send(msg::doNormal, {}, Receiver::NotRequired);
  }
  oldhideweapons = hideweapons;
}

void weaponselector::onCreate() {
  bindDisplay();
  // The field starts out false, so no switch can happen before this; a reloading gun clears it
  // again for a while.
  canswitch = true;
}

void weaponselector::onFirstFrame() {
  bindDisplay();
  // Brings up the starting gun through the ordinary switch routine, but without the switch sound
  // and without moving nextselect.
  startRoutine(selectWeapon(currentWeapon));
}

void weaponselector::onStep() {
  bindDisplay();

  const int reserve = reserveInHand();
  // The old values are updated only when a label exists, so a label bound later still gets its
  // text. A magazine of 5 with a reserve of 20 reads "5 / 20".
  if (ui::Text* label = ammotext.get(); label && (currentammo != oldAmmo || reserve != oldTotalAmmo)) {
    oldAmmo = currentammo;
    oldTotalAmmo = reserve;
    label->text = reserve == -1 ? std::string() : std::to_string(currentammo) + " / " + std::to_string(reserve);
  }

  const double now = rt().time().gameTime;
  if (now > nextselect && canswitch && !hideweapons) {
    const Controls* controls = rt().system<Controls>();
    const float cycle = controls ? controls->axis("CycleWeapons") : 0.0f;
    const bool pressed = controls && controls->buttonDown("CycleWeapons");
    // Stays -1 when nothing was asked for; a button press counts as "next" even if the axis is
    // negative.
    int slot = -1;
    if (cycle > 0 || pressed)
      slot = nextOwnedSlot();
    else if (cycle < 0)
      slot = previousOwnedSlot();
    if (slot >= 0) {
      // The delay starts even when the search returns the slot already in hand. At game time 10
      // with an interval of 2, the next request is heard after 12.
      nextselect = static_cast<float>(now) + selectInterval;
      previousWeapon = currentWeapon;
      currentWeapon = slot;
      // With no other gun owned the slot is unchanged, and the sound and the lowering are skipped.
      if (currentWeapon != previousWeapon) {
        playSwithSound();
        startRoutine(selectWeapon(currentWeapon));
      }
    }
  }

  // Started again every frame until it finishes: its steps are idempotent.
  if (hideweapons != oldhideweapons)
    startRoutine(hideweapons ? hidecurrentWeapon(currentWeapon) : unhidecurrentWeapon(currentWeapon));
}

// Every gun the inventory lists takes its ammunition; a scene whose gun cannot is refused at load.
static const bool receivers = (requireReceiver("weaponselector", "Weapons", msg::pickAmmo, ArgKind::Int), true);

// The static initializer does the registering, so no explicit call is needed.
static const bool registered = registerComponent<weaponselector>("weaponselector", [](auto& t) {
  t.field("currentWeapon", &weaponselector::currentWeapon)
      .field("Weapons", &weaponselector::Weapons)
      .field("HaveWeapons", &weaponselector::HaveWeapons)
      .field("WeaponsAmmo", &weaponselector::WeaponsAmmo)
      .field("selectInterval", &weaponselector::selectInterval)
      .field("nextselect", &weaponselector::nextselect)
      .field("previousWeapon", &weaponselector::previousWeapon)
      .field("switchsound", &weaponselector::switchsound)
      .field("myaudioSource", &weaponselector::myaudioSource)
      .field("canswitch", &weaponselector::canswitch)
      .field("hideweapons", &weaponselector::hideweapons)
      .field("oldhideweapons", &weaponselector::oldhideweapons)
      .field("ammotext", &weaponselector::ammotext)
      .field("currentammo", &weaponselector::currentammo)
      .field("AIM", &weaponselector::AIM)
      .field("oldAmmo", &weaponselector::oldAmmo)
      .field("oldTotalAmmo", &weaponselector::oldTotalAmmo)
      .field("hudMenuController", &weaponselector::hudMenuController)
      .field("grenades", &weaponselector::grenades)
      .field("grenadeText", &weaponselector::grenadeText)
      .op("InitCurrentWeaponAmmo", &weaponselector::InitCurrentWeaponAmmo)
      .op("UpdateCurrentWeaponAmmo", &weaponselector::UpdateCurrentWeaponAmmo)
      .op("showAIM", &weaponselector::showAIM)
      .op("playSwithSound", &weaponselector::playSwithSound);
});

}  // namespace sky
