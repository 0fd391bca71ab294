/*
 * Decides when a classic hunt is over and what follows, for the 24-level flow and the six-level
 * one. In both, onCreate() gives the GameMaster on the same object its time limit, and the late
 * step weighs the objects tagged "Animal", the clock and the hunter. The 24-level screen runs a
 * clock of its own beside the driver's and turns its state flags into panels; the six-level hunt
 * reads the driver's clock and ends once. Level, time of day and animal come from the preference
 * keys, so a key has to be written before the scene that reads it loads. The time scale is shared
 * too: a path that leaves a stopped hunt sets it back to 1.
 */
#include "classic/HuntEnd.h"

#include <cmath>

#include "classic/ClassicKeys.h"
#include "frontend/StorePages.h"
#include "hunt/GameMaster.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "rewards/RewardHooks.h"
#include "state/DataCentre.h"

namespace sky {

using namespace classic;

namespace {

void setText(const ObjectRef& o, const std::string& s) {
  SceneObject* holder = o.get();
  // The text is assigned only when it differs, so callers may pass the same label every frame. A
  // missing holder or one without a text is skipped.
  ui::Text* t = holder ? holder->getInChildren<ui::Text>(true) : nullptr;
  if (t && t->text != s) t->text = s;
}

// A time-table entry for a level 1.., or 60 s when the scene's table is too short: a classic
// hunt always has a clock.
float limitFor(const std::vector<int>& table, int level) {
  // Levels count from 1 and the table from 0: level 3 reads entry 2. An entry of 0 or less counts
  // as missing, since it would end the hunt at once.
  const int i = level - 1;
  if (i >= 0 && i < static_cast<int>(table.size()) && table[static_cast<std::size_t>(i)] > 0)
    return static_cast<float>(table[static_cast<std::size_t>(i)]);
  Log::warning("the time table has no entry for level " + std::to_string(level) + "; the hunt gets 60 s");
  return 60;
}

}  // namespace

// ---------------------------------------------------------------- 24-level hunt end

GameMaster* GameOverLevelCompleted::driver() const { return object().get<GameMaster>(); }

// The pay is fixed here and not at the win: level 1 gives 50 coins, level 24 gives 510.
void GameOverLevelCompleted::onCreate() {
  // Paid for the level being played, of the chosen time of day only.
  levelcompletedCoins = 30 + 20 * chosenLevel();
  isGameOver = isLevelCompleted = isPause = isReward = false;
  // The limit is in place before any first frame, so the copy below never reads 0.
  if (GameMaster* gm = driver()) gm->totalGameTime = gm->currentGameTime = limitFor(gm->GameTimeArray, chosenLevel());
}

void GameOverLevelCompleted::onFirstFrame() {
  Instance = this;
  // The hook captures nothing and looks the screen up through Instance when it fires, so a grant
  // that finds no screen does nothing.
  RewardHooks::extraTimeGranted = [] {
    if (GameOverLevelCompleted* g = GameOverLevelCompleted::Instance.get()) g->onRewardGranted();
  };
  abComplete = 1;
  // The scale may still be 0 from a screen that stopped time, and the clock in onStep() counts
  // game time.
  rt().setTimeScale(1);
  if (GameMaster* gm = driver()) totalTime = gm->totalGameTime;
  totalTimeInt = wholeAtFrameStart_ = std::trunc(totalTime);
  std::vector<SceneObject*> found;
  rt().findAllWithTag("Animal", found);
  totalanimalsObjects.assign(found.begin(), found.end());
}

void GameOverLevelCompleted::onStep() {
  // Must be taken before the clock moves. With 1.01 s left and a step of 0.02 s, this keeps 1
  // while totalTimeInt drops to 0, and testOutcome() can still see that time was left.
  wholeAtFrameStart_ = totalTimeInt;
  totalTime -= rt().time().gameDelta;
  totalTimeInt = std::trunc(totalTime);
  countAnimals();
}

void GameOverLevelCompleted::countAnimals() {
  std::vector<SceneObject*> found;
  rt().findAllWithTag("Animal", found);
  totalanimalsObjects.assign(found.begin(), found.end());
  CurrentAnimals = static_cast<int>(found.size());
  // Latches and is not cleared here, which lets testOutcome() tell an emptied hunt from one whose
  // animals have not appeared yet.
  if (CurrentAnimals > 0) sawAnimals_ = true;
}

void GameOverLevelCompleted::onLateStep() {
  if (leaving_) return;
  // After the driver's own label, so the seconds left are what the hunter reads.
  setText(TimeLAbel, std::to_string(static_cast<int>(totalTimeInt < 0 ? 0 : totalTimeInt)));
  // The panels show the flags as they stood before this frame's verdict; an outcome found by
  // testOutcome() below gets its panel in the next late step.
  showPanels();
  // A beast hit earlier in the frame dies in its own step, which may come after ours: the outcome
  // is judged on the animals still up once every step of the frame has run.
  countAnimals();
  testOutcome();
  // Only the level of the time of day being hunted decides whether there is a next one.
  if (readInt(dayChosen() ? kLevelD : kLevelN) >= kLevels) show(next, false);
}

// Several flags can be set at once, so each state excludes those before it: game over, then
// completed, then the reward offer, then pause. After Skip(), for example, isReward is still true
// but only the game over panel shows.
void GameOverLevelCompleted::showPanels() {
  const bool over = isGameOver, done = !over && isLevelCompleted, reward = !over && !done && isReward;
  const bool paused = !over && !done && !reward && isPause;
  const bool playing = !over && !done && !reward && !paused;
  show(GamePanel, playing);
  show(PausePanel, paused);
  show(LevelCompletedPanel, done);
  show(GameOverPanel, over);
  show(RewardedVideoPanel, reward);
  show(coinsMenu, !playing);
  // Pause stops time here, again on each late step while it lasts. Nothing in this method starts
  // time again; Resume() and leave() do that.
  if (paused) rt().setTimeScale(0);
}

void GameOverLevelCompleted::testOutcome() {
  // With animals left and under one whole second on the clock, the offer is raised again on every
  // late step until time is given back. The early return also means a hunter's death is not looked
  // at while the offer stands.
  if (totalTimeInt < 1 && CurrentAnimals >= 1) {
    isReward = true;
    rt().setTimeScale(0);
    return;
  }
  // The last animal may fall in the frame that takes the clock below a whole second: time was
  // left when the frame began, so it is a win. A hunt that never had an animal is not won.
  const bool timeLeft = totalTimeInt > 0 || wholeAtFrameStart_ > 0;
  // Stays true on later frames while time is left, so complete() can be called many times for one
  // win.
  if (CurrentAnimals == 0 && sawAnimals_ && timeLeft) {
    complete();
    return;
  }
  // The beasts fight back: a hunter they kill cannot hunt on, and more time would not help him.
  if (!isLevelCompleted && hunter_.fell(driver())) isGameOver = true;
}

void GameOverLevelCompleted::complete() {
  isLevelCompleted = true;
  // abComplete goes from 1 to 2 on the first call, so coins and completion are given once per hunt
  // however often the win is seen.
  if (abComplete == 1) {
    abComplete = 2;
    setText(LevelCompleteCoinsLabel, "Level Complete Gifted Coins: " + std::to_string(levelcompletedCoins));
    DataCentre::AddCoins(levelcompletedCoins);
    DataCentre::Save();
    if (readInt(kEnvoirnment) == kDay) {
      ManageDayComplete();
      Log::info("Level : " + std::to_string(readInt("Animal0DayL2")));
    } else {
      ManageNightComplete();
    }
  }
  // Outside the one-time block, so every repeated call holds time still behind the panel.
  rt().setTimeScale(0);
}

void GameOverLevelCompleted::record(bool day) {
  // chosenAnimal() gives -1 for a number outside 0 to 3; such a hunt records nothing, though
  // complete() has added its coins by then.
  const int animal = chosenAnimal();
  const int level = readInt(day ? kLevelD : kLevelN);
  if (animal < 0) return;
  // With nothing stored the hunt was played as level 1, so level 1 is what it completes.
  const int played = level >= 1 && level <= kLevels ? level : 1;
  writeInt(completionKey(animal, day, played), 1);
}

void GameOverLevelCompleted::ManageDayComplete() { record(true); }
void GameOverLevelCompleted::ManageNightComplete() { record(false); }

void GameOverLevelCompleted::Pause() { isPause = true; }

// Clearing the flag is not enough: showPanels() only ever stops time, so the scale is set back
// here.
void GameOverLevelCompleted::Resume() {
  isPause = false;
  rt().setTimeScale(1);
}

// Called before each scene load. Without the flag, the late step of the same frame could find a
// pause, a win or a spent clock and set the scale to 0 again.
void GameOverLevelCompleted::leave() {
  leaving_ = true;
  rt().setTimeScale(1);
}

void GameOverLevelCompleted::Restart() {
  leave();
  // The level keys are left as they are, so the same level is played again.
  rt().scenes().load(rt().scenes().activeIndex());
}

void GameOverLevelCompleted::Menu() {
  // Time runs again for the next scene.
  leave();
  rt().scenes().load("Menu");
}

void GameOverLevelCompleted::Next() {
  const int env = readInt(kEnvoirnment);
  if (env != kDay && env != kNight) return;
  const std::string_view key = env == kDay ? kLevelD : kLevelN;
  const int level = readInt(key);
  // Level 24 is the last, so nothing is written or loaded from there.
  if (level > kLevels - 1) return;
  // Written before the load because the new hunt reads the level in its onCreate(). Going from 5
  // to 6 also raises the pay from 130 to 150 coins.
  writeInt(key, level + 1);
  leave();
  rt().scenes().load(rt().scenes().activeIndex());
}

// Only asks for the video. The clock is changed in onRewardGranted(), not here.
void GameOverLevelCompleted::GetReward() {
  if (AdsService* ads = AdsService::Instance())
    ads->ShowRewardBasedVideo();
  else
    Log::info("Reward based video ad is not ready yet");
}

void GameOverLevelCompleted::onRewardGranted() {
  // A grant counts only while the offer stands: a second one, or one that comes after Skip(),
  // changes nothing.
  if (!isReward || isGameOver) return;
  isReward = false;
  totalTime = kRewardSeconds;
  // Refreshed along with totalTime. A grant arriving between the step and the late step would
  // otherwise meet the old 0 in testOutcome() and raise the offer again.
  totalTimeInt = std::trunc(totalTime);
  // The driver keeps its own clock, and both must go on from the same 30 s.
  if (GameMaster* gm = driver()) gm->currentGameTime = kRewardSeconds;
  rt().setTimeScale(1);
}

// isReward is left set; showPanels() ranks game over above it and onRewardGranted() refuses once
// this flag is up.
void GameOverLevelCompleted::Skip() { isGameOver = true; }
void GameOverLevelCompleted::Ok() { show(ConnectInternetPanel, false); }
void GameOverLevelCompleted::Rate() { StorePages::openGamePage(rateurl); }
void GameOverLevelCompleted::MoreGames() { StorePages::openPublisherPage(moregamesurl); }

// ---------------------------------------------------------------- the animals

bool ClassicQuarry::byDay() const {
  if (!sixLevelFlow) return dayChosen();
  const int l = SixLevelHunt::storedLevel();
  return l <= 6;
}

int ClassicQuarry::level() const {
  if (!sixLevelFlow) return chosenLevel();
  const int l = SixLevelHunt::storedLevel();
  // Night levels are stored as 7 to 12 and used as 1 to 6: a stored 9 is night level 3, which
  // takes entry 2 of nightAnimals, 3 animals by default.
  return l <= 6 ? l : l - 6;
}

void ClassicQuarry::onCreate() {
  ClassicScreen::show(dayLight, byDay());
  ClassicScreen::show(nightLight, !byDay());
}

void ClassicQuarry::onFirstFrame() {
  // An animal number outside the four hunts the stag.
  const int animal = chosenAnimal() < 0 ? 0 : chosenAnimal();
  const std::vector<int>& table = byDay() ? dayAnimals : nightAnimals;
  const int i = level() - 1;
  // A level beyond the table still gets one animal, so the hunt can be won.
  const int count = i >= 0 && i < static_cast<int>(table.size()) ? table[static_cast<std::size_t>(i)] : 1;
  if (animal >= static_cast<int>(animals.size()) || !animals[static_cast<std::size_t>(animal)]) {
    Log::warning("ClassicQuarry: no template for animal " + std::to_string(animal) + "; nothing is spawned");
    return;
  }
  for (int n = 0; n < count; ++n) {
    // The nth animal stands at the nth point. The first gap ends the spawning: a count of 4 with
    // two points gives 2 animals.
    if (n >= static_cast<int>(spawnPoints.size()) || !spawnPoints[static_cast<std::size_t>(n)]) {
      Log::warning("ClassicQuarry: spawnPoints has no entry " + std::to_string(n) + "; the rest are not spawned");
      break;
    }
    const Transform& t = spawnPoints[static_cast<std::size_t>(n)]->transform();
    rt().spawn(animals[static_cast<std::size_t>(animal)], t.position(), t.rotation());
    ++spawned;
  }
  // The display's count reads "left / spawned".
  if (GameMaster* gm = object().get<GameMaster>()) gm->totalAnimals = spawned;
}

// ---------------------------------------------------------------- the hunter

bool HunterWatch::fell(const GameMaster* gm) {
  if (!gm) return false;
  // An empty player means killed only after one was seen; before that the hunter may simply not be
  // there yet. Without a driver the answer is false.
  if (gm->player.get()) {
    seen_ = true;
    return false;
  }
  return seen_;
}

// ---------------------------------------------------------------- six-level hunt

int SixLevelHunt::storedLevel() {
  const int l = readInt(kLevel);
  return l >= 1 && l <= 12 ? l : 7;
}

void SixLevelHunt::onCreate() {
  // The table is indexed by the stored level itself, 1 to 12, not by the level within day or
  // night: a stored 11 takes entry 10, 150 s by default.
  if (GameMaster* gm = object().get<GameMaster>())
    gm->totalGameTime = gm->currentGameTime = limitFor(GameTimeArray, storedLevel());
  ClassicScreen::show(endPanel, false);
}

void SixLevelHunt::onLateStep() {
  GameMaster* gm = object().get<GameMaster>();
  if (!gm) return;
  setText(TimeLAbel, std::to_string(static_cast<int>(gm->currentGameTime)));
  // Last frame's clock is kept so that an animal falling in the frame that spends the clock still
  // wins: 0.01 s before and -0.01 s now counts as time left.
  const float before = before_;
  before_ = gm->currentGameTime;
  if (ended) return;
  const int left = rt().countWithTag("Animal");
  if (left > 0) sawAnimals_ = true;
  // The order settles ties. A win comes first, and when time runs out as the hunter dies the label
  // reads "TIME UP".
  if (left == 0 && sawAnimals_ && (gm->currentGameTime > 0 || before > 0)) {
    end(true);
  } else if (left > 0 && gm->currentGameTime <= 0) {
    end(false);
  } else if (hunter_.fell(gm)) {
    end(false, "HUNTER DOWN");
  }
}

void SixLevelHunt::end(bool win, const char* lost) {
  // onLateStep() returns early once this is set, so the result is recorded and shown a single
  // time.
  ended = true;
  won = win;
  const int level = storedLevel();
  const int animal = chosenAnimal();
  // Day levels 1 to 6 and night levels 7 to 12 each open the next one of their screen.
  const bool day = level <= 6;
  // The key holds the level within its time of day: a win at stored level 9 is recorded as night
  // level 3. A loss or an animal outside 0 to 3 writes nothing.
  if (win && animal >= 0) writeInt(completionKey(animal, day, day ? level : level - 6), 1);
  setText(resultLabel, win ? "LEVEL COMPLETE" : lost);
  ClassicScreen::show(gamePanel, false);
  ClassicScreen::show(endPanel, true);
}

// ---------------------------------------------------------------- six-level end screen

void GameOverScript::onFirstFrame() {
  settle();
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void GameOverScript::onStep() {
  const int level = readInt(kLevel);
  // 6 and 12 are the last day and night levels, with no further level in their own half.
  if (level != 6 && level != 12) return;
  if (SceneObject* n = rt().findWithTag("Next")) n->setActive(false);
}

void GameOverScript::Menu() {
  rt().setTimeScale(1);
  loadLater("Menu");
}

void GameOverScript::Restart() {
  rt().setTimeScale(1);
  loadStoredName(readString(kRestart));
}

void GameOverScript::Rate() { StorePages::openGamePage(rateurl); }

void GameOverScript::Next() {
  const int level = readInt(kLevel);
  rt().setTimeScale(1);
  // Next goes to the level selection of the same time of day, not straight into a hunt. The ranges
  // do not overlap, so at most one load starts; a level outside 1 to 12 loads nothing.
  if (level >= 1 && level <= 6) loadLater("DayLevelSelection");
  if (level >= 7 && level <= 12) loadLater("NightLevelSelection");
}

// ---------------------------------------------------------------- registration

static const bool registered = [] {
  registerComponent<GameOverLevelCompleted>("GameOverLevelCompleted", [](auto& t) {
    using G = GameOverLevelCompleted;
    t.template base<ClassicScreen>()
        .field("CurrentAnimals", &G::CurrentAnimals)
        .field("isGameOver", &G::isGameOver)
        .field("isLevelCompleted", &G::isLevelCompleted)
        .field("isPause", &G::isPause)
        .field("isReward", &G::isReward)
        .field("GameOverPanel", &G::GameOverPanel)
        .field("LevelCompletedPanel", &G::LevelCompletedPanel)
        .field("PausePanel", &G::PausePanel)
        .field("RewardedVideoPanel", &G::RewardedVideoPanel)
        .field("GamePanel", &G::GamePanel)
        .field("totalTime", &G::totalTime)
        .field("totalTimeInt", &G::totalTimeInt)
        .field("abComplete", &G::abComplete)
        .field("next", &G::next)
        .field("moregamesurl", &G::moregamesurl)
        .field("rateurl", &G::rateurl)
        .field("TimeLAbel", &G::TimeLAbel)
        .field("levelcompletedCoins", &G::levelcompletedCoins)
        .field("LevelCompleteCoinsLabel", &G::LevelCompleteCoinsLabel)
        .field("coinsMenu", &G::coinsMenu)
        .op("Pause", &G::Pause)
        .op("Resume", &G::Resume)
        .op("Restart", &G::Restart)
        .op("Menu", &G::Menu)
        .op("Next", &G::Next)
        .op("GetReward", &G::GetReward)
        .op("Skip", &G::Skip)
        .op("Ok", &G::Ok)
        .op("Rate", &G::Rate)
        .op("MoreGames", &G::MoreGames);
  });
  registerComponent<ClassicQuarry>("ClassicQuarry", [](auto& t) {
    t.field("animals", &ClassicQuarry::animals)
        .field("spawnPoints", &ClassicQuarry::spawnPoints)
        .field("dayAnimals", &ClassicQuarry::dayAnimals)
        .field("nightAnimals", &ClassicQuarry::nightAnimals)
        .field("dayLight", &ClassicQuarry::dayLight)
        .field("nightLight", &ClassicQuarry::nightLight)
        .field("sixLevelFlow", &ClassicQuarry::sixLevelFlow)
        .field("spawned", &ClassicQuarry::spawned);
  });
  registerComponent<SixLevelHunt>("SixLevelHunt", [](auto& t) {
    t.field("GameTimeArray", &SixLevelHunt::GameTimeArray)
        .field("endPanel", &SixLevelHunt::endPanel)
        .field("gamePanel", &SixLevelHunt::gamePanel)
        .field("resultLabel", &SixLevelHunt::resultLabel)
        .field("TimeLAbel", &SixLevelHunt::TimeLAbel)
        .field("ended", &SixLevelHunt::ended)
        .field("won", &SixLevelHunt::won);
  });
  registerComponent<GameOverScript>("GameOverScript", [](auto& t) {
    t.template base<ClassicScreen>()
        .field("rateurl", &GameOverScript::rateurl)
        .op("Menu", &GameOverScript::Menu)
        .op("Restart", &GameOverScript::Restart)
        .op("Rate", &GameOverScript::Rate)
        .op("Next", &GameOverScript::Next);
  });
  return true;
}();

}  // namespace sky
