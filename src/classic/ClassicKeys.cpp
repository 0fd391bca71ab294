/*
 * Reads and writes the classic line's progress in the shared preference store, and builds the
 * numbered key names. The checked readers go through readInt and replace out-of-range values with
 * a fallback, so callers can use most results as they are; chosenAnimal instead answers -1, which
 * a caller must test before indexing.
 */
#include "classic/ClassicKeys.h"

#include "platform/store/EngineStore.h"

namespace sky::classic {

std::int32_t readInt(std::string_view key) { return EngineStore::shared().getInt(key, 0); }
void writeInt(std::string_view key, std::int32_t value) { EngineStore::shared().setInt(key, value); }
std::string readString(std::string_view key) { return EngineStore::shared().getString(key, {}); }
void writeString(std::string_view key, std::string_view value) { EngineStore::shared().setString(key, value); }

std::string completionKey(int animal, bool day, int level) {
  return "Animal" + std::to_string(animal) + (day ? "DayL" : "NightL") + std::to_string(level);
}

bool completed(int animal, bool day, int level) { return readInt(completionKey(animal, day, level)) == 1; }

std::string purchaseKey(int gun) { return "GunPurchased" + std::to_string(gun); }
std::string bulletKey(int gun) { return "Gun" + std::to_string(gun) + "Bullet"; }
std::string damageKey(int gun) { return "Gun" + std::to_string(gun) + "Damage"; }

bool ownsGun(int gun) {
  // The test is reversed for gun 1 because a missing key reads 0, which makes it owned from the
  // start.
  if (gun == 1) return readInt(purchaseKey(1)) == 0;
  return gun >= 2 && gun <= 4 && readInt(purchaseKey(gun)) == 1;
}

int upgradeLevel(std::string_view key) {
  const int v = readInt(key);
  // An outside value drops to 0 and isn't clamped: 6 gives 0, not 5.
  return v >= 0 && v <= kMaxUpgrade ? v : 0;
}

bool dayChosen() { return readInt(kEnvoirnment) == kDay; }

int chosenLevel() {
  const int v = readInt(dayChosen() ? kLevelD : kLevelN);
  return v >= 1 && v <= kLevels ? v : 1;
}

int chosenAnimal() {
  const int v = readInt(kIndex);
  return v >= 0 && v < kAnimals ? v : -1;
}

}  // namespace sky::classic

namespace sky::classic {
int huntingSlot() {
  const int s = readInt(kCurrentWeapon);
  // Slots count from 0 and guns from 1, so slot 2 needs GunPurchased3 to read 1.
  return s >= 0 && s <= 3 && ownsGun(s + 1) ? s : 0;
}
}  // namespace sky::classic
