/*
 * Gives bounds-checked access to the unlock tables as spans over DataCentre's own storage, so
 * writing through one changes the game state.
 */
#include "frontend/Unlocks.h"

#include <algorithm>

#include "state/DataCentre.h"

namespace sky::unlocks {

std::span<bool> birds(int env) {
  if (DataCentre::Birds* table = DataCentre::BirdsOf(env)) return *table;
  return {};
}

std::span<bool> levels(int env, int bird) {
  if (DataCentre::Levels* table = DataCentre::LevelsOf(env, bird)) return *table;
  return {};
}

int currentBird(int env) { return DataCentre::ChosenBird(env); }

bool open(std::span<const bool> table, int index) {
  return index >= 0 && index < static_cast<int>(table.size()) && table[static_cast<std::size_t>(index)];
}

// Equals the newest index plus one only while entries open in order: open, open, locked gives 2.
int count(std::span<const bool> table) { return static_cast<int>(std::count(table.begin(), table.end(), true)); }

}  // namespace sky::unlocks
