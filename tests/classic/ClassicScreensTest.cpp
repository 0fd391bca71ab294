// The classic selection screens and the progress keys behind them.
#include <gtest/gtest.h>

#include <set>

#include "ClassicFixture.h"
#include "classic/ClassicKeys.h"
#include "classic/Menus.h"
#include "classic/Selection.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIInput.h"

using namespace sky;
using namespace classictest;

namespace {

TEST_F(Classic, KeyTableNamesEveryKeyOnceAndAFreshStoreReadsAsTheFirstRun) {
  std::set<std::string_view> names;
  for (const auto& k : classic::kKeys) {
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    EXPECT_EQ(k.missing, 0) << k.name;
  }
  EXPECT_EQ(classic::completionKey(2, false, 5), "Animal2NightL5");
  EXPECT_EQ(classic::completionKey(1, true, 7), "Animal1DayL7");
  EXPECT_EQ(classic::completionKey(3, false, 3), "Animal3NightL3");
  EXPECT_EQ(classic::chosenAnimal(), 0);  // the stag
  EXPECT_FALSE(classic::dayChosen());     // night
  EXPECT_EQ(classic::chosenLevel(), 1);   // nothing chosen plays as level 1
  EXPECT_TRUE(classic::ownsGun(1));
  for (int g = 2; g <= 4; ++g) EXPECT_FALSE(classic::ownsGun(g)) << g;
  EXPECT_EQ(classic::huntingSlot(), 0);
  EXPECT_EQ(classic::readString(classic::kRestart), "");
}

TEST_F(Classic, AnimalStepsWrapAndAreStoredAtOnceWhileTheViewStartsOnTheStag) {
  put("index", 2);
  open("AnimalSelection");
  SelectAnimal* s = first<SelectAnimal>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->index, 0);
  EXPECT_EQ(read("index"), 2);  // kept: Next goes on with the animal chosen before
  s->Left();
  EXPECT_EQ(s->index, 3);
  EXPECT_EQ(read("index"), 3);
  s->Right();
  EXPECT_EQ(read("index"), 0);
  // The view glides to the chosen animal's viewpoint.
  s->Right();
  frames(120);
  EXPECT_NEAR(s->object().transform().position().x, s->fox->transform().position().x, 0.01f);
  s->next();
  frames(3);
  EXPECT_EQ(scene(), "LevelSelection");
}

TEST_F(Classic, LevelLocksLiftPerAnimalAndTimeOfDay) {
  open("LevelSelection");
  LevelSelection* l = first<LevelSelection>();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->nightLocks.size(), 23u);
  // Fresh: the stag by night, every lock up.
  for (const ObjectRef& lock : l->nightLocks) EXPECT_TRUE(shown(lock));
  put("index", 2);
  put("Animal2NightL1", 1);
  put("Animal2DayL3", 1);
  put("Animal1NightL2", 1);  // another animal's progress
  put("Animal2NightL23", 1);
  frames(1);
  EXPECT_FALSE(shown(l->nightLocks[0]));   // over level 2
  EXPECT_TRUE(shown(l->nightLocks[1]));    // the fox's level 2 opens nothing for the bear
  EXPECT_TRUE(shown(l->nightLocks[2]));    // a day completion opens no night level
  EXPECT_FALSE(shown(l->nightLocks[22]));  // over level 24
  first<EnvoirnmentSelection>()->Day();
  frames(1);
  EXPECT_TRUE(shown(l->daylevelsPanel));
  EXPECT_FALSE(shown(l->environmentPanel));
  EXPECT_TRUE(shown(l->dayLocks[0]));
  EXPECT_FALSE(shown(l->dayLocks[2]));  // over day level 4
  // An animal outside the four leaves the locks as they are.
  put("index", 7);
  put("Animal2DayL1", 1);
  frames(1);
  EXPECT_TRUE(shown(l->dayLocks[0]));
  l->Back();
  frames(1);
  EXPECT_TRUE(shown(l->environmentPanel));
}

TEST_F(Classic, LevelButtonsStoreTheirNumberAndOpenTheWeaponScreen) {
  open("LevelSelection");
  LevelSelection* l = first<LevelSelection>();
  l->NightN<17>();
  EXPECT_EQ(read("LevelN"), 17);
  frames(3);
  EXPECT_EQ(scene(), "WeaponSelection");
  EXPECT_FALSE(runtime().device().busyIndicator());  // the next screen stops the spinner
}

TEST_F(Classic, SixNightLevelsOpenOneByOneAndStartTheForestWithItsRestart) {
  put("index", 1);
  put("Animal1NightL1", 1);
  put("Animal1NightL2", 1);
  open("NightLevelSelection");
  NightLevelSelection* n = first<NightLevelSelection>();
  ASSERT_NE(n, nullptr);
  EXPECT_FALSE(shown(n->Upper2));
  EXPECT_FALSE(shown(n->Upper3));
  EXPECT_TRUE(shown(n->Upper4));
  EXPECT_TRUE(shown(n->Upper6));
  n->NightN<3>();
  EXPECT_EQ(read("Level"), 9);
  EXPECT_EQ(classic::readString("Restart"), "Forest");
  frames(3);
  EXPECT_EQ(scene(), "Forest");
}

TEST_F(Classic, MenuSwitchesActThroughTheStoreAndSoundOffSilencesEffectsButNotMusic) {
  open("Menu");
  FunctionScript* f = first<FunctionScript>();
  ASSERT_NE(f, nullptr);
  AudioSource* music = f->mainCamera->get<AudioSource>();
  EXPECT_TRUE(shown(f->sound));
  EXPECT_FALSE(shown(f->soundOff));
  EXPECT_TRUE(shown(f->music));
  EXPECT_FALSE(music->mute);
  // An effect of the scene, such as a button's click.
  SceneObject* click = runtime().create("Click");
  AudioSource* effect = click->add<AudioSource>();
  f->Music();
  f->Sound();
  EXPECT_FALSE(music->mute);  // the icons and the music follow on the next frame
  frames(1);
  EXPECT_EQ(read("Music"), 1);
  EXPECT_TRUE(music->mute);
  EXPECT_FALSE(shown(f->music));
  EXPECT_TRUE(shown(f->musicOff));
  EXPECT_TRUE(shown(f->soundOff));
  EXPECT_TRUE(effect->mute);
  f->SoundOff();
  f->MusicOff();
  frames(1);
  EXPECT_FALSE(effect->mute);
  EXPECT_FALSE(music->mute);
  f->Exit();
  frames(1);
  EXPECT_TRUE(shown(f->ExitMenuPanel));
  EXPECT_FALSE(shown(f->MainMenuPanel));
  f->ExitNo();
  frames(1);
  EXPECT_TRUE(shown(f->MainMenuPanel));
}

TEST_F(Classic, TheClassicMenuLeadsBackToTheBirdMenuAndLinksLoadOnlyGameScenes) {
  open("Menu");
  SceneLink* link = first<SceneLink>();
  ASSERT_NE(link, nullptr);
  link->Open("../a.bin");
  frames(3);
  EXPECT_EQ(scene(), "Menu");
  EXPECT_TRUE(log_.contains("is not a scene of the game"));
  runtime().setTimeScale(0);
  link->OpenBirdLine();
  frames(3);
  EXPECT_EQ(scene(), "MainMenu");
  EXPECT_EQ(runtime().time().timeScale, 1.0f);
}

}  // namespace

namespace {

// Touches the middle of an interface object with the pointer, as a player would.
void touch(Runtime& rt, const std::string& name) {
  ui::UIInput* in = rt.system<ui::UIInput>();
  SceneObject* o = rt.find(name);
  ASSERT_NE(o, nullptr) << name;
  const Vec2 s = in->screenSize();
  const ui::PixelRect r = ui::pixelRect(*o, s.x, s.y);
  const Vec2 mid = r.centre();
  in->pointerDown(1, mid);
  in->pointerUp(1, mid);
}

TEST_F(Classic, ALockedLevelCannotBeTouchedAndAnOpenOneStartsTheWeaponScreen) {
  put("index", 3);
  put("Animal3NightL1", 1);
  open("LevelSelection");
  first<EnvoirnmentSelection>()->Night();
  frames(1);
  touch(runtime(), "NightLevel3");  // under its lock
  frames(3);
  EXPECT_EQ(scene(), "LevelSelection");
  EXPECT_FALSE(store().hasKey("LevelN"));
  touch(runtime(), "NightLevel2");  // its lock lifted
  frames(3);
  EXPECT_EQ(read("LevelN"), 2);
  EXPECT_EQ(scene(), "WeaponSelection");
}

}  // namespace
