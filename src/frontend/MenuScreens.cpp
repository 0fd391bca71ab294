/*
 * Turns menu presses into a chain of choices held in DataCentre: first EnvID, then that
 * environment's bird, then CurrentLevel, and last a scene load. The show handlers read the same
 * state back to pick the visible panel and to start each carousel on the last open entry, so a
 * choice has to be stored before the next screen is shown. Below the level screen, LevelRow gives
 * the cards their roles and passes their presses up to LevelSelectionController, which checks the
 * lock and loads the hunt. MenuReturn rebuilds the chain of screens when the menu scene opens
 * after a hunt. The constants at the end register each component under the names of its fields and
 * operations.
 */
#include "frontend/MenuScreens.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "framework/MenuManager.h"
#include "frontend/CarouselItem.h"
#include "frontend/StorePages.h"
#include "frontend/Unlocks.h"
#include "hunt/GameMaster.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "rewards/AdsService.h"
#include "state/BirdNames.h"
#include "state/DataCentre.h"

namespace sky {
namespace {

// Asked for ahead of time, so that an advert can be ready when interstitial() wants to show one.
// With no ads service, only the log line is written.
void requestInterstitial() {
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ad loadedddddddddd  ");
}

// Shown, then the next one asked for, as every screen change with an advert does.
void interstitial() {
  if (AdsService* ads = AdsService::Instance()) ads->ShowInterstitial();
  Log::info("ad shownnnnnnnnnnn  ");
  requestInterstitial();
}

// Screens call this every frame, so the label is assigned only when its number has changed. An
// unset label is skipped.
void writeNumber(const Ref<ui::Text>& label, int value) {
  ui::Text* t = label.get();
  if (!t) return;
  std::string s = std::to_string(value);
  if (t->text != s) t->text = std::move(s);
}

void writeTotals(const Ref<ui::Text>& coins, const Ref<ui::Text>& score) {
  writeNumber(coins, DataCentre::Coins);
  writeNumber(score, DataCentre::BirdHunted);
}

void setActive(const ObjectRef& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}

void keepAwake() { rt().device().setSleepTimeout(SleepTimeout::Never); }

}  // namespace

// ---------------------------------------------------------------- main menu

void MainMenuController::onFirstFrame() { requestInterstitial(); }

// The saved state must be loaded before the unlock count and the totals are taken, since both come
// from DataCentre. The time scale goes back to 1 because any other value set earlier would carry
// on into the menu.
void MainMenuController::onShow() {
  currentInt = 0;
  rt().setTimeScale(1.0f);
  DataCentre::Load();
  // The count serves as the position of the last open entry, which holds while environments open
  // in order: with 2 open, the carousel starts on index 1, the second card.
  currentInt = unlocks::count(DataCentre::UnlockEnvironment);
  if (ui::CarouselView* c = Environments.get()) c->startCenterIndex = currentInt - 1;
  writeTotals(TotalCashText, TotalScoreText);
  // The main menu is the root of the screen chain, so it has no screen to go back to.
  setPreviousMenu(nullptr);
  keepAwake();
}

void MainMenuController::onLateStep() { writeTotals(TotalCashText, TotalScoreText); }

// Shared body of the three environment buttons. `env` counts from 1 and the unlock table from 0,
// so environment 2 tests entry 1. A refused press returns before the advert and leaves EnvID as it
// was.
void MainMenuController::environment(int env) {
  // A locked environment is never chosen, whichever way its handler is reached.
  if (!unlocks::open(DataCentre::UnlockEnvironment, env - 1)) return;
  interstitial();
  DataCentre::EnvID = env;
  DataCentre::backButtonDisable = false;
}

// Takes a number counted from 1 but stores an index counted from 0: level 1 becomes CurrentLevel 0
// and level 10 becomes 9. The index is stored before the scene load is asked for.
void MainMenuController::LoadLevel(int levelNumber) {
  if (levelNumber < 1 || levelNumber > 10) return;
  DataCentre::CurrentLevel = levelNumber - 1;
  if (MenuManager* m = MenuManager::Instance()) m->LoadScene(std::string("MyGameScene"));
}

void MainMenuController::QuitGameButton() { setActive(ExitPopUp, true); }
void MainMenuController::YesButton() { rt().device().quit(); }
void MainMenuController::NoButton() { setActive(ExitPopUp, false); }
void MainMenuController::RateUs() { StorePages::openGamePage(gamePageAddress); }
void MainMenuController::More() { StorePages::openPublisherPage(publisherPageAddress); }

// ---------------------------------------------------------------- settings

void SettingsMenuController::onShow() {
  // Placed without a change event, so opening the screen writes nothing.
  if (ui::Scrollbar* s = musicScrollbar.get()) s->setValueWithoutNotify(DataCentre::MUSIC);
  if (ui::Scrollbar* s = soundScrollbar.get()) s->setValueWithoutNotify(DataCentre::SOUND);
}

void SettingsMenuController::onStep() { writeTotals(TotalCoinsText, TotalScoreText); }

// Each change event saves at once, here and in the sound handler below. Without a scrollbar the
// stored volume stays as it was and is saved again.
void SettingsMenuController::MusicValueChanged() {
  if (ui::Scrollbar* s = musicScrollbar.get()) DataCentre::MUSIC = s->value;
  DataCentre::Save();
}

void SettingsMenuController::SoundValueChanged() {
  if (ui::Scrollbar* s = soundScrollbar.get()) DataCentre::SOUND = s->value;
  DataCentre::Save();
}

void SettingsMenuController::MoreGames() { StorePages::openPublisherPage(publisherPageAddress); }

// ---------------------------------------------------------------- bird selection

bool BirdSelectionController::showsAdvert(int env, int bird) {
  // Environment 2: Pigeon, Owl and Sparrow go without; environment 3: Duck and Pigeon.
  if (env == 2) return bird != 4 && bird != 6 && bird != 7;
  if (env == 3) return bird != 2 && bird != 4;
  return true;
}

// The bird is kept per environment, so a choice in one leaves the other two alone. For example,
// choose(2, 4) tests entry 3 of environment 2's bird table, sets EnvID to 2 and BirdID_Env02 to 4,
// and shows no advert because showsAdvert(2, 4) is false.
void BirdSelectionController::choose(int env, int bird) {
  if (!unlocks::open(unlocks::birds(env), bird - 1)) return;  // a locked bird is never chosen
  DataCentre::EnvID = env;
  (env == 1 ? DataCentre::BirdID_Env01 : env == 2 ? DataCentre::BirdID_Env02 : DataCentre::BirdID_Env03) = bird;
  if (showsAdvert(env, bird)) interstitial();
}

void BirdSelectionController::BirdSelectionAd() { interstitial(); }

void BirdSelectionController::onFirstFrame() { requestInterstitial(); }

// Switches all three panels on each call, so at most one stays visible. A value that matches none
// hides them all, which is how onHide uses 0.
void BirdSelectionController::showPanel(int env) {
  setActive(AllBirdsEnv01, env == 1);
  setActive(AllBirdsEnv02, env == 2);
  setActive(AllBirdsEnv03, env == 3);
}

void BirdSelectionController::writeTexts() { writeTotals(TotalCoinsText, TotalScoreText); }

void BirdSelectionController::onShow() {
  const int env = DataCentre::EnvID;
  // An EnvID outside 1..3 leaves the panels as they are.
  if (env >= 1 && env <= 3) showPanel(env);
  writeTexts();
  keepAwake();
}

void BirdSelectionController::onHide() { showPanel(0); }
void BirdSelectionController::onStep() { writeTexts(); }

// Runs on create, show and hide. The reset leaves currentInt at 0 when EnvID is outside 1..3,
// because the call below then returns before it counts.
void SettingCurrentBird::refresh() {
  currentInt = 0;
  SettingCurrentUnlockedBird();
}

void SettingCurrentBird::SettingCurrentUnlockedBird() {
  const int env = DataCentre::EnvID;
  const Ref<ui::CarouselView>* carousels[3] = {&BirdsEnv01, &BirdsEnv02, &BirdsEnv03};
  if (env < 1 || env > 3) return;
  currentInt = unlocks::count(unlocks::birds(env));
  ui::CarouselView* c = carousels[env - 1]->get();
  if (!c) return;
  // The index is set before StartCarousel so that the restart can use it: with 3 birds open, the
  // carousel starts on index 2.
  c->startCenterIndex = currentInt - 1;
  c->StartCarousel();
}

// ---------------------------------------------------------------- level selection

void LevelSelectionController::onFirstFrame() { callLater("initads", 2.0f); }

// onFirstFrame schedules this by its name with a delay of 2.0, so that string and the operation
// registered below must stay the same.
void LevelSelectionController::initads() {
  if (AdsService* ads = AdsService::Instance()) ads->RequestInterstitial();
  Log::info("ads initilize ho gae");
}

// Example: with EnvID 2, current bird 3 and four open levels, levelEnv02[2] gets start index 3.
// currentInt stays as the caller left it when the environment or bird is out of range.
void LevelSelectionController::ManagingCurrentOpenedLevel() {
  const int env = DataCentre::EnvID;
  const int bird = unlocks::currentBird(env);
  if (env < 1 || env > 3 || bird < 1 || bird > 7) return;
  currentInt = unlocks::count(unlocks::levels(env, bird));
  const std::vector<Ref<ui::CarouselView>>& rows = env == 1 ? levelEnv01 : env == 2 ? levelEnv02 : levelEnv03;
  // The row lists are registered fields and may hold fewer than seven carousels, so the bird
  // number is checked against the length before it becomes an index.
  if (bird > static_cast<int>(rows.size())) return;
  if (ui::CarouselView* c = rows[static_cast<std::size_t>(bird - 1)].get()) c->startCenterIndex = currentInt - 1;
}

// The start index is set before the panel is switched on, so it is already in place when the row's
// carousel becomes active.
void LevelSelectionController::onShow() {
  currentInt = 0;
  ManagingCurrentOpenedLevel();
  const int env = DataCentre::EnvID;
  setActive(Levels01, env == 1);
  setActive(Levels02, env == 2);
  setActive(Levels03, env == 3);
  keepAwake();
}

void LevelSelectionController::onHide() {
  currentInt = 0;
  setActive(Levels01, false);
  setActive(Levels02, false);
  setActive(Levels03, false);
}

void LevelSelectionController::onStep() { writeTotals(TotalCoinsText, TotalScoreText); }

void LevelSelectionController::LoadLevel(int levelNumber) {
  if (levelNumber < 0 || levelNumber > 9) return;
  const int env = DataCentre::EnvID;
  const auto table = unlocks::levels(env, unlocks::currentBird(env));
  if (!table.empty() && !unlocks::open(table, levelNumber)) return;  // a locked level never starts
  // Only shows an advert. The request for it was made by initads, and no further one is made here.
  if (AdsService* ads = AdsService::Instance()) ads->ShowInterstitial();
  Log::info("ad shown ho gai sangi");
  DataCentre::CurrentLevel = levelNumber;
  // Indexed by environment minus 1, so environment 2 loads "ForestEnv02". The order must follow
  // the environment numbers.
  static const char* const kScenes[] = {"Testing", "ForestEnv02", "ForestEnv03"};
  if (env >= 1 && env <= 3)
    if (MenuManager* m = MenuManager::Instance()) m->LoadScene(std::string(kScenes[env - 1]));
  DataCentre::Save();
}

// Returns pointers to this component's own members, valid only while it lives. The order matters:
// bird b is at index b - 1.
template <int Env>
std::vector<ObjectRef*> EnvBirdRows<Env>::rows() {
  return {&LevelsBird01, &LevelsBird02, &LevelsBird03, &LevelsBird04, &LevelsBird05, &LevelsBird06, &LevelsBird07};
}

// Switches one row on and none off. It relies on onHide having cleared all seven, so that a bird
// chosen in between appears alone the next time.
template <int Env>
void EnvBirdRows<Env>::onShow() {
  const int bird = unlocks::currentBird(Env);
  if (bird < 1 || bird > 7) return;
  setActive(*rows()[static_cast<std::size_t>(bird - 1)], true);
}

template <int Env>
void EnvBirdRows<Env>::onHide() {
  for (ObjectRef* r : rows()) setActive(*r, false);
}

// Meant to run once, from onCreate, since a second run would add the click listeners again. A row
// with a bad environment or bird logs an error and leaves its cards without a role or a listener.
void LevelRow::assignRoles() {
  if (environment < 1 || environment > 3 || bird < 1 || bird > 7) {
    Log::error("Level row '" + name() + "': environment " + std::to_string(environment) + " and bird " +
               std::to_string(bird) + " name no level table");
    return;
  }
  ui::CarouselView* row = object().getInChildren<ui::CarouselView>(true);
  if (!row) return;
  for (ui::CarouselEntry* e : row->entries()) {
    auto* item = dynamic_cast<CarouselItem*>(e);
    if (!item) continue;
    // levelFlag returns a reference, so this sets the flag on the item itself and tells its lock
    // methods which level table to read.
    item->levelFlag(environment, bird) = true;
    // Each entry starts the level it stands for, so its button and its lock can never disagree.
    const int level = item->buttonId;
    // The level index is captured by value, because the loop's local is gone by the time the
    // button is pressed.
    if (ui::Button* b = item->object().get<ui::Button>())
      b->addClickListener(*this, [this, level] { LoadLevel(level); });
    // Its "Tap to Play"/"Locked" caption is named after the card ("Level 2 Lock"), so a script or
    // tester can read whether that level shows locked.
    if (auto* caption = item->object().getInChildren<TaptoPlayORLocked>(true))
      caption->object().setName(item->object().name() + " Lock");
    if (Transform* goal = item->object().transform().find("Goal")) {
      goal->object().setName(item->object().name() + " Goal");
      if (auto* t = goal->object().get<ui::Text>()) t->text = levelGoal(bird, level);
    }
    // onStep recognises this child by its " Won" ending, so the new name has to keep that suffix.
    if (Transform* won = item->object().transform().find("Won")) won->object().setName(item->object().name() + " Won");
  }
}

std::string LevelRow::levelGoal(int bird, int level) {
  if (bird < 1 || bird > 7 || level < 0 || level > 9) return {};
  const int seconds = GameMaster::kGameTimes[level];
  char clock[16];
  // Seconds are padded to two digits: 60 gives "1:00" and 65 gives "1:05".
  std::snprintf(clock, sizeof clock, "%d:%02d", seconds / 60, seconds % 60);
  // The quarry in the plural, as the card reads it: "crows", "seaguls".
  std::string quarry = kBirdNames[static_cast<std::size_t>(bird - 1)];
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : quarry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::to_string(GameMaster::kLevelAnimals[level]) + " " + quarry + "s, " + clock;
}

// Indexes count from 0, so level 3 reads level entry 4. Level 9 of bird 2 reads bird entry 2, the
// third bird, and level 9 of bird 7 in environment 1 reads environment entry 1, the second
// environment. An entry opened in some other way counts as a win here too.
bool LevelRow::levelWon(int environment, int bird, int level) {
  const DataCentre::Levels* levels = DataCentre::LevelsOf(environment, bird);
  if (!levels || level < 0 || level > 9) return false;
  if (level <= 8) return (*levels)[static_cast<std::size_t>(level + 1)];
  if (bird <= 6) return (*DataCentre::BirdsOf(environment))[static_cast<std::size_t>(bird)];
  return environment <= 2 && DataCentre::UnlockEnvironment[static_cast<std::size_t>(environment)];
}

// Read afresh every frame, so a card follows the unlock tables without being told of a win.
void LevelRow::onStep() {
  ui::CarouselView* row = object().getInChildren<ui::CarouselView>(true);
  if (!row) return;
  for (ui::CarouselEntry* e : row->entries()) {
    auto* item = dynamic_cast<CarouselItem*>(e);
    if (!item) continue;
    const bool won = levelWon(environment, bird, item->buttonId);
    for (Transform* c : item->object().transform().children()) {
      const std::string& n = c->object().name();
      // The won mark takes the place of the target picture.
      if (n.ends_with(" Won")) c->object().setActive(won);
      // "Target" is compared whole because assignRoles leaves that child's name alone.
      if (n == "Target") c->object().setActive(!won);
    }
  }
}

// Looks for the screen upwards from the row's parent at each press, so the row needs no reference
// to it. Without a parent or such a screen the press does nothing.
void LevelRow::LoadLevel(int levelNumber) {
  Transform* parent = transform().parent();
  if (auto* screen = parent ? parent->object().getInParent<LevelSelectionController>() : nullptr)
    screen->LoadLevel(levelNumber);
}

// ---------------------------------------------------------------- return from a hunt

void MenuReturn::onFirstFrame() {
  MenuManager* m = MenuManager::Instance();
  const TypeInfo* top = m ? m->topStackType() : nullptr;
  if (!top || path.empty()) return;
  // Starts at 1 because the first screen needs no switch. Example: with a path of main menu, bird
  // selection and level selection, and level selection last on top, the match is at k = 2; the
  // main menu is deactivated, each later screen gets the one before it as its previous menu, and
  // level selection opens.
  for (std::size_t k = 1; k < path.size(); ++k) {
    IMenuController* screen = path[k].get();
    // Type descriptors are compared by address, so a screen of a derived class does not match its
    // base.
    if (!screen || &screen->type() != top) continue;
    if (IMenuController* first = path.front().get()) first->Deactivate();
    for (std::size_t i = 1; i <= k; ++i)
      if (IMenuController* s = path[i].get()) s->setPreviousMenu(path[i - 1].get());
    // Set before Activate, so code that runs during activation already finds this screen on top.
    m->TopStack = screen;
    screen->Activate();
    return;
  }
}

// ---------------------------------------------------------------- registration

namespace {

// One body serves the three environments. Registering them here also instantiates the row methods,
// whose definitions are in this .cpp, so another environment number needs its own registration
// here.
template <int Env>
bool registerRows(const char* name) {
  using R = EnvBirdRows<Env>;
  return registerComponent<R>(name, [](auto& t) {
    t.field("LevelsBird01", &R::LevelsBird01)
        .field("LevelsBird02", &R::LevelsBird02)
        .field("LevelsBird03", &R::LevelsBird03)
        .field("LevelsBird04", &R::LevelsBird04)
        .field("LevelsBird05", &R::LevelsBird05)
        .field("LevelsBird06", &R::LevelsBird06)
        .field("LevelsBird07", &R::LevelsBird07);
  });
}

const bool registeredMain = registerComponent<MainMenuController>("MainMenuController", [](auto& t) {
  using M = MainMenuController;
  // `t` has a dependent type inside the generic lambda, so the `template` keyword is needed for
  // base<...> to parse as a template call.
  t.template base<IMenuController>()
      .field("Environments", &M::Environments)
      .field("TotalCashText", &M::TotalCashText)
      .field("TotalScoreText", &M::TotalScoreText)
      .field("ExitPopUp", &M::ExitPopUp)
      .field("currentInt", &M::currentInt)
      .field("gamePageAddress", &M::gamePageAddress)
      .field("publisherPageAddress", &M::publisherPageAddress)
      .op("Environment01", &M::Environment01)
      .op("Environment02", &M::Environment02)
      .op("Environment03", &M::Environment03)
      .op("LoadLevel", &M::LoadLevel)
      .op("QuitGameButton", &M::QuitGameButton)
      .op("YesButton", &M::YesButton)
      .op("NoButton", &M::NoButton)
      .op("RateUs", &M::RateUs)
      .op("More", &M::More)
      .op("ShowLeaderboard", &M::ShowLeaderboard)
      .op("ShowAhievements", &M::ShowAhievements);
});

const bool registeredSettings = registerComponent<SettingsMenuController>("SettingsMenuController", [](auto& t) {
  using S = SettingsMenuController;
  t.template base<IMenuController>()
      .field("TotalCoinsText", &S::TotalCoinsText)
      .field("TotalScoreText", &S::TotalScoreText)
      .field("musicScrollbar", &S::musicScrollbar)
      .field("soundScrollbar", &S::soundScrollbar)
      .field("publisherPageAddress", &S::publisherPageAddress)
      .op("MusicValueChanged", &S::MusicValueChanged)
      .op("SoundValueChanged", &S::SoundValueChanged)
      .op("MoreGames", &S::MoreGames);
});

// SKY_BIRD_OP builds the name and the handler from the same two digits, so they cannot drift
// apart: SKY_BIRD_OP(2, 4) becomes .op("Env02_Bird04", &B::Env02_Bird04).
const bool registeredBirds = registerComponent<BirdSelectionController>("BirdSelectionController", [](auto& t) {
  using B = BirdSelectionController;
  t.template base<IMenuController>()
      .field("AllBirdsEnv01", &B::AllBirdsEnv01)
      .field("AllBirdsEnv02", &B::AllBirdsEnv02)
      .field("AllBirdsEnv03", &B::AllBirdsEnv03)
      .field("TotalCoinsText", &B::TotalCoinsText)
      .field("TotalScoreText", &B::TotalScoreText)
#define SKY_BIRD_OP(e, b) .op("Env0" #e "_Bird0" #b, &B::Env0##e##_Bird0##b)
          SKY_BIRD_OP(1, 1) SKY_BIRD_OP(1, 2) SKY_BIRD_OP(1, 3) SKY_BIRD_OP(1, 4) SKY_BIRD_OP(1, 5) SKY_BIRD_OP(1, 6)
              SKY_BIRD_OP(1, 7) SKY_BIRD_OP(2, 1) SKY_BIRD_OP(2, 2) SKY_BIRD_OP(2, 3) SKY_BIRD_OP(2, 4)
                  SKY_BIRD_OP(2, 5) SKY_BIRD_OP(2, 6) SKY_BIRD_OP(2, 7) SKY_BIRD_OP(3, 1) SKY_BIRD_OP(3, 2)
                      SKY_BIRD_OP(3, 3) SKY_BIRD_OP(3, 4) SKY_BIRD_OP(3, 5) SKY_BIRD_OP(3, 6) SKY_BIRD_OP(3, 7)
#undef SKY_BIRD_OP
      .op("BirdSelectionAd", &B::BirdSelectionAd)
      .op("BackFromBirdSelection", &B::BackFromBirdSelection);
});

const bool registeredCurrentBird = registerComponent<SettingCurrentBird>("SettingCurrentBird", [](auto& t) {
  t.field("BirdsEnv01", &SettingCurrentBird::BirdsEnv01)
      .field("BirdsEnv02", &SettingCurrentBird::BirdsEnv02)
      .field("BirdsEnv03", &SettingCurrentBird::BirdsEnv03)
      .field("currentInt", &SettingCurrentBird::currentInt)
      .op("SettingCurrentUnlockedBird", &SettingCurrentBird::SettingCurrentUnlockedBird);
});

const bool registeredLevels = registerComponent<LevelSelectionController>("LevelSelectionController", [](auto& t) {
  using L = LevelSelectionController;
  t.template base<IMenuController>()
      .field("Levels01", &L::Levels01)
      .field("Levels02", &L::Levels02)
      .field("Levels03", &L::Levels03)
      .field("currentInt", &L::currentInt)
      .field("levelEnv01", &L::levelEnv01)
      .field("levelEnv02", &L::levelEnv02)
      .field("levelEnv03", &L::levelEnv03)
      .field("TotalCoinsText", &L::TotalCoinsText)
      .field("TotalScoreText", &L::TotalScoreText)
      .op("initads", &L::initads)
      .op("ManagingCurrentOpenedLevel", &L::ManagingCurrentOpenedLevel)
      .op("LoadLevel", &L::LoadLevel);
});

// The && chain runs from left to right and stops at the first registration that returns false,
// leaving those after it unregistered.
const bool registeredRows =
    registerRows<1>("Env01_Birds") && registerRows<2>("Env02_Birds") && registerRows<3>("Env03_Birds") &&
    registerComponent<LevelRow>("LevelRow",
                                [](auto& t) {
                                  t.field("environment", &LevelRow::environment)
                                      .field("bird", &LevelRow::bird)
                                      .op("LoadLevel", &LevelRow::LoadLevel);
                                }) &&
    registerComponent<MenuReturn>("MenuReturn", [](auto& t) { t.field("path", &MenuReturn::path); });

}  // namespace
}  // namespace sky
