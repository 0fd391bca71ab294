#pragma once
// The bird-line hunt: places the player, spawns the level's quarry, runs the clock down,
// counts the quarry still alive and tells the heads-up display when the hunt is won or
// when time has run out with quarry left. Also holds the fire, zoom and reload button states.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky {

class HUDMenuController;
class SceneObject;

class GameMaster : public Component {
 public:
  // The game's level tables (the level cards of the menus show them as each level's goal).
  static constexpr int kLevelAnimals[10] = {4, 6, 5, 8, 6, 7, 6, 10, 7, 10};
  static constexpr int kGameTimes[24] = {60,  60,  60,  240, 120, 120, 120, 300, 150, 180, 360, 180,
                                         180, 180, 240, 420, 240, 480, 600, 600, 660, 660, 660, 720};
  // Quarry spawn points: entry i receives the i-th quarry of a level.
  std::vector<ObjectRef> spawnPoints;
  // Quarry count by level index.
  std::vector<int> LevelAnimals = {kLevelAnimals, kLevelAnimals + 10};
  // Time limit in seconds by level index (the bird line uses the first ten).
  std::vector<int> GameTimeArray = {kGameTimes, kGameTimes + 24};
  // Index into `animals` of the bird being hunted (bird id - 1).
  int currentAnimalIndex = 0;
  // One quarry template per bird, in bird id order.
  std::vector<TemplateRef> animals;
  // Quarry spawned for this level.
  int totalAnimals = 0;
  // Quarry alive, counted every frame.
  int currentAnimals = 0;
  // The quarry counted in the last frame.
  std::vector<ObjectRef> CurrentAnimals;
  int index = 0;

  // Button states shared by the whole hunt: fire held, zoom (aim) on, reload held.
  static inline bool isFiring = false;
  static inline bool isZooming = false;
  static inline bool isReloading = false;

  // Time limit of this level and time left, seconds.
  float totalGameTime = 0;
  float currentGameTime = 0;
  // Whole minutes left and seconds left within the minute.
  int mints = 0;
  int sec = 0;
  Ref<HUDMenuController> hudmenuController;
  // Latches: 1 armed, 2 fired. The extra-time screen re-arms the offer by writing 1.
  int watchVideoAb = 0;
  int levelcompleteAb = 0;
  int levelfailAb = 0;
  // Player start point by level index.
  std::vector<ObjectRef> playerPositions;
  ObjectRef player;
  int ab = 1;
  // A hunt of the classic animal line: its own end controller beside the driver sets the time
  // limit and decides the end, and its scene spawns the animals, so the driver spawns no birds,
  // leaves the player where the scene put it and makes no end reports to the display.
  bool classicLine = false;

  // ---- button handlers ----
  void FirePressed() { isFiring = true; }
  void FireReleased() { isFiring = false; }
  // Each press toggles zoom.
  void ZoomPressed() { isZooming = !isZooming; }
  void ZoomUnpressed() { isZooming = false; }
  void ReloadingPRessed() { isReloading = true; }
  void ReloadingUnpressed() { isReloading = false; }

  void onCreate() override;
  void onFirstFrame() override;
  void onStep() override;

 private:
  void findDisplay();
  void spawnQuarry();
  void writeLabels();
  // The bird line's end reports: the extra-time offer, or the level complete.
  void reportEnd(float before);
  // Tag search scratch, kept to spare an allocation per frame.
  std::vector<SceneObject*> scratch_;
};

}  // namespace sky
