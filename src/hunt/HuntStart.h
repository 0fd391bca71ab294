#pragma once
// A hunt started straight from the command line, recorded the way the level selection records a
// chosen level: environment, that environment's bird and the level index go into the game state,
// which is saved, and the environment's hunt scene is named.
#include <string>

namespace sky {

struct HuntChoice {
  int env = 0;    // 1..3
  int bird = 0;   // 1..7
  int level = 0;  // 0..9
};

// Whether the three numbers name a hunt (environment 1-3, bird 1-7, level index 0-9).
bool isValidHunt(const HuntChoice& c);
// The hunt scene of an environment 1-3 ("Testing", "ForestEnv02", "ForestEnv03"); empty otherwise.
std::string huntSceneOf(int env);
// Loads the saved game (start-up is skipped, and the save must not lose the player's progress),
// records the choice and saves. Returns the scene to load, or empty (and changes nothing) for a
// choice that names no hunt.
std::string prepareHunt(const HuntChoice& c);

}  // namespace sky
