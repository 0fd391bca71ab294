#include "hunt/GameMaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "hunt/HUDMenuController.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "state/DataCentre.h"

namespace sky {

namespace {

// The entry at `i`, or null when the table is too short (a scene with fewer entries than levels).
template <class T>
const T* entryAt(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}

void setLabel(ui::Text* label, const char* text) {
  if (label && label->text != text) label->text = text;
}

}  // namespace

void GameMaster::onCreate() {
  if (classicLine) return;
  // The start point follows the level chosen in memory, before the stored game is reloaded.
  const int level = DataCentre::CurrentLevel;
  SceneObject* body = player.get();
  const ObjectRef* start = entryAt(playerPositions, level);
  if (!body) return;
  if (!start || !start->get()) {
    Log::warning("GameMaster: playerPositions has no start point for level " + std::to_string(level) +
                 "; the player stays where the scene put it");
    return;
  }
  body->transform().setPosition((*start)->transform().position());
}

void GameMaster::findDisplay() {
  if (!hudmenuController) hudmenuController = rt().findFirst<HUDMenuController>();
}

void GameMaster::onFirstFrame() {
  DataCentre::Load();
  const int env = DataCentre::EnvID;
  if (!classicLine && env >= 1 && env <= 3) {
    const int bird = env == 1   ? DataCentre::BirdID_Env01
                     : env == 2 ? DataCentre::BirdID_Env02
                                : DataCentre::BirdID_Env03;
    if (bird >= 1 && bird <= 7) currentAnimalIndex = bird - 1;
    if (env == 1) Log::info("currrrrrr " + std::to_string(DataCentre::CurrentLevel));
    const int level = DataCentre::CurrentLevel;
    // A scene whose tables are shorter than the level index spawns nothing and keeps no time
    // limit for that level, rather than reading past the table.
    if (const int* count = entryAt(LevelAnimals, level)) {
      totalAnimals = *count;
    } else {
      Log::warning("GameMaster: LevelAnimals has no entry for level " + std::to_string(level) + "; nothing is spawned");
    }
    if (const int* limit = entryAt(GameTimeArray, level)) {
      totalGameTime = currentGameTime = static_cast<float>(*limit);
    } else {
      Log::warning("GameMaster: GameTimeArray has no entry for level " + std::to_string(level) +
                   "; the time limit stays 0");
    }
    spawnQuarry();
  }
  findDisplay();
  rt().setTimeScale(1);
  isFiring = isZooming = isReloading = false;
  watchVideoAb = levelcompleteAb = levelfailAb = 1;
  findDisplay();
}

void GameMaster::spawnQuarry() {
  if (totalAnimals <= 0) return;
  const TemplateRef* quarry = entryAt(animals, currentAnimalIndex);
  if (!quarry || !*quarry) {
    Log::warning("GameMaster: animals has no template for bird " + std::to_string(currentAnimalIndex + 1) +
                 "; nothing is spawned");
    return;
  }
  for (int i = 0; i < totalAnimals; ++i) {
    const ObjectRef* at = entryAt(spawnPoints, i);
    if (!at || !at->get()) {
      Log::warning("GameMaster: spawnPoints has no entry " + std::to_string(i) + " for " +
                   std::to_string(totalAnimals) + " quarry; the rest are not spawned");
      return;
    }
    const Transform& t = (*at)->transform();
    rt().spawn(*quarry, t.position(), t.rotation());
  }
}

void GameMaster::onStep() {
  findDisplay();

  rt().findAllWithTag("Animal", scratch_);
  CurrentAnimals.assign(scratch_.begin(), scratch_.end());
  currentAnimals = static_cast<int>(scratch_.size());

  // The clock stands still while the time scale is 0 (pause, extra-time offer).
  const float before = currentGameTime;
  currentGameTime = std::max(0.0f, currentGameTime - rt().time().gameDelta);
  mints = static_cast<int>(std::floor(currentGameTime / 60.0f));
  sec = static_cast<int>(std::floor(currentGameTime - 60.0f * static_cast<float>(mints)));

  // In a classic hunt the end controller beside the driver decides the end from this clock.
  if (!classicLine) reportEnd(before);

  if (hudmenuController) writeLabels();  // the hooks may have switched screens
}

void GameMaster::reportEnd(float before) {
  HUDMenuController* hud = hudmenuController.get();
  if (currentAnimals >= 1 && currentGameTime < 0.3f && watchVideoAb == 1) {
    watchVideoAb = 2;
    Log::info("Time Video Panel");
    if (hud) hud->OnFreeTimeWatchVideo();
  } else if (currentAnimals == 0 && (currentGameTime > 0 || before > 0) && levelcompleteAb == 1) {
    // The last quarry fell while time was left at the start of this frame: a win, even when
    // this frame's step takes the clock to 0 (otherwise the hunt would have no way out).
    levelcompleteAb = 2;
    Log::info("level complete panel");
    if (hud) hud->OnLevelComplete();
  }
}

void GameMaster::writeLabels() {
  HUDMenuController& hud = *hudmenuController;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d", mints, sec);
  setLabel(hud.TimeLabel.get(), buf);
  std::snprintf(buf, sizeof buf, "%d / %d", currentAnimals, totalAnimals);
  setLabel(hud.BeastsLabel.get(), buf);
}

static const bool registered = registerComponent<GameMaster>("GameMaster", [](auto& t) {
  t.field("spawnPoints", &GameMaster::spawnPoints)
      .field("LevelAnimals", &GameMaster::LevelAnimals)
      .field("GameTimeArray", &GameMaster::GameTimeArray)
      .field("currentAnimalIndex", &GameMaster::currentAnimalIndex)
      .field("animals", &GameMaster::animals)
      .field("totalAnimals", &GameMaster::totalAnimals)
      .field("currentAnimals", &GameMaster::currentAnimals)
      .field("CurrentAnimals", &GameMaster::CurrentAnimals)
      .field("index", &GameMaster::index)
      .field("totalGameTime", &GameMaster::totalGameTime)
      .field("currentGameTime", &GameMaster::currentGameTime)
      .field("mints", &GameMaster::mints)
      .field("sec", &GameMaster::sec)
      .field("hudmenuController", &GameMaster::hudmenuController)
      .field("watchVideoAb", &GameMaster::watchVideoAb)
      .field("levelcompleteAb", &GameMaster::levelcompleteAb)
      .field("levelfailAb", &GameMaster::levelfailAb)
      .field("playerPositions", &GameMaster::playerPositions)
      .field("player", &GameMaster::player)
      .field("ab", &GameMaster::ab)
      .field("classicLine", &GameMaster::classicLine)
      .op("FirePressed", &GameMaster::FirePressed)
      .op("FireReleased", &GameMaster::FireReleased)
      .op("ZoomPressed", &GameMaster::ZoomPressed)
      .op("ZoomUnpressed", &GameMaster::ZoomUnpressed)
      .op("ReloadingPRessed", &GameMaster::ReloadingPRessed)
      .op("ReloadingUnpressed", &GameMaster::ReloadingUnpressed);
});

}  // namespace sky
