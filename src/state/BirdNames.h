#pragma once
// The seven birds by bird id (entry id - 1), as the game names them on screen, in its messages and
// in its reports.
#include <array>

namespace sky {

inline constexpr std::array<const char*, 7> kBirdNames = {"Crow",   "Duck", "Eagle",  "Pigeon",
                                                          "Seagul", "Owl",  "Sparrow"};

}  // namespace sky
