/*
 * Checks a hunt choice, stores it in the saved game state and names the scene to load.
 */
#include "hunt/HuntStart.h"

#include "state/DataCentre.h"

namespace sky {

bool isValidHunt(const HuntChoice& c) {
  return c.env >= 1 && c.env <= 3 && c.bird >= 1 && c.bird <= 7 && c.level >= 0 && c.level <= 9;
}

std::string huntSceneOf(int env) {
  static const char* const kScenes[] = {"Testing", "ForestEnv02", "ForestEnv03"};
  return env >= 1 && env <= 3 ? kScenes[env - 1] : std::string();
}

std::string prepareHunt(const HuntChoice& c) {
  if (!isValidHunt(c)) return {};
  DataCentre::Load();
  DataCentre::EnvID = c.env;
  // Only the chosen environment's entry changes: env 2 with bird 5 writes 5 to BirdID_Env02 and
  // leaves the other two as loaded.
  int* const birds[] = {&DataCentre::BirdID_Env01, &DataCentre::BirdID_Env02, &DataCentre::BirdID_Env03};
  *birds[c.env - 1] = c.bird;
  DataCentre::CurrentLevel = c.level;
  DataCentre::Save();
  return huntSceneOf(c.env);
}

}  // namespace sky
