#pragma once
// The unlock tables of the bird line by environment number (1..3), bird id (1..7) and index,
// read the same way by every selection screen and lock display.
#include <array>
#include <span>

namespace sky::unlocks {

// The bird table of environment `env`, or empty outside 1..3.
std::span<bool> birds(int env);
// The level table of bird `bird` in environment `env`, or empty outside 1..3 and 1..7.
std::span<bool> levels(int env, int bird);
// The current bird id of environment `env` (`BirdID_Env01`...), or 0 outside 1..3.
int currentBird(int env);
// Entry `index` of a table; false outside it.
bool open(std::span<const bool> table, int index);
// The number of open entries, which is also the index of the newest one plus one.
int count(std::span<const bool> table);

}  // namespace sky::unlocks
