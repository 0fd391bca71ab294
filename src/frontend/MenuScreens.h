#pragma once
// The bird line's menu screens: the main menu with its environment carousel, the settings,
// the bird selection and the level selection.
#include <string>
#include <vector>

#include "framework/IMenuController.h"
#include "platform/core/Handle.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/Widgets.h"

namespace sky {

class MainMenuController : public IMenuController {
 public:
  Ref<ui::CarouselView> Environments;
  Ref<ui::Text> TotalCashText;
  Ref<ui::Text> TotalScoreText;
  ObjectRef ExitPopUp;
  int currentInt = 0;
  // The store pages the two links open when the scene names its own (else the run's StorePages).
  std::string gamePageAddress;
  std::string publisherPageAddress;

  void Environment01() { environment(1); }
  void Environment02() { environment(2); }
  void Environment03() { environment(3); }
  // Starts level `levelNumber` (1..10) of the directly started hunt; other numbers do nothing.
  void LoadLevel(int levelNumber);
  void QuitGameButton();
  void YesButton();
  void NoButton();
  void RateUs();
  void More();
  void ShowLeaderboard() {}
  void ShowAhievements() {}

  void onFirstFrame() override;
  void onShow() override;
  // The totals follow the balance as it changes under screens opened over the menu (free cash,
  // the shop, the daily reward); the late step leaves the base screen's back key alone.
  void onLateStep() override;

 private:
  void environment(int env);
};

class SettingsMenuController : public IMenuController {
 public:
  Ref<ui::Text> TotalCoinsText;
  Ref<ui::Text> TotalScoreText;
  Ref<ui::Scrollbar> musicScrollbar;
  Ref<ui::Scrollbar> soundScrollbar;
  // As the main menu's: its own address, else the run's StorePages.
  std::string publisherPageAddress;

  void MusicValueChanged();
  void SoundValueChanged();
  void MoreGames();

  void onShow() override;
  void onStep() override;
};

class BirdSelectionController : public IMenuController {
 public:
  ObjectRef AllBirdsEnv01, AllBirdsEnv02, AllBirdsEnv03;
  Ref<ui::Text> TotalCoinsText;
  Ref<ui::Text> TotalScoreText;

  void Env01_Bird01() { choose(1, 1); }
  void Env01_Bird02() { choose(1, 2); }
  void Env01_Bird03() { choose(1, 3); }
  void Env01_Bird04() { choose(1, 4); }
  void Env01_Bird05() { choose(1, 5); }
  void Env01_Bird06() { choose(1, 6); }
  void Env01_Bird07() { choose(1, 7); }
  void Env02_Bird01() { choose(2, 1); }
  void Env02_Bird02() { choose(2, 2); }
  void Env02_Bird03() { choose(2, 3); }
  void Env02_Bird04() { choose(2, 4); }
  void Env02_Bird05() { choose(2, 5); }
  void Env02_Bird06() { choose(2, 6); }
  void Env02_Bird07() { choose(2, 7); }
  void Env03_Bird01() { choose(3, 1); }
  void Env03_Bird02() { choose(3, 2); }
  void Env03_Bird03() { choose(3, 3); }
  void Env03_Bird04() { choose(3, 4); }
  void Env03_Bird05() { choose(3, 5); }
  void Env03_Bird06() { choose(3, 6); }
  void Env03_Bird07() { choose(3, 7); }

  void BirdSelectionAd();
  void BackFromBirdSelection() {}
  // Whether choosing bird `bird` of environment `env` shows an interstitial.
  static bool showsAdvert(int env, int bird);

  void onFirstFrame() override;
  void onShow() override;
  void onHide() override;
  void onStep() override;

 private:
  void choose(int env, int bird);
  void showPanel(int env);
  void writeTexts();
};

// Keeps each environment's bird carousel on the newest open bird.
class SettingCurrentBird : public Component {
 public:
  Ref<ui::CarouselView> BirdsEnv01, BirdsEnv02, BirdsEnv03;
  int currentInt = 0;

  void SettingCurrentUnlockedBird();

  void onCreate() override { refresh(); }
  void onShow() override { refresh(); }
  void onHide() override { refresh(); }

 private:
  void refresh();
};

class LevelSelectionController : public IMenuController {
 public:
  ObjectRef Levels01, Levels02, Levels03;
  int currentInt = 0;
  std::vector<Ref<ui::CarouselView>> levelEnv01, levelEnv02, levelEnv03;
  Ref<ui::Text> TotalCoinsText;
  Ref<ui::Text> TotalScoreText;

  void initads();
  void ManagingCurrentOpenedLevel();
  // Starts level index `levelNumber` (0..9) of the current bird; a locked or unknown level
  // does nothing.
  void LoadLevel(int levelNumber);

  void onFirstFrame() override;
  void onShow() override;
  void onHide() override;
  void onStep() override;
};

// One environment's level panel: shows the row of that environment's current bird.
template <int Env>
class EnvBirdRows : public Component {
 public:
  ObjectRef LevelsBird01, LevelsBird02, LevelsBird03, LevelsBird04, LevelsBird05, LevelsBird06, LevelsBird07;

  void onShow() override;
  void onHide() override;

 private:
  std::vector<ObjectRef*> rows();
};
using Env01_Birds = EnvBirdRows<1>;
using Env02_Birds = EnvBirdRows<2>;
using Env03_Birds = EnvBirdRows<3>;

// One row of ten level entries, built from a single template: `environment` and `bird` give
// every entry its role when the row is first shown, and each entry's button starts the level of
// its `buttonId` through the level selection screen that holds the row.
class LevelRow : public Component {
 public:
  int environment = 0;
  int bird = 0;

  // Marks the row's entries as the levels of `bird` in `environment`.
  void assignRoles();
  // Hands a level press to the level selection screen that holds the row.
  void LoadLevel(int levelNumber);

  void onCreate() override { assignRoles(); }
  // Marks the won levels (a won level has opened what follows it).
  void onStep() override;

  // A level card's goal, from the hunt's level tables: "4 crows, 1:00"; empty outside the tables.
  static std::string levelGoal(int bird, int level);
  // Whether level index `level` of `bird` in `environment` has been won, read from what its win
  // opens: the next level, the next bird, or after the last bird the next environment (the last
  // level of the last environment opens nothing, so it cannot show).
  static bool levelWon(int environment, int bird, int level);
};

// Opens the menu scene on the screen the menu manager last switched to, when the scene has a
// screen of that class: a hunt's end screen picks the bird or level selection and then loads
// this scene under it. `path` lists the way there from the first screen (main menu, bird
// selection, level selection); the screens before the one opened become its way back.
class MenuReturn : public Component {
 public:
  std::vector<Ref<IMenuController>> path;
  void onFirstFrame() override;
};

}  // namespace sky
