// The bird line's menus in the "MainMenu" scene: carousel entries and their locks, the main menu,
// settings, bird and level selection, and the way from the logo to a hunt on screen buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "framework/GameManager.h"
#include "framework/MenuManager.h"
#include "frontend/CarouselItem.h"
#include "frontend/MenuScreens.h"
#include "frontend/Unlocks.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/Registry.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Font.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UIInput.h"
#include "rewards/AdsService.h"
#include "rewards/FreeCash.h"
#include "state/DataCentre.h"

namespace sky {
namespace {

const Vec4 kWhite(1.0f);

class FrontEnd : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    MenuManager::_instance.reset();
    GameManager::_instance.reset();
    AdsService::_instance.reset();
    AdNetwork::reset();
    startRuntime();
  }
  void TearDown() override {
    MenuManager::_instance.reset();
    GameManager::_instance.reset();
    AdNetwork::reset();
    RuntimeTest::TearDown();
  }
  void loadMenu() {
    runtime().scenes().loadNow("MainMenu");
    frames(2);
  }
  // Every component of type T in the scene, shown or not.
  template <class T>
  std::vector<T*> all() const {
    std::vector<Component*> found;
    runtime_->collect(TypeInfo::of<T>(), found, false);
    std::vector<T*> out;
    for (Component* c : found) out.push_back(static_cast<T*>(c));
    return out;
  }
  template <class T>
  T* one() const {
    auto v = all<T>();
    return v.empty() ? nullptr : v.front();
  }
  CarouselItem* item(const std::string& name) const {
    for (CarouselItem* i : all<CarouselItem>())
      if (i->isLive() && i->object().name() == name) return i;
    return nullptr;
  }
  bool press(const std::string& name) { return runtime().system<ui::UIInput>()->pressButtonNamed(name); }
  static bool white(CarouselItem* i) { return i->rawImage->color == kWhite; }
};

TEST_F(FrontEnd, ItemDepthGivesTheTruncatedSiblingIndexWhateverTheFactor) {
  SceneObject* parent = runtime().create("Row");
  std::vector<CarouselItem*> items;
  for (int i = 0; i < 10; ++i) items.push_back(runtime().create("I" + std::to_string(i), parent)->add<CarouselItem>());
  for (int factor : {0, 1, 10, -4}) {
    items[0]->SetItemDepth(0.75f, factor, 10.0f);
    EXPECT_EQ(items[0]->transform().siblingIndex(), 7) << "factor " << factor;
    items[0]->SetItemDepth(0.0f, factor, 10.0f);
    EXPECT_EQ(items[0]->transform().siblingIndex(), 0);
  }
}

TEST_F(FrontEnd, EnvironmentEntriesAreWhiteAndPressableOnlyWhenOpenAndInTheMiddle) {
  loadMenu();
  auto* view = runtime().find("Environments")->get<ui::CarouselView>();
  EXPECT_EQ(view->centerIndex(), 0);
  CarouselItem* first = item("Environment 1");
  CarouselItem* second = item("Environment 2");
  EXPECT_TRUE(white(first));
  EXPECT_TRUE(first->uButton->canInteract());
  EXPECT_FALSE(white(second));
  view->CenterOn(1);
  runFor(1.0);
  EXPECT_FALSE(white(first));
  EXPECT_FALSE(white(second));
  EXPECT_FALSE(second->uButton->canInteract());  // locked: its press starts nothing
  EXPECT_FALSE(press("Environment 2"));
  EXPECT_EQ(DataCentre::EnvID, 0);
  // A press on the open entry at the side only brings it back to the middle.
  EXPECT_TRUE(press("Environment 1"));
  EXPECT_EQ(DataCentre::EnvID, 0);
  runFor(1.0);
  EXPECT_EQ(view->centerIndex(), 0);
}

TEST_F(FrontEnd, TheEnvironmentCarouselOpensOnTheNewestOpenEnvironment) {
  DataCentre::UnlockEnvironment = {true, true, true};
  DataCentre::Save();
  DataCentre::ResetToDefaults();
  loadMenu();
  EXPECT_EQ(runtime().find("Environments")->get<ui::CarouselView>()->centerIndex(), 2);
  EXPECT_EQ(one<MainMenuController>()->currentInt, 3);
  EXPECT_TRUE(white(item("Environment 3")));
}

TEST_F(FrontEnd, LevelEntriesFollowTheirRoleFlagOnlyInTheirEnvironment) {
  SceneObject* o = runtime().create("Eagle level");
  auto* raw = o->add<ui::RawImage>();
  auto* button = o->add<ui::Button>();
  auto* i = o->add<CarouselItem>();
  i->isBird03_Env02 = true;
  i->buttonId = 1;
  raw->color = Vec4(0.3f, 0.3f, 0.3f, 1.0f);
  button->interactable = false;
  DataCentre::EnvID = 1;
  i->SetSelectState(true);
  EXPECT_FALSE(white(i));  // another environment: untouched
  EXPECT_FALSE(button->interactable);
  DataCentre::EnvID = 2;
  i->SetSelectState(true);
  EXPECT_FALSE(white(i));  // level index 1 of the Eagle is still locked
  DataCentre::UnlockEagleBird_Environment02[1] = true;
  i->SetSelectState(true);
  EXPECT_TRUE(white(i));
  EXPECT_TRUE(button->interactable);
  i->SetSelectState(false);  // not in the middle: grey, the button as it was
  EXPECT_FALSE(white(i));
  EXPECT_TRUE(button->interactable);
}

TEST_F(FrontEnd, AnEntryWhoseIdIsOutsideItsTableCannotBePressed) {
  DataCentre::UnlockEnvironment = {true, true, true};
  DataCentre::EnvID = 1;
  DataCentre::UnlockBirdEnvironment1.fill(true);
  struct Case {
    bool CarouselItem::*role;
    int id;
  };
  for (const Case c : {Case{&CarouselItem::isEnvironment, 3}, Case{&CarouselItem::isEnvironment, -1},
                       Case{&CarouselItem::isBirds_Env01, 7}, Case{&CarouselItem::isBird01_Env01, 10}}) {
    SceneObject* o = runtime().create("Entry");
    o->add<ui::RawImage>();
    auto* button = o->add<ui::Button>();
    auto* i = o->add<CarouselItem>();
    i->*c.role = true;
    i->buttonId = c.id;
    i->SetSelectState(true);
    EXPECT_FALSE(button->interactable) << c.id;
    EXPECT_FALSE(i->entryOpen());
  }
}

TEST_F(FrontEnd, VerticalEntriesAreWhiteOnlyInTheMiddle) {
  SceneObject* row = runtime().create("Row");
  row->add<ui::VerticalCarouselView>();
  std::vector<VerticalCarouselItem*> items;
  for (int k = 0; k < 3; ++k) {
    SceneObject* o = runtime().create("V" + std::to_string(k), row);
    o->add<ui::RawImage>();
    o->add<ui::Button>();
    items.push_back(o->add<VerticalCarouselItem>());
  }
  frames(1);
  EXPECT_TRUE(items[0]->uButton);  // fetched by its start hook
  EXPECT_EQ(items[0]->rawImage->color, kWhite);
  EXPECT_NE(items[1]->rawImage->color, kWhite);
  row->get<ui::VerticalCarouselView>()->CenterOn(2);
  runFor(1.0);
  EXPECT_NE(items[0]->rawImage->color, kWhite);
  EXPECT_EQ(items[2]->rawImage->color, kWhite);
}

TEST_F(FrontEnd, EnvironmentButtonsShowTheAdvertBeforeRecordingTheEnvironment) {
  DataCentre::UnlockEnvironment = {true, true, true};
  loadMenu();
  auto* menu = one<MainMenuController>();
  std::vector<int> envAtAdvert;
  Log::setSink([&](LogLevel, std::string_view line) {
    if (line == "ad shownnnnnnnnnnn  ") envAtAdvert.push_back(DataCentre::EnvID);
  });
  log_.clear();
  menu->Environment02();
  menu->Environment03();
  menu->Environment01();
  Log::setSink({});
  EXPECT_EQ(envAtAdvert, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(DataCentre::EnvID, 1);
  EXPECT_EQ(log_.count("ad shownnnnnnnnnnn  "), 3);
  EXPECT_EQ(log_.count("ad loadedddddddddd  "), 3);
}

TEST_F(FrontEnd, ALockedEnvironmentsHandlerDoesNothing) {
  loadMenu();
  log_.clear();
  one<MainMenuController>()->Environment02();
  EXPECT_EQ(DataCentre::EnvID, 0);
  EXPECT_FALSE(log_.contains("ad shown"));
}

TEST_F(FrontEnd, MainMenuLoadLevelStoresTheIndexWithoutSavingAndIgnoresOtherNumbers) {
  loadMenu();
  auto* menu = one<MainMenuController>();
  DataCentre::CurrentLevel = 5;
  for (int n : {0, 11, -3}) {
    menu->LoadLevel(n);
    EXPECT_EQ(DataCentre::CurrentLevel, 5) << n;
  }
  frames(3);
  EXPECT_EQ(runtime().scenes().activeName(), "MainMenu");
  menu->LoadLevel(1);
  EXPECT_EQ(DataCentre::CurrentLevel, 0);
  EXPECT_FALSE(std::filesystem::exists(data_->path() / "a.bin"));
  frames(3);
  EXPECT_EQ(runtime().scenes().activeName(), "MyGameScene");
}

TEST_F(FrontEnd, AVolumeSliderChangeSavesAtOnce) {
  loadMenu();
  auto* settings = one<SettingsMenuController>();
  settings->object().setActive(true);
  frames(1);
  EXPECT_FLOAT_EQ(settings->musicScrollbar->value, 1.0f);
  EXPECT_FALSE(std::filesystem::exists(data_->path() / "a.bin"));  // showing the screen writes nothing
  settings->musicScrollbar->setValue(0.5f);
  settings->soundScrollbar->setValue(0.25f);
  DataCentre::ResetToDefaults();
  DataCentre::Load();
  EXPECT_FLOAT_EQ(DataCentre::MUSIC, 0.5f);
  EXPECT_FLOAT_EQ(DataCentre::SOUND, 0.25f);
}

TEST_F(FrontEnd, BirdHandlersRecordTheBirdAndSixteenShowAnAdvert) {
  for (auto* table :
       {&DataCentre::UnlockBirdEnvironment1, &DataCentre::UnlockBirdEnvironment2, &DataCentre::UnlockBirdEnvironment3})
    table->fill(true);
  loadMenu();
  BirdSelectionController* screen = one<BirdSelectionController>();
  int adverts = 0;
  for (int env = 1; env <= 3; ++env)
    for (int bird = 1; bird <= 7; ++bird) {
      DataCentre::EnvID = 0;
      DataCentre::BirdID_Env01 = DataCentre::BirdID_Env02 = DataCentre::BirdID_Env03 = 0;
      log_.clear();
      const std::string handler = "Env0" + std::to_string(env) + "_Bird0" + std::to_string(bird);
      const OpInfo* op = screen->type().op(handler, ArgKind::None);
      ASSERT_TRUE(op) << handler;
      op->call(*screen, Value{});
      EXPECT_EQ(DataCentre::EnvID, env) << handler;
      for (int other = 1; other <= 3; ++other)
        EXPECT_EQ(unlocks::currentBird(other), other == env ? bird : 0) << handler;
      const bool advert = log_.count("ad shownnnnnnnnnnn  ") == 1;
      EXPECT_EQ(advert, BirdSelectionController::showsAdvert(env, bird)) << handler;
      adverts += advert;
    }
  EXPECT_EQ(adverts, 16);
  for (auto [env, bird] : {std::pair{2, 4}, {2, 6}, {2, 7}, {3, 2}, {3, 4}})
    EXPECT_FALSE(BirdSelectionController::showsAdvert(env, bird)) << env << ":" << bird;
}

TEST_F(FrontEnd, ALockedBirdIsNeverChosen) {
  loadMenu();
  log_.clear();
  one<BirdSelectionController>()->Env02_Bird05();
  EXPECT_EQ(DataCentre::EnvID, 0);
  EXPECT_EQ(DataCentre::BirdID_Env02, 0);
  EXPECT_FALSE(log_.contains("ad shown"));
}

TEST_F(FrontEnd, BirdSelectionOpensOnTheNewestOpenBirdWithOnlyItPressable) {
  DataCentre::UnlockBirdEnvironment2 = {true, true, true};
  loadMenu();
  DataCentre::EnvID = 2;
  one<BirdSelectionController>()->object().setActive(true);
  frames(2);
  auto* view = runtime().find("AllBirdsEnv02")->getInChildren<ui::CarouselView>();
  EXPECT_EQ(view->centerIndex(), 2);
  EXPECT_TRUE(item("Eagle")->uButton->canInteract());
  EXPECT_EQ(runtime().find("AllBirdsEnv01"), nullptr);  // only the panel of environment 2 is up
  // The displays beside the entries follow the same table.
  auto shown = [&](const std::string& bird, const char* part) {
    return item(bird)->object().transform().child(part)->object().activeInScene();
  };
  EXPECT_TRUE(shown("Eagle", "Tap to Play"));
  EXPECT_FALSE(shown("Eagle", "Locked"));
  EXPECT_FALSE(shown("Pigeon", "Tap to Play"));
  EXPECT_TRUE(shown("Pigeon", "Locked"));
  EXPECT_TRUE(shown("Pigeon", "Info"));
}

TEST_F(FrontEnd, LevelSelectionOpensOnTheNewestOpenLevelAndStartsOnlyOpenLevels) {
  DataCentre::UnlockOwlBird_Environment03 = {true, true, true};
  DataCentre::UnlockEnvironment = {true, true, true};
  loadMenu();
  DataCentre::EnvID = 3;
  DataCentre::BirdID_Env03 = 6;
  auto* levels = one<LevelSelectionController>();
  levels->object().setActive(true);
  frames(2);
  EXPECT_EQ(levels->currentInt, 3);
  EXPECT_EQ(levels->levelEnv03[5]->centerIndex(), 2);
  EXPECT_EQ(levels->levelEnv03[5]->object().transform().parent()->object().name(), "LevelsBird06");
  // Locked level index 3, and numbers outside 0..9: nothing happens, nothing is saved.
  for (int n : {3, 10, -1}) levels->LoadLevel(n);
  frames(3);
  EXPECT_EQ(runtime().scenes().activeName(), "MainMenu");
  EXPECT_FALSE(std::filesystem::exists(data_->path() / "a.bin"));
  levels->LoadLevel(2);
  EXPECT_EQ(DataCentre::CurrentLevel, 2);
  EXPECT_TRUE(std::filesystem::exists(data_->path() / "a.bin"));
  frames(3);
  EXPECT_EQ(runtime().scenes().activeName(), "ForestEnv03");
}

// Pressed as a player presses them: a locked card beside the middle only comes to the middle, and
// there it cannot be pressed; an open card beside it comes to the middle and starts on a second press.
TEST_F(FrontEnd, ALockedLevelCardComesToTheMiddleButNeverStartsItsLevel) {
  loadMenu();
  DataCentre::EnvID = 1;
  DataCentre::BirdID_Env01 = 1;
  one<LevelSelectionController>()->object().setActive(true);
  frames(2);
  auto* view = runtime().find("LevelsBird01")->getInChildren<ui::CarouselView>();
  ASSERT_EQ(view->centerIndex(), 0);
  press("Level 2");
  frames(60);
  EXPECT_EQ(view->centerIndex(), 1);
  EXPECT_FALSE(white(item("Level 2")));
  EXPECT_FALSE(item("Level 2")->uButton->canInteract());
  press("Level 2");
  frames(3);
  EXPECT_EQ(runtime().scenes().activeName(), "MainMenu");
  EXPECT_FALSE(std::filesystem::exists(data_->path() / "a.bin"));  // nothing recorded or saved
  press("Level 1");
  frames(60);
  EXPECT_EQ(view->centerIndex(), 0);
  EXPECT_EQ(runtime().scenes().activeName(), "MainMenu");
  press("Level 1");
  frames(3);
  EXPECT_EQ(runtime().scenes().activeName(), "Testing");
}

TEST_F(FrontEnd, LevelFourOfEnvironmentTwoIsStoredAsFour) {
  DataCentre::UnlockCrowBird_Environment02.fill(true);
  loadMenu();
  DataCentre::EnvID = 2;
  DataCentre::BirdID_Env02 = 1;
  one<LevelSelectionController>()->LoadLevel(4);
  EXPECT_EQ(DataCentre::CurrentLevel, 4);
  frames(3);
  EXPECT_EQ(runtime().scenes().activeName(), "ForestEnv02");
}

TEST_F(FrontEnd, LevelCaptionsSayTapToPlayOrLocked) {
  loadMenu();
  DataCentre::EnvID = 1;
  DataCentre::BirdID_Env01 = 1;
  one<LevelSelectionController>()->object().setActive(true);
  frames(2);
  // Each card's caption is named after it, so a script can print it ("Level 2 Lock").
  auto part = [&](const std::string& level, const std::string& name) -> SceneObject* {
    Transform* t = runtime().find("LevelsBird01")->transform().find("Levels/" + level + "/" + name);
    return t ? &t->object() : nullptr;
  };
  for (const char* level : {"Level 1", "Level 2"}) ASSERT_NE(part(level, std::string(level) + " Lock"), nullptr);
  const ui::Text* open = part("Level 1", "Level 1 Lock")->get<ui::Text>();
  const ui::Text* shut = part("Level 2", "Level 2 Lock")->get<ui::Text>();
  EXPECT_EQ(open->text, "Tap to Play");
  EXPECT_EQ(shut->text, "Locked");
  // A locked card shows its lock picture and a caption in the lock's colour; an open one neither.
  EXPECT_FALSE(part("Level 1", "Lock")->ownActive());
  EXPECT_TRUE(part("Level 2", "Lock")->ownActive());
  EXPECT_NE(open->color, shut->color);
  // Opened while the screen shows it, the card follows on the next frame.
  DataCentre::UnlockCrowBird_Environment01[1] = true;
  frames(1);
  EXPECT_EQ(shut->text, "Tap to Play");
  EXPECT_EQ(shut->color, open->color);
  EXPECT_FALSE(part("Level 2", "Lock")->ownActive());
}

// Each level card gives the hunt's quarry and clock for that level and bird, and a won level (the
// one whose win opened what follows it) shows WON in place of its target.
TEST_F(FrontEnd, LevelCardsGiveTheGoalAndClockAndMarkWonLevels) {
  DataCentre::UnlockCrowBird_Environment01[1] = true;  // level 1 won
  loadMenu();
  DataCentre::EnvID = 1;
  DataCentre::BirdID_Env01 = 1;
  one<LevelSelectionController>()->object().setActive(true);
  frames(2);
  auto part = [&](const std::string& row, const std::string& level, const std::string& name) -> SceneObject* {
    SceneObject* r = runtime().find(row);
    Transform* t = r ? r->transform().find("Levels/" + level + "/" + name) : nullptr;
    return t ? &t->object() : nullptr;
  };
  ASSERT_NE(part("LevelsBird01", "Level 1", "Level 1 Won"), nullptr);
  auto goal = [&](const std::string& row, int level) {
    const std::string card = "Level " + std::to_string(level);
    SceneObject* o = part(row, card, card + " Goal");
    return o && o->get<ui::Text>() ? o->get<ui::Text>()->text : std::string("<none>");
  };
  EXPECT_EQ(goal("LevelsBird01", 1), "4 crows, 1:00");
  EXPECT_EQ(goal("LevelsBird01", 4), "8 crows, 4:00");
  EXPECT_EQ(goal("LevelsBird01", 10), "10 crows, 3:00");
  EXPECT_EQ(LevelRow::levelGoal(6, 8), "7 owls, 2:30");  // the Owl's row, level 9
  EXPECT_TRUE(part("LevelsBird01", "Level 1", "Level 1 Won")->ownActive());
  EXPECT_FALSE(part("LevelsBird01", "Level 1", "Target")->ownActive());
  EXPECT_FALSE(part("LevelsBird01", "Level 2", "Level 2 Won")->ownActive());
  EXPECT_TRUE(part("LevelsBird01", "Level 2", "Target")->ownActive());
  // A win while the screen shows the row marks the card on the next frame.
  DataCentre::UnlockCrowBird_Environment01[2] = true;
  frames(1);
  EXPECT_TRUE(part("LevelsBird01", "Level 2", "Level 2 Won")->ownActive());
  // The tenth level is won once it has opened the next bird; the last bird's, the next environment.
  EXPECT_FALSE(LevelRow::levelWon(1, 1, 9));
  DataCentre::UnlockBirdEnvironment1[1] = true;
  EXPECT_TRUE(LevelRow::levelWon(1, 1, 9));
  EXPECT_FALSE(LevelRow::levelWon(2, 7, 9));
  DataCentre::UnlockEnvironment[2] = true;
  EXPECT_TRUE(LevelRow::levelWon(2, 7, 9));
}

// What a player sees of a carousel screen, laid out on a screen of the given size: no `<` or `>`
// covers any part of a card that shows, and every label on a card (its name, "Tap to Play",
// "Locked", what opens it) lies inside the card, on the small cards at the sides as in the middle.
class CardLayout : public FrontEnd {
 protected:
  static void SetUpTestSuite() {
    font_ = new FontAtlas();
    std::string error;
    ASSERT_TRUE(font_->buildEmbedded(&error)) << error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  static bool overlaps(const Rect& a, const Rect& b) {
    const float w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const float h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f;
  }
  static bool inside(const Rect& in, const Rect& out) {
    return in.x >= out.x - 1.0f && in.y >= out.y - 1.0f && in.right() <= out.right() + 1.0f &&
           in.bottom() <= out.bottom() + 1.0f;
  }
  static bool under(const SceneObject& o, const SceneObject& card) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
      if (&t->object() == &card) return true;
    return false;
  }
  // Checks the screen as laid out now at each size; `where` names it in failures.
  void check(const std::string& where) {
    auto* ui = runtime().system<ui::UIInput>();
    for (const Vec2 size : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(1280, 960)}) {
      ui->setScreenSize(size.x, size.y);
      const std::string at = where + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
      const std::vector<ui::Element> all = ui->layout();
      std::vector<const ui::Element*> cards, arrows;
      for (const ui::Element& e : all) {
        if (e.object->get<CarouselItem>() && e.visible().width > 0.5f) cards.push_back(&e);
        const std::string& n = e.object->name();
        if ((n == "Previous" || n == "Next") && e.object->get<ui::Button>()) arrows.push_back(&e);
      }
      ASSERT_GE(cards.size(), 2u) << at;
      ASSERT_EQ(arrows.size(), 2u) << at;
      for (const ui::Element* c : cards) {
        for (const ui::Element* a : arrows)
          EXPECT_FALSE(overlaps(c->visible(), a->rect))
              << at << ": '" << a->object->name() << "' covers '" << c->object->name() << "'";
        for (const ui::Element& e : all) {
          const auto* label = e.object->get<ui::Text>();
          if (!label || !label->isLive() || label->text.empty() || !under(*e.object, *c->object)) continue;
          EXPECT_TRUE(inside(ui::textExtent(*font_, *label, e.rect, e.scale), c->rect))
              << at << ": \"" << label->text << "\" runs past '" << c->object->name() << "'";
        }
      }
    }
  }
  void showOnly(Component* screen) {
    one<MainMenuController>()->object().setActive(false);
    screen->object().setActive(true);
    frames(2);
  }
  static FontAtlas* font_;
};
FontAtlas* CardLayout::font_ = nullptr;

TEST_F(CardLayout, EnvironmentCardsInTheMiddleAndAtTheEnd) {
  loadMenu();
  check("main menu");
  runtime().find("Environments")->get<ui::CarouselView>()->CenterOn(2);
  runFor(1.0);
  check("main menu on Deep Forest");
}

TEST_F(CardLayout, BirdCardsAtTheStartAndInTheMiddle) {
  loadMenu();
  DataCentre::EnvID = 1;
  showOnly(one<BirdSelectionController>());
  check("bird selection");
  runtime().find("AllBirdsEnv01")->getInChildren<ui::CarouselView>()->CenterOn(3);
  runFor(1.0);
  check("bird selection on Pigeon");
}

TEST_F(CardLayout, LevelCardsAtTheStartInTheMiddleAndAtTheEnd) {
  loadMenu();
  DataCentre::EnvID = 1;
  DataCentre::BirdID_Env01 = 1;
  auto* levels = one<LevelSelectionController>();
  showOnly(levels);
  check("level selection");
  for (int middle : {4, 9}) {
    levels->levelEnv01[0]->CenterOn(middle);
    runFor(1.0);
    check("level selection on Level " + std::to_string(middle + 1));
  }
}

// The main menu's own buttons (not its cards) stay whole on the screen and apart from each other,
// their own labels inside them, and the title clear of them.
TEST_F(CardLayout, MainMenuButtonsStayOnTheScreenApartAndClearOfTheTitle) {
  loadMenu();
  auto* ui = runtime().system<ui::UIInput>();
  for (const Vec2 size : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(1280, 960)}) {
    ui->setScreenSize(size.x, size.y);
    const std::string at = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
    const Rect screen{0.0f, 0.0f, size.x, size.y};
    const std::vector<ui::Element> all = ui->layout();
    std::vector<const ui::Element*> buttons;
    Rect title{};
    for (const ui::Element& e : all) {
      if (e.object->get<ui::Button>() && !e.object->get<CarouselItem>()) buttons.push_back(&e);
      if (e.object->name() == "Face") title = ui::textExtent(*font_, *e.object->get<ui::Text>(), e.rect, e.scale);
    }
    ASSERT_GE(buttons.size(), 9u) << at;
    ASSERT_GT(title.width, 0.0f) << at;
    for (const ui::Element* b : buttons) {
      const std::string name = b->object->name();
      EXPECT_TRUE(inside(b->rect, screen)) << at << ": '" << name << "' runs off the screen";
      EXPECT_FALSE(overlaps(b->rect, title)) << at << ": '" << name << "' lies on the title";
      for (const ui::Element* other : buttons) {
        if (other >= b) continue;
        EXPECT_FALSE(overlaps(b->rect, other->rect)) << at << ": '" << name << "' on '" << other->object->name() << "'";
      }
      for (const ui::Element& e : all) {
        const auto* label = e.object->get<ui::Text>();
        // Its own label (a badge on its corner may stand out on purpose).
        const Transform* parent = e.object->transform().parent();
        const bool own = e.object == b->object || (parent && &parent->object() == b->object);
        if (!label || !label->isLive() || !own) continue;
        EXPECT_TRUE(inside(ui::textExtent(*font_, *label, e.rect, e.scale), b->rect))
            << at << ": \"" << label->text << "\" runs past '" << name << "'";
      }
    }
  }
}

// A locked environment or bird says which win opens it: the Sparrow's last level opens the next
// environment, a bird's last level the next bird of the same environment.
TEST_F(FrontEnd, LockedCardsNameTheWinThatOpensThem) {
  loadMenu();
  auto info = [&](const std::string& card) {
    return item(card)->object().transform().child("Info")->object().get<ui::Text>()->text;
  };
  EXPECT_EQ(info("Environment 2"), "Win Sparrow level 10\nin Pine Clearing");
  EXPECT_EQ(info("Environment 3"), "Win Sparrow level 10\nin Forest Edge");
  DataCentre::EnvID = 2;
  one<MainMenuController>()->object().setActive(false);
  one<BirdSelectionController>()->object().setActive(true);
  frames(2);
  EXPECT_EQ(info("Duck"), "Win Crow level 10");
  EXPECT_EQ(info("Sparrow"), "Win Owl level 10");
}

// Every entry's id fits the table its role reads, and each row of entries covers its table once;
// level rows take their role when first shown, so each is shown as the player would reach it.
TEST_F(FrontEnd, EveryEntryOfTheSceneStandsForAnEntryOfItsTable) {
  loadMenu();
  std::vector<int> envIds, birdIds[3];
  for (CarouselItem* i : all<CarouselItem>()) {
    const int size = i->roleTableSize();
    if (size == 0) continue;  // level entries, checked below
    ASSERT_GE(i->buttonId, 0) << i->object().name();
    ASSERT_LT(i->buttonId, size) << i->object().name();
    // The handler its button calls and the lock display beside it name the same entry.
    const auto& onClick = i->object().get<ui::Button>()->onClick;
    ASSERT_FALSE(onClick.empty()) << i->object().name();
    const std::string n = std::to_string(i->buttonId + 1);
    if (i->isEnvironment) {
      envIds.push_back(i->buttonId);
      EXPECT_EQ(onClick[0].call, "Environment0" + n);
      EXPECT_EQ(i->object().get<EnvironmentLocking>()->buttonID, i->buttonId);
    }
    for (int env = 0; env < 3; ++env)
      if ((&i->isBirds_Env01)[env]) {
        birdIds[env].push_back(i->buttonId);
        EXPECT_EQ(onClick[0].call, "Env0" + std::to_string(env + 1) + "_Bird0" + n) << i->object().name();
        EXPECT_EQ(i->object().get<BirdLocking>()->buttonID, i->buttonId);
      }
  }
  EXPECT_EQ(envIds, (std::vector<int>{0, 1, 2}));
  for (auto& ids : birdIds) EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  auto* levels = one<LevelSelectionController>();
  for (int env = 1; env <= 3; ++env)
    for (int bird = 1; bird <= 7; ++bird) {
      DataCentre::EnvID = env;
      (env == 1 ? DataCentre::BirdID_Env01 : env == 2 ? DataCentre::BirdID_Env02 : DataCentre::BirdID_Env03) = bird;
      levels->object().setActive(true);
      frames(1);
      const auto& rows = env == 1 ? levels->levelEnv01 : env == 2 ? levels->levelEnv02 : levels->levelEnv03;
      ASSERT_EQ(rows.size(), 7u);
      std::vector<int> ids;
      for (ui::CarouselEntry* e : rows[static_cast<std::size_t>(bird - 1)]->entries()) {
        auto* i = dynamic_cast<CarouselItem*>(e);
        ASSERT_TRUE(i);
        EXPECT_TRUE(i->levelFlag(env, bird));
        EXPECT_EQ(i->roleTableSize(), 10);
        ids.push_back(i->buttonId);
      }
      EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << env << ":" << bird;
      levels->object().setActive(false);
      frames(1);
    }
}

TEST_F(FrontEnd, CarouselEntriesLiveAndDieWithTheirScene) {
  loadMenu();
  EXPECT_FALSE(all<CarouselItem>().empty());
  runtime().scenes().loadNow("Splash");
  frames(2);
  EXPECT_TRUE(all<CarouselItem>().empty());
  EXPECT_TRUE(all<MainMenuController>().empty());
  runtime().scenes().loadNow("MainMenu");
  frames(2);
  EXPECT_EQ(all<MainMenuController>().size(), 1u);  // no copy piles up at a return
  EXPECT_EQ(all<MenuManager>().size(), 1u);
}

// A hunt's end screen switches to a selection screen and loads the menu scene under it: the scene
// opens on that screen, with the environment and bird still chosen and the way back in place.
TEST_F(FrontEnd, TheMenuSceneOpensOnTheSelectionScreenLastSwitchedTo) {
  loadMenu();
  ASSERT_TRUE(press("Environment 1"));
  runFor(0.5);
  ASSERT_TRUE(press("Crow"));
  runFor(0.5);
  ASSERT_TRUE(one<LevelSelectionController>()->isLive());
  MenuManager::Instance()->LoadScene(std::string("MainMenu"));
  runFor(0.5);
  ASSERT_EQ(all<LevelSelectionController>().size(), 1u);
  EXPECT_TRUE(one<LevelSelectionController>()->isLive());
  EXPECT_FALSE(one<MainMenuController>()->isLive());
  EXPECT_TRUE(runtime().find("LevelsBird01"));
  EXPECT_TRUE(press("Back"));
  runFor(0.5);
  EXPECT_TRUE(one<BirdSelectionController>()->isLive());
  EXPECT_TRUE(press("Back"));
  runFor(0.5);
  EXPECT_TRUE(one<MainMenuController>()->isLive());
  // Home from a hunt switches to no screen of this scene: the main menu opens as usual.
  MenuManager::Instance()->LoadScene(std::string("MainMenu"));
  runFor(0.5);
  EXPECT_TRUE(one<MainMenuController>()->isLive());
  EXPECT_FALSE(one<BirdSelectionController>()->isLive());
}

// The bottom bar opens the real shop, daily reward and free cash screens; each goes back to the
// main menu, the free cash screen opens over whichever screen it came from, and there is one of it.
TEST_F(FrontEnd, TheMainMenusBottomBarOpensTheShopTheDailyRewardAndFreeCash) {
  loadMenu();
  auto shown = [&](const char* name) { return runtime().find(name) != nullptr; };
  struct Way {
    const char* button;
    const char* back;
    bool over;  // opens over the main menu
  };
  const Way ways[] = {{"Shop", "ShopBack", false},
                      {"Daily Reward", "DailyRewardBack", false},
                      {"FreeCashButton", "FreeCashBack", true}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.button);
    ASSERT_TRUE(press(w.button));
    runFor(0.3);
    EXPECT_TRUE(shown(w.back));  // each screen's own back button
    EXPECT_EQ(shown("Main Menu"), w.over);
    ASSERT_TRUE(press(w.back));
    runFor(0.3);
    EXPECT_FALSE(shown(w.back));
    EXPECT_TRUE(shown("Main Menu"));
  }
  // From the shop: its free coins window is the same screen, over the shop, and back to it.
  EXPECT_EQ(all<FreeCashScript>().size(), 2u);  // the screen and the manager's class stand-in
  ASSERT_TRUE(press("Shop"));
  runFor(0.3);
  ASSERT_TRUE(press("ShopFreeCash"));
  runFor(0.3);
  EXPECT_TRUE(shown("FreeCash"));
  EXPECT_TRUE(shown("ShopBack"));
  ASSERT_TRUE(press("FreeCashBack"));
  runFor(0.3);
  EXPECT_FALSE(shown("FreeCash"));
  EXPECT_TRUE(shown("ShopBack"));
  EXPECT_FALSE(log_.contains("UI: "));
}

TEST_F(FrontEnd, AScriptOfScreenPressesGoesFromTheLogoToTheFirstHunt) {
  auto* script = runtime().system<ScriptedInput>();
  script->load(skytest::projectScenesDir() + "/scripts/menu_to_hunt.txt");
  std::vector<std::string> scenes;
  runtime().scenes().onActivated = [&](const std::string& name, int) { scenes.push_back(name); };
  runtime().scenes().loadNow("Logo");
  runFor(6.0);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Logo", "Splash", "MainMenu", "Testing"}));
  EXPECT_EQ(runtime().scenes().activeIndex(), 2);
  EXPECT_EQ(DataCentre::EnvID, 1);
  EXPECT_EQ(DataCentre::BirdID_Env01, 1);
  EXPECT_EQ(DataCentre::CurrentLevel, 0);
  EXPECT_TRUE(script->finished());
  EXPECT_FALSE(log_.contains("UI: "));  // every press found its button
  EXPECT_EQ(log_.count("Switch"), 2);
}

}  // namespace
}  // namespace sky
