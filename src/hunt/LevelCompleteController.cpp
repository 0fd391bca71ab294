/*
 * Settles a won hunt and leads the player on from it. The first time the screen is shown, the
 * payout for the stored level goes to the labels and the coin total, and the next level, bird or
 * environment is opened and saved. The buttons later read the environment, bird and level from
 * DataCentre again rather than from a copy, so those values must still describe the won hunt when
 * a button is pressed. The two message functions depend only on their arguments and the name
 * tables.
 */
#include "hunt/LevelCompleteController.h"

#include "framework/MenuManager.h"
#include "hunt/HuntExits.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "state/BirdNames.h"
#include "state/DataCentre.h"

namespace sky {

namespace {

// The bird chosen for the current environment, or 0.
int currentBird() { return DataCentre::ChosenBird(DataCentre::EnvID); }

// Guards the indexing by level: the cash and bonus tables are read, and a level flag written, only
// after this has passed.
bool validLevel(int level) { return level >= 0 && level <= 9; }

// A label that is not set is skipped, so a scene may leave out any of them.
void setText(const Ref<ui::Text>& label, const std::string& text) {
  if (ui::Text* t = label.get()) t->text = text;
}

}  // namespace

// Bird ids count from 1 and kBirdNames from 0, so entry bird - 1 is the finished bird and entry
// bird the one after it. For bird 2 these are entries 1 and 2; bird 7 has no successor and takes a
// message by environment instead.
std::string LevelCompleteController::lastLevelMessage(int env, int bird) {
  if (env < 1 || env > 3) return {};
  if (bird >= 1 && bird <= 6) {
    // Environment 1 names the Eagle's message after the Crow; the game has always said so.
    const std::string done =
        bird == 3 && env == 1 ? "Eagle Crow" : std::string("Bird ") + kBirdNames[static_cast<std::size_t>(bird - 1)];
    return "You have completed all levels of " + done + "! Now Start " + kBirdNames[static_cast<std::size_t>(bird)] +
           " Hunting! Click on Next to Start";
  }
  if (bird != 7) return {};
  static const char* const kLast[] = {
      "You have completed all levels of Bird in First Desert! Now Start 2nd Desert Hunting!",
      "You have completed all levels of Bird in Second Desert! Now Start 3rd Desert Hunting!",
      "You have completed all levels of Bird in all Desert! Now Wait for new Update!"};
  return kLast[env - 1];
}

// Level index 0 gives "Level 2 unlocked". Index 9 moves on to the next bird, and with bird 7 to
// the next environment: env 1 reads entry 1, "Forest Edge".
std::string LevelCompleteController::unlockedMessage(int env, int bird, int level) {
  if (env < 1 || env > 3 || bird < 1 || bird > 7 || !validLevel(level)) return {};
  static const char* const kEnvironments[] = {"Pine Clearing", "Forest Edge", "Deep Forest"};
  if (level <= 8) return "Level " + std::to_string(level + 2) + " unlocked";  // levels count from 1 on screen
  if (bird <= 6) return std::string(kBirdNames[static_cast<std::size_t>(bird)]) + " unlocked";
  if (env <= 2) return std::string(kEnvironments[env]) + " unlocked";
  return {};
}

// The call is made by name, so the string must stay in step with the "initads" op registered at
// the end.
void LevelCompleteController::onFirstFrame() { callLater("initads", 2.0f); }

void LevelCompleteController::initads() { requestScreenAdvert(); }

void LevelCompleteController::showAdvert() { showScreenAdvert(); }

void LevelCompleteController::onShow() {
  showAdvert();
  // The latch closes before the payout runs, so showing the screen again cannot pay twice. The
  // advert stands outside it and is asked for on every show.
  if (!paid_) {
    paid_ = true;
    payAndOpen();
  }
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void LevelCompleteController::payAndOpen() {
  const int level = DataCentre::CurrentLevel;
  // A stored level index outside the tables pays nothing and opens nothing (it still saves).
  if (validLevel(level)) {
    levelCash = DataCentre::LevelCompleteCash[static_cast<std::size_t>(level)];
    levelBonus = DataCentre::LevelCompleteBonus[static_cast<std::size_t>(level)];
  } else {
    levelCash = levelBonus = 0;
    Log::warning("LevelCompleteController: level index " + std::to_string(level) +
                 " is outside 0-9; nothing is paid or opened");
  }
  totalCash = levelCash + levelBonus;
  setText(levelcashText, std::to_string(levelCash));
  setText(levelbonusText, std::to_string(levelBonus));
  setText(totalCashText, std::to_string(totalCash));
  // Credited before either path below saves, so the coins are stored even when nothing can be
  // opened.
  DataCentre::AddCoins(totalCash);

  const int env = DataCentre::EnvID;
  const int bird = currentBird();
  setText(unlockedText, unlockedMessage(env, bird, level));
  // openNext dereferences the level table and indexes it unchecked; this test is what makes that
  // valid.
  if (!DataCentre::LevelsOf(env, bird) || !validLevel(level)) {
    DataCentre::Save();
    return;
  }
  openNext(env, bird, level);
}

// Expects an existing level table and a level of 0-9. Winning index 3 sets entry 4, which the
// screen calls level 5.
void LevelCompleteController::openNext(int env, int bird, int level) {
  SceneObject* message = LastLEvelText.get();
  if (level <= 8) {
    (*DataCentre::LevelsOf(env, bird))[static_cast<std::size_t>(level + 1)] = true;
    DataCentre::Save();
    if (message) message->setActive(false);
    return;
  }
  if (bird <= 6) {
    (*DataCentre::BirdsOf(env))[static_cast<std::size_t>(bird)] = true;  // opens bird id bird + 1
  } else {
    // The last bird opens the next environment; the third has none after it (entry 2 is open).
    DataCentre::UnlockEnvironment[static_cast<std::size_t>(env <= 2 ? env : 2)] = true;
  }
  DataCentre::Save();
  if (message) {
    // The text may sit on the object itself or on a child. It is written before the object is
    // activated, so the message appears with its final words.
    if (ui::Text* t = message->get<ui::Text>() ? message->get<ui::Text>() : message->getInChildren<ui::Text>(true))
      t->text = lastLevelMessage(env, bird);
    message->setActive(true);
  }
  DataCentre::Save();
}

void LevelCompleteController::onStep() {
  setText(TotalCoinsText, std::to_string(DataCentre::Coins));
  setText(TotalScoreText, std::to_string(DataCentre::BirdHunted));
}

void LevelCompleteController::Home() {
  interstitialStep();
  loadMainMenu();
}

void LevelCompleteController::Restart() {
  interstitialStep();
  // The stored environment picks the hunt; outside 1-3 no load is requested.
  switch (DataCentre::EnvID) {
    case 1:
      LoadGamePlay01();
      break;
    case 2:
      LoadGamePlay02();
      break;
    case 3:
      LoadGamePlay03();
      break;
    default:
      break;
  }
}

void LevelCompleteController::LoadGamePlay01() { loadHuntAgain(1); }
void LevelCompleteController::LoadGamePlay02() { loadHuntAgain(2); }
void LevelCompleteController::LoadGamePlay03() { loadHuntAgain(3); }

void LevelCompleteController::NextButton() {
  interstitialStep();
  const int bird = currentBird();
  const int level = DataCentre::CurrentLevel;
  if (DataCentre::LevelsOf(DataCentre::EnvID, bird) && validLevel(level)) {
    // Follows the same split as openNext, so the player lands where the new item is: index 8 leads
    // to the levels, index 9 of bird 6 to the birds, index 9 of bird 7 to the menu selection.
    IMenuController* next = level <= 8 ? levelSelection.get() : bird <= 6 ? birdSelection.get() : menuSelection.get();
    SwitchNextMenu(next);
    // The screen switched to here goes with this scene; the manager, which outlives it, opens
    // the same screen of the menu scene once that is up.
    if (MenuManager* m = MenuManager::Instance()) m->openOnMainMenu(next);
  }
  loadMainMenu();
  DataCentre::backButtonDisable = true;
  Log::info("Current Level Value : " + std::to_string(DataCentre::CurrentLevel));
}

// The constant exists for its initialiser, which registers the class during static initialisation.
// The strings are the names by which fields and ops are found, so renaming a member must not
// change them unnoticed.
static const bool registered = registerComponent<LevelCompleteController>("LevelCompleteController", [](auto& t) {
  t.template base<IMenuController>()
      .field("levelcashText", &LevelCompleteController::levelcashText)
      .field("levelbonusText", &LevelCompleteController::levelbonusText)
      .field("totalCashText", &LevelCompleteController::totalCashText)
      .field("levelCash", &LevelCompleteController::levelCash)
      .field("levelBonus", &LevelCompleteController::levelBonus)
      .field("totalCash", &LevelCompleteController::totalCash)
      .field("TotalCoinsText", &LevelCompleteController::TotalCoinsText)
      .field("TotalScoreText", &LevelCompleteController::TotalScoreText)
      .field("NextButton01", &LevelCompleteController::NextButton01)
      .field("NextButton02", &LevelCompleteController::NextButton02)
      .field("LastLEvelText", &LevelCompleteController::LastLEvelText)
      .field("unlockedText", &LevelCompleteController::unlockedText)
      .field("levelSelection", &LevelCompleteController::levelSelection)
      .field("birdSelection", &LevelCompleteController::birdSelection)
      .field("menuSelection", &LevelCompleteController::menuSelection)
      .op("initads", &LevelCompleteController::initads)
      .op("showAdvert", &LevelCompleteController::showAdvert)
      .op("Home", &LevelCompleteController::Home)
      .op("Restart", &LevelCompleteController::Restart)
      .op("LoadGamePlay01", &LevelCompleteController::LoadGamePlay01)
      .op("LoadGamePlay02", &LevelCompleteController::LoadGamePlay02)
      .op("LoadGamePlay03", &LevelCompleteController::LoadGamePlay03)
      .op("NextButton", &LevelCompleteController::NextButton);
});

}  // namespace sky
