// The audio settings reaching the sources: music every frame, effects once per source start, the
// hunted species' loop, the classic music switch, and the guns' own sources.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "hunt/HuntStart.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/SceneObject.h"
#include "platform/store/EngineStore.h"
#include "player/GunBase.h"
#include "presentation/SoundSettings.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

class SoundSettings : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  // A scene of the music template's objects (and any extra objects), as a menu or hunt places them.
  void load(const std::string& objects) {
    const std::string text = R"({"include": ["templates/Music.json"], "objects": [)" + objects + "]}";
    runtime().scenes().instantiate(
        Scenes::parseText(text, "MusicTest", skytest::projectScenesDir() + "/MusicTest.json"));
  }
  AudioSource* source(const std::string& name) {
    SceneObject* o = runtime().find(name);
    return o ? o->get<AudioSource>() : nullptr;
  }
};

TEST_F(SoundSettings, MenuMusicFollowsTheMusicVolumeOnTheNextFrame) {
  load(R"({"template": "MenuMusic"})");
  frames(1);
  AudioSource* music = source("Menu Music");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume, 1.0f);
  for (float v : {0.5f, 0.0f, 0.8f}) {
    DataCentre::MUSIC = v;
    frames(1);
    EXPECT_FLOAT_EQ(music->volume, v);
  }
}

TEST_F(SoundSettings, MenuMusicNeverStartsAStoppedSource) {
  load(R"({"template": "MenuMusic"})");
  frames(1);
  AudioSource* music = source("Menu Music");
  music->Stop();
  frames(30);
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundSettings, EffectsTakeTheSoundVolumeOnceWhenTheyStart) {
  DataCentre::SOUND = 0.3f;
  load(R"({"template": "HuntAmbience"})");
  frames(2);
  AudioSource* wind = source("Wind");
  ASSERT_NE(wind, nullptr);
  EXPECT_FLOAT_EQ(wind->volume, 0.3f);
  EXPECT_TRUE(wind->isPlaying());
  DataCentre::SOUND = 0.9f;
  frames(5);
  EXPECT_FLOAT_EQ(wind->volume, 0.3f);  // until the scene is loaded again
  load(R"({"name": "Later", "components": [{"type": "AudioSource"}, {"type": "SOUNDScript"}]})");
  frames(1);
  EXPECT_FLOAT_EQ(source("Later")->volume, 0.9f);  // a source starting after the change takes it
}

struct SpeciesCase {
  int env, env1, env2, env3;
  const char* clip;
};

TEST_F(SoundSettings, HuntMusicIsTheLoopOfTheSpeciesHunted) {
  const SpeciesCase cases[] = {
      {1, 3, 1, 0, "music_eagle"},    // the bird of the environment played, not the smallest chosen
      {2, 3, 1, 0, "music_crow"},     //
      {3, 0, 0, 7, "music_sparrow"},  //
      {3, 6, 2, 0, "music_duck"},     // none for this environment: the smallest chosen anywhere
      {0, 5, 4, 0, "music_pigeon"},   //
      {1, 0, 0, 0, "music_hunt"},     // none chosen at all: the scene's clip
      {1, 9, -1, 0, "music_hunt"},    // numbers that name no species count as none
  };
  for (const SpeciesCase& c : cases) {
    DataCentre::EnvID = c.env;
    DataCentre::BirdID_Env01 = c.env1;
    DataCentre::BirdID_Env02 = c.env2;
    DataCentre::BirdID_Env03 = c.env3;
    startRuntime();
    load(R"({"template": "HuntMusic"})");
    frames(1);
    AudioSource* music = source("Hunt Music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip, c.clip) << "env " << c.env << ": " << c.env1 << " " << c.env2 << " " << c.env3;
    EXPECT_TRUE(music->isPlaying());
  }
}

TEST_F(SoundSettings, HuntMusicKeepsPlayingAtTheMusicVolume) {
  DataCentre::MUSIC = 0.4f;
  load(R"({"template": "HuntMusic"})");
  frames(1);
  AudioSource* music = source("Hunt Music");
  EXPECT_FLOAT_EQ(music->volume, 0.4f);
  music->Stop();  // a clip that does not loop ends the same way
  frames(1);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundSettings, ClassicMusicSwitchSilencesAndRestartsFromTheStart) {
  load(R"({"template": "ClassicMusic"})");
  frames(60);
  AudioSource* music = source("Classic Music");
  ASSERT_TRUE(music->isPlaying());
  EngineStore::shared().setInt("Music", 1);
  frames(1);
  EXPECT_FALSE(music->enabled());
  EXPECT_FALSE(music->isPlaying());
  EngineStore::shared().setInt("Music", 0);
  frames(1);
  EXPECT_TRUE(music->enabled());
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(SoundSettings, EveryLoopOfTheTemplateIsABuiltInSound) {
  for (const char* clip : {"music_menu", "music_classic", "music_crow", "music_duck", "music_eagle", "music_pigeon",
                           "music_seagull", "music_owl", "music_sparrow", "ambience_wind", "ambience_birds"}) {
    EXPECT_GT(SoundLibrary::instance().length(clip), 4.0f) << clip;
  }
}

TEST_F(SoundSettings, GunSoundsTakeTheEffectsVolumeWhenAGunComesUp) {
  const std::string scene = prepareHunt({1, 1, 0});
  DataCentre::SOUND = 0.25f;
  DataCentre::Save();  // the hunt reloads the saved game
  runtime().scenes().loadNow(scene);
  runFor(3.0);
  int guns = 0;
  for (GunBase* gun : runtime().findAll<GunBase>()) {
    if (!gun->isLive()) continue;
    gun->doNormal();  // the gun comes up again, as after a weapon change
    ++guns;
    ASSERT_NE(gun->myAudioSource.get(), nullptr);
    EXPECT_FLOAT_EQ(gun->myAudioSource->volume, 0.25f);
  }
  EXPECT_GE(guns, 1);
}

}  // namespace
