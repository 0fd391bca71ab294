// Screen switches, the back key, level events and scene loads behind the loading screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/DemoScreen.h"
#include "framework/GameManager.h"
#include "framework/LoadingScript.h"
#include "framework/MenuManager.h"
#include "platform/core/Registry.h"
#include "platform/device/Device.h"
#include "rewards/AdsService.h"

namespace sky {
namespace {

// The events a screen went through, in one list shared by every screen of a test.
std::vector<std::string>* gJournal = nullptr;
void note(const std::string& s) {
  if (gJournal) gJournal->push_back(s);
}

// A screen that keeps the base's per-frame step (so it reacts to the back key).
template <int N>
class JournalScreen : public IMenuController {
 public:
  void IsFocus(bool focus) override { note(name() + (focus ? " focus" : " unfocus")); }
  void onShow() override { note(name() + " shown"); }
  void onHide() override { note(name() + " hidden"); }
};
using ScreenA = JournalScreen<1>;
using ScreenB = JournalScreen<2>;
using ScreenC = JournalScreen<3>;
using ScreenD = JournalScreen<4>;

// A screen with a per-frame step of its own, as most screens of the game have.
class BusyScreen : public IMenuController {
 public:
  int steps = 0;
  void onStep() override { ++steps; }
};

// Counts the level events it hears.
class HookCounter : public GameController {
 public:
  std::vector<std::string> heard;
  void OnLevelStart() override { hear("OnLevelStart"); }
  void OnLevelFailed() override { hear("OnLevelFailed"); }
  void OnLevelRestart() override { hear("OnLevelRestart"); }
  void OnLevelRevive() override { hear("OnLevelRevive"); }
  void OnLevelPaused() override { hear("OnLevelPaused"); }
  void OnLevelResume() override { hear("OnLevelResume"); }
  void OnLevelComplete() override { hear("OnLevelComplete"); }
  void OnTaskComplete() override { hear("OnTaskComplete"); }
  void OnFreeTimeWatchVideo() override { hear("OnFreeTimeWatchVideo"); }

 private:
  void hear(const std::string& hook) {
    heard.push_back(hook);
    Log::info("heard " + hook);
  }
};

const bool registered =
    registerComponent<ScreenA>("TestScreenA", [](auto& t) { t.template base<IMenuController>(); }) &&
    registerComponent<ScreenB>("TestScreenB", [](auto& t) { t.template base<IMenuController>(); }) &&
    registerComponent<ScreenC>("TestScreenC", [](auto& t) { t.template base<IMenuController>(); }) &&
    registerComponent<ScreenD>("TestScreenD", [](auto& t) { t.template base<IMenuController>(); }) &&
    registerComponent<BusyScreen>("TestBusyScreen", [](auto& t) { t.template base<IMenuController>(); }) &&
    registerComponent<HookCounter>("TestHookCounter", [](auto& t) { t.template base<GameController>(); });

constexpr double kFrame = 1.0 / 60.0;

template <class T>
T* screen(Runtime& r, const char* name, bool active) {
  SceneObject* o = r.create(name);
  T* s = o->add<T>();
  o->setActive(active);
  return s;
}

class MenuSwitch : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    gJournal = &journal;
    startRuntime();
    manager = runtime().create("Manager")->add<MenuManager>();
    home = screen<ScreenA>(runtime(), "Home", true);
    shop = screen<ScreenB>(runtime(), "Shop", false);
    options = screen<ScreenC>(runtime(), "Options", false);
    help = screen<ScreenD>(runtime(), "Help", false);
    home->LegalMenus = {shop, options, help};
    shop->LegalMenus = {options};
    manager->SubMenus = {help};
    manager->TopStack = home;
    frames(1);
    journal.clear();
    log_.clear();
  }
  void TearDown() override {
    gJournal = nullptr;
    RuntimeTest::TearDown();
  }
  static bool shown(IMenuController* s) { return s->object().activeInScene(); }

  std::vector<std::string> journal;
  MenuManager* manager = nullptr;
  ScreenA* home = nullptr;
  ScreenB* shop = nullptr;
  ScreenC* options = nullptr;
  ScreenD* help = nullptr;
};

TEST_F(MenuSwitch, ForwardSwitchActivatesTheNextScreenOnALaterFrameNeverWithinTheCall) {
  home->SwitchNextMenu(shop);
  EXPECT_EQ(log_.count("Switch"), 1);
  EXPECT_EQ(manager->TopStack.get(), shop);
  EXPECT_EQ(shop->getPreviousMenu(), home);
  EXPECT_FALSE(shown(home));
  EXPECT_FALSE(shown(shop));  // SwitchMenuDelay is 0, and still not within the call
  EXPECT_EQ(journal, (std::vector<std::string>{"Home unfocus", "Home hidden"}));
  frames(1);
  EXPECT_TRUE(shown(shop));
  EXPECT_EQ(journal, (std::vector<std::string>{"Home unfocus", "Home hidden", "Shop shown", "Shop focus"}));
}

TEST_F(MenuSwitch, SwitchDelayRunsOnRealTimeWhileTheGameIsStopped) {
  manager->SwitchMenuDelay = 0.5f;
  runtime().setTimeScale(0);
  home->SwitchNextMenu(shop);
  runFor(0.5 - 2 * kFrame);
  EXPECT_FALSE(shown(shop));
  runFor(2 * kFrame + 1e-6);
  frames(1);
  EXPECT_TRUE(shown(shop));
}

TEST_F(MenuSwitch, SwitchToAScreenNotLegalForTheCurrentOneIsIgnoredSilently) {
  shop->object().setActive(true);
  manager->TopStack = shop;
  journal.clear();
  shop->SwitchNextMenu(home);  // Shop lists only Options
  frames(3);
  EXPECT_EQ(log_.count("Switch"), 0);
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(manager->TopStack.get(), shop);
  EXPECT_EQ(home->getPreviousMenu(), nullptr);
  EXPECT_TRUE(shown(shop));
}

TEST_F(MenuSwitch, LegalScreensAreMatchedByClassNotByObject) {
  // Another object of Shop's class stands in the list; the switch still goes to `shop`.
  ScreenB* otherShop = screen<ScreenB>(runtime(), "OtherShop", false);
  home->LegalMenus = {otherShop};
  home->SwitchNextMenu(shop);
  frames(1);
  EXPECT_TRUE(shown(shop));
  EXPECT_FALSE(shown(otherShop));
  EXPECT_EQ(manager->TopStack.get(), shop);
}

TEST_F(MenuSwitch, SubMenuKeepsTheCurrentScreenVisibleAndBackDeactivatesIt) {
  home->SwitchNextMenu(help);
  EXPECT_TRUE(shown(home));
  frames(1);
  EXPECT_TRUE(shown(help));
  EXPECT_TRUE(shown(home));
  EXPECT_TRUE(manager->IsSubMenu(help));
  EXPECT_FALSE(manager->IsSubMenu(shop));

  journal.clear();
  EXPECT_TRUE(manager->SwitchPreviousMenu(help));
  EXPECT_FALSE(shown(help));
  EXPECT_EQ(manager->TopStack.get(), home);
  EXPECT_EQ(journal, (std::vector<std::string>{"Help hidden", "Help unfocus"}));
  frames(1);
  EXPECT_TRUE(shown(home));
  EXPECT_EQ(journal.back(), "Home focus");
}

TEST_F(MenuSwitch, TwoQuickSwitchesStartTwoActivationsThatRunInOrder) {
  manager->SwitchMenuDelay = 0.2f;
  home->SwitchNextMenu(shop);
  shop->SwitchNextMenu(options);  // before Shop has even shown
  EXPECT_EQ(log_.count("Switch"), 2);
  EXPECT_EQ(manager->TopStack.get(), options);
  EXPECT_EQ(options->getPreviousMenu(), shop);
  journal.clear();
  runFor(0.3);
  // The first activation is not cancelled by the second switch: Shop shows, then Options.
  EXPECT_EQ(journal, (std::vector<std::string>{"Shop shown", "Shop focus", "Options shown", "Options focus"}));
}

TEST_F(MenuSwitch, BackwardSwitchNeedsAPreviousScreenAndTheTopOfTheStack) {
  // No previous screen.
  EXPECT_FALSE(manager->SwitchPreviousMenu(home));
  EXPECT_EQ(manager->TopStack.get(), home);
  EXPECT_TRUE(shown(home));

  // A previous screen, but another screen is on top.
  home->SwitchNextMenu(shop);
  frames(1);
  shop->SwitchNextMenu(options);
  frames(1);
  journal.clear();
  EXPECT_FALSE(manager->SwitchPreviousMenu(shop));
  EXPECT_EQ(manager->TopStack.get(), options);
  EXPECT_TRUE(journal.empty());

  // The screen on top goes back to where it came from.
  EXPECT_TRUE(manager->SwitchPreviousMenu(options));
  frames(1);
  EXPECT_TRUE(shown(shop));
  EXPECT_FALSE(shown(options));
}

TEST_F(MenuSwitch, BackKeyReturnsOnlyFromScreensWithoutTheirOwnStep) {
  BusyScreen* busy = screen<BusyScreen>(runtime(), "Busy", false);
  home->LegalMenus.push_back(busy);
  auto backKey = [this] {
    runtime().device().pressKey(Key::Escape);
    frames(1);
    runtime().device().releaseKey(Key::Escape);
    frames(1);
  };

  // On the root screen, whose previous screen is empty, it does nothing.
  backKey();
  EXPECT_TRUE(shown(home));
  EXPECT_EQ(manager->TopStack.get(), home);

  // A screen entered through a switch that keeps the base step goes back.
  home->SwitchNextMenu(shop);
  frames(1);
  backKey();
  EXPECT_TRUE(shown(home));
  EXPECT_FALSE(shown(shop));
  EXPECT_EQ(manager->TopStack.get(), home);

  // A screen with a step of its own stays.
  home->SwitchNextMenu(busy);
  frames(1);
  backKey();
  EXPECT_TRUE(shown(busy));
  EXPECT_GT(busy->steps, 0);
  EXPECT_EQ(manager->TopStack.get(), busy);
}

TEST_F(MenuSwitch, OneBackKeyPressGoesBackOneScreenWithASubMenuOpen) {
  // Shop opens as a sub-menu over Options, which was entered from Home. Both keep the base step
  // and both see the press; Shop steps first (it was created first), so once it has gone back
  // Options is on top within the same frame.
  manager->SubMenus = {help, shop};
  home->LegalMenus = {options};
  options->LegalMenus = {shop};
  home->SwitchNextMenu(options);
  frames(1);
  options->SwitchNextMenu(shop);
  frames(1);
  ASSERT_TRUE(shown(options));
  ASSERT_TRUE(shown(shop));
  auto backKey = [this] {
    runtime().device().pressKey(Key::Escape);
    frames(1);
    runtime().device().releaseKey(Key::Escape);
    frames(2);
  };

  log_.clear();
  backKey();
  EXPECT_FALSE(shown(shop));
  EXPECT_TRUE(shown(options));
  EXPECT_FALSE(shown(home));
  EXPECT_EQ(manager->TopStack.get(), options);

  // The next press takes Options back to Home.
  backKey();
  EXPECT_FALSE(shown(options));
  EXPECT_TRUE(shown(home));
  EXPECT_EQ(manager->TopStack.get(), home);
}

TEST_F(MenuSwitch, LoadingScreenIgnoresTheBackKey) {
  LoadingScript* loading = screen<LoadingScript>(runtime(), "Loading", false);
  home->LegalMenus.push_back(loading);
  home->SwitchNextMenu(loading);
  frames(1);
  runtime().device().pressKey(Key::Escape);
  frames(2);
  EXPECT_TRUE(shown(loading));
  EXPECT_EQ(manager->TopStack.get(), loading);
}

TEST_F(MenuSwitch, ManagerOperationsForSceneEvents) {
  LoadingScript* loading = screen<LoadingScript>(runtime(), "Loading", false);
  manager->LoadingScreen = loading;
  manager->OnSceneLoading();
  EXPECT_TRUE(shown(loading));
  manager->OnSceneLoaded();
  EXPECT_FALSE(shown(loading));
  home->object().setActive(false);
  manager->OnInitialize();
  EXPECT_TRUE(shown(home));
}

// ---------------------------------------------------------------- single instances and level events

class LevelEvents : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
};

TEST_F(LevelEvents, LaterCopiesOfASingletonDestroyTheirOwnObject) {
  SceneObject* first = runtime().create("FirstManager");
  MenuManager* m = first->add<MenuManager>();
  SceneObject* firstGame = runtime().create("FirstGame");
  GameManager* g = firstGame->add<GameManager>();
  EXPECT_TRUE(first->survivesLoads());
  EXPECT_EQ(MenuManager::Instance(), m);
  EXPECT_EQ(GameManager::Instance(), g);

  SceneObject* second = runtime().create("SecondManager");
  SceneObject* child = runtime().create("ItsLoadingScreen", second);
  second->add<MenuManager>();
  EXPECT_TRUE(second->dying());  // at once
  EXPECT_TRUE(child->dying());
  SceneObject* secondGame = runtime().create("SecondGame");
  secondGame->add<GameManager>();
  EXPECT_TRUE(secondGame->dying());
  frames(1);
  EXPECT_EQ(runtime().find("SecondManager"), nullptr);
  EXPECT_EQ(runtime().find("SecondGame"), nullptr);
  EXPECT_EQ(MenuManager::Instance(), m);
  EXPECT_EQ(GameManager::Instance(), g);
}

// Every operation of the level-event broadcast: the hook it reaches, and whether an interstitial
// is shown and the next one requested first.
TEST_F(LevelEvents, EachOperationBroadcastsItsHookAndFourShowAnInterstitialFirst) {
  struct Case {
    void (GameManager::*op)();
    const char* hook;
    bool advert;
  };
  const Case cases[] = {
      {&GameManager::LevelComplete, "OnLevelComplete", true},
      {&GameManager::LevelFailed, "OnLevelFailed", true},
      {&GameManager::LevelPaused, "OnLevelPaused", true},
      {&GameManager::LevelRestart, "OnLevelRestart", true},
      {&GameManager::LevelResume, "OnLevelResume", false},
      {&GameManager::LevelStart, "OnLevelStart", false},
      {&GameManager::LevelRevive, "OnLevelRevive", false},
      {&GameManager::TaskCompleted, "OnTaskComplete", false},
      {&GameManager::WatchAdForTime, "OnFreeTimeWatchVideo", false},
  };
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  ads->interstitialAdId = "unit-interstitial";
  GameManager* gm = runtime().create("Game")->add<GameManager>();
  HookCounter* a = runtime().create("A")->add<HookCounter>();
  HookCounter* b = runtime().create("B")->add<HookCounter>();
  HookCounter* off = runtime().create("Off")->add<HookCounter>();
  off->object().setActive(false);
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hook);
    log_.clear();
    a->heard.clear();
    b->heard.clear();
    (gm->*c.op)();
    EXPECT_EQ(a->heard, std::vector<std::string>{c.hook});
    EXPECT_EQ(b->heard, std::vector<std::string>{c.hook});
    EXPECT_TRUE(off->heard.empty());  // inactive objects hear nothing
    const std::string heard = std::string("heard ") + c.hook;
    std::vector<std::string> expected;
    if (c.advert) expected = {"Interstitial is not ready yet", "ad shownnnnnnnnnnn  ", "ad loadedddddddddd  "};
    expected.push_back(heard);
    expected.push_back(heard);
    EXPECT_EQ(log_.lines(), expected);
  }
}

TEST_F(LevelEvents, LevelCompleteWithNoInterstitialLoadedStillBroadcasts) {
  runtime().create("Ads")->add<AdsService>();
  GameManager* gm = runtime().create("Game")->add<GameManager>();
  HookCounter* hud = runtime().create("Hud")->add<HookCounter>();
  frames(1);
  gm->LevelComplete();
  EXPECT_EQ(hud->heard, std::vector<std::string>{"OnLevelComplete"});
  EXPECT_EQ(log_.count("Interstitial is not ready yet"), 1);
  // The same without any advertising service in the scene.
  AdsService::_instance.reset();
  hud->heard.clear();
  gm->LevelComplete();
  EXPECT_EQ(hud->heard, std::vector<std::string>{"OnLevelComplete"});
}

TEST_F(LevelEvents, FirstFramesRequestTheFirstInterstitial) {
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  ads->interstitialAdId = "unit-interstitial";
  runtime().create("Manager")->add<MenuManager>();
  runtime().create("Game")->add<GameManager>();
  frames(1);
  // The menu manager asks on its first frame.
  EXPECT_EQ(log_.count("ad loadedddddddddd  "), 1);
  EXPECT_NE(ads->interstitial, nullptr);
  auto first = ads->interstitial;
  // The game manager asks 2 s of game time later, and not while the game is stopped.
  runtime().setTimeScale(0);
  runFor(3.0);
  EXPECT_EQ(log_.count("ad loadedddddddddd  "), 1);
  runtime().setTimeScale(1);
  runFor(2.1);
  EXPECT_EQ(log_.count("ad loadedddddddddd  "), 2);
  EXPECT_NE(ads->interstitial, first);
}

// ---------------------------------------------------------------- scene loads

// A build list of four scenes; "Menus" holds the manager with its loading screen as a child
// (so both survive loads) and a screen of its own.
class SceneLoads : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    dir.write("build.json", R"({"scenes": ["Zero", "One", "Menus", "Target"]})");
    dir.write("Zero.json", R"({"objects": []})");
    dir.write("One.json", R"({"objects": []})");
    dir.write("Target.json", R"({"objects": [{"name": "TargetMarker"}]})");
    dir.write("Menus.json", R"({"objects": [
      {"id": "manager", "name": "Manager",
       "components": [{"type": "MenuManager", "LoadingScreen": {"ref": "loading"}, "TopStack": {"ref": "home"}}],
       "children": [{"id": "loading", "name": "Loading", "active": false, "components": [{"type": "LoadingScript"}]}]},
      {"id": "home", "name": "Home", "components": [{"type": "DemoScreenA"}]}
    ]})");
    startRuntime(dir.str());
    runtime().scenes().onActivated = [this](const std::string& name, int) {
      activated.emplace_back(name, runtime().time().realTime);
    };
    runtime().scenes().loadNow("Menus");
    frames(1);
    manager = MenuManager::Instance();
    ASSERT_NE(manager, nullptr);
    loading = manager->LoadingScreen.get();
    ASSERT_NE(loading, nullptr);
  }

  // Starts a load and returns the real seconds the loading screen stayed up.
  template <class Arg>
  double loadingTime(Arg scene) {
    const double start = runtime().time().realTime;
    manager->LoadScene(scene);
    EXPECT_TRUE(loading->object().activeInScene());
    double end = -1;
    for (int i = 0; i < 600 && end < 0; ++i) {
      frames(1);
      if (!loading->object().activeInScene()) end = runtime().time().realTime;
    }
    EXPECT_GE(end, 0) << "the loading screen never went away";
    return end - start;
  }

  skytest::TempDir dir;
  std::vector<std::pair<std::string, double>> activated;
  MenuManager* manager = nullptr;
  IMenuController* loading = nullptr;
};

TEST_F(SceneLoads, LoadByIndexKeepsTheLoadingScreenUp1point7SecondsLonger) {
  const double byName = loadingTime(std::string("Target"));
  EXPECT_EQ(activated.back().first, "Target");
  EXPECT_NE(runtime().find("TargetMarker"), nullptr);
  const double byIndex = loadingTime(3);
  EXPECT_EQ(activated.back().first, "Target");
  EXPECT_NEAR(byIndex - byName, 1.7, kFrame + 1e-6);
  EXPECT_LT(byName, 4 * kFrame);  // the load itself takes a couple of frames
}

TEST_F(SceneLoads, RestartWhileTheGameIsStoppedStillCompletes) {
  runtime().setTimeScale(0);  // a paused hunt
  const double t = loadingTime(2);
  EXPECT_EQ(activated.back().first, "Menus");
  EXPECT_NEAR(t, 1.7, 4 * kFrame);
  EXPECT_FLOAT_EQ(runtime().time().timeScale, 0.0f);
}

TEST_F(SceneLoads, ReloadingTheManagersSceneKeepsTheFirstManagerInCharge) {
  manager->SwitchMenuDelay = 0.25f;  // a change the copy in the scene file does not have
  loadingTime(std::string("Menus"));
  EXPECT_EQ(MenuManager::Instance(), manager);
  EXPECT_EQ(manager->LoadingScreen.get(), loading);
  EXPECT_FLOAT_EQ(manager->SwitchMenuDelay, 0.25f);
  // One manager and one loading screen: the new copy took its own object (and its child) down.
  EXPECT_EQ(runtime().findAll<MenuManager>().size(), 1u);
  std::vector<Component*> screens;
  runtime().collect(TypeInfo::of<LoadingScript>(), screens, false);
  EXPECT_EQ(screens.size(), 1u);
  // The new scene's screen is there, and switching by class still works from it.
  EXPECT_NE(runtime().find("Home"), nullptr);
}

TEST_F(SceneLoads, UnknownSceneStillTakesTheLoadingScreenDown) {
  log_.clear();
  const double t = loadingTime(std::string("Nowhere"));
  EXPECT_LT(t, 4 * kFrame);
  EXPECT_TRUE(log_.contains("Nowhere"));
  EXPECT_EQ(activated.back().first, "Menus");
}

}  // namespace
}  // namespace sky
