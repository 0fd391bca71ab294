#pragma once
// The guns a hunt hands out for one run, named as the hunter's inventory names its slots
// ("Sniper", "AK47", "M4", "SMG", "Pistol", "Shotgun"); the first is the one in hand. The stored
// progress is never touched: the list goes to the inventory of each hunt as it starts.
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"

namespace sky {

enum class LoadoutKind { Owned, Fresh, All };

// The guns that the game state owns (Owned), that a new player owns (Fresh), or every gun (All),
// best first for a hunter who wants quarry down quickly.
std::vector<std::string> loadoutGuns(LoadoutKind kind);
// "fresh", "all" or "owned"; false for another word.
bool parseLoadoutKind(const std::string& word, LoadoutKind& out);

// Hands the loadout to every hunt's inventory before the inventory's first frame.
class LoadoutKeeper : public Subsystem {
 public:
  void set(const std::vector<std::string>& guns);
  const std::vector<std::string>& guns() const { return guns_; }
  void frameBegin() override;

 private:
  void applyTo(SceneObject& inventoryHolder);
  std::vector<std::string> guns_;
  ObjectRef applied_;
};

}  // namespace sky
