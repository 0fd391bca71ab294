/*
 * Turns a choice of guns into a list of slot names and puts that list on the inventory of a
 * running hunt. loadoutGuns builds the names, set stores them, and frameBegin looks for an
 * inventory every frame until applyTo has handled the one it finds. The handle applied_ links
 * these steps: it marks the inventory already served, so the guns held later in that hunt aren't
 * overwritten each frame.
 */
#include "bot/Loadout.h"

#include "platform/device/Log.h"
#include "player/weaponselector.h"
#include "state/DataCentre.h"

namespace sky {

namespace {

const bool registered = Runtime::registerSystem([](Runtime& r) { r.addSystem(std::make_unique<LoadoutKeeper>()); });

// Inventory slot names with the game-state entry that says the gun is owned, best first.
struct GunEntry {
  const char* name;
  bool primary;
  int index;
};
// The order here becomes the order of the returned list, and so decides which gun starts in hand.
constexpr GunEntry kGuns[] = {{"AK47", true, 1},   {"M4", true, 2},       {"SMG", true, 0},
                              {"Sniper", true, 3}, {"Shotgun", false, 1}, {"Pistol", false, 0}};

}  // namespace

std::vector<std::string> loadoutGuns(LoadoutKind kind) {
  std::vector<std::string> out;
  for (const GunEntry& g : kGuns) {
    bool owned = true;
    if (kind == LoadoutKind::Fresh) {
      // A new player owns what the game state starts with: the pistol.
      owned = !g.primary && g.index == 0;
    } else if (kind == LoadoutKind::Owned) {
      // The index counts within its own array: Shotgun reads entry 1 of the secondary array, M4
      // entry 2 of the primary one.
      owned =
          g.primary ? DataCentre::UnlockPrimaryWeapon[g.index] == 1 : DataCentre::UnlockedSecondaryWeapon[g.index] == 1;
    }
    if (owned) out.emplace_back(g.name);
  }
  return out;
}

bool parseLoadoutKind(const std::string& word, LoadoutKind& out) {
  if (word == "fresh") return out = LoadoutKind::Fresh, true;
  if (word == "all") return out = LoadoutKind::All, true;
  if (word == "owned") return out = LoadoutKind::Owned, true;
  return false;
}

void LoadoutKeeper::set(const std::vector<std::string>& guns) {
  guns_ = guns;
  // Forgetting the served inventory makes a new list reach a hunt that is already running.
  applied_ = {};
}

void LoadoutKeeper::frameBegin() {
  if (guns_.empty()) return;
  Runtime* r = Runtime::currentOrNull();
  weaponselector* inv = r ? r->findFirst<weaponselector>() : nullptr;
  if (!inv || applied_.get() == &inv->object()) return;
  applyTo(inv->object());
}

void LoadoutKeeper::applyTo(SceneObject& holder) {
  // Marked before the names are matched, so a list that fits no slot warns once, not every frame.
  applied_ = ObjectRef(&holder);
  weaponselector* inv = holder.get<weaponselector>();
  if (!inv) return;
  std::vector<bool> have(inv->Weapons.size(), false);
  int first = -1;
  for (const std::string& name : guns_) {
    for (std::size_t slot = 0; slot < inv->Weapons.size(); ++slot) {
      const SceneObject* gun = inv->Weapons[slot].get();
      if (!gun || gun->name() != name) continue;
      have[slot] = true;
      // The outer loop follows the list, so its order wins over slot order: for Sniper then
      // Pistol, with Pistol in slot 0 and Sniper in slot 3, first is 3.
      if (first < 0) first = static_cast<int>(slot);
    }
  }
  if (first < 0) {
    Log::warning("loadout: the hunter has none of the guns asked for; the hunt's own guns stay");
    return;
  }
  inv->HaveWeapons = have;
  inv->currentWeapon = first;
}

}  // namespace sky
