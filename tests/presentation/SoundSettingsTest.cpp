// The audio settings reaching the sources: music every frame, effects once per source start, the
// hunted species' loop, the classic music switch, the guns' own sources, and every sound of a hunt
// (quarry, beasts, what is spawned during play) starting at the volume its setting gives it.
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
  // Every sound a source starts from now on, with the volume it is heard at when it starts (0 while
  // muted). Whoever listened before (the captions) still hears of it.
  struct Start {
    std::string object, clip;
    float volume;
    bool quarry;
  };
  std::vector<Start> starts;
  void recordStarts() {
    auto before = AudioSource::onStarted;
    AudioSource::onStarted = [this, before](const AudioSource& s, const std::string& clip) {
      bool quarry = false;
      for (const Transform* t = &s.transform(); t; t = t->parent()) quarry = quarry || t->object().tag() == "Animal";
      starts.push_back({s.object().name(), clip, s.mute ? 0.0f : s.volume, quarry});
      if (before) before(s, clip);
    };
  }
  void TearDown() override {
    AudioSource::onStarted = nullptr;
    RuntimeTest::TearDown();
  }
};

// Music sources play the loops of the sound library; every other source is an effect.
bool isMusic(const std::string& clip) { return clip.rfind("music_", 0) == 0; }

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

struct StartCase {
  const char* objects;
  float music, sound;
  int classicMusic;  // the classic "Music" key
  int starts;        // sounds started in the scene's first frames
};

// Sources that start when their scene loads are first heard with their settings applied.
TEST_F(SoundSettings, SourcesThatStartOnTheirOwnStartAtTheirSetting) {
  const StartCase cases[] = {
      {R"({"template": "HuntAmbience"})", 1, 0, 0, 2},  // wind and distant birds, effects at 0
      {R"({"template": "MenuMusic"})", 0, 1, 0, 1},
      {R"({"template": "HuntMusic"})", 0, 1, 0, 1},
      {R"({"template": "ClassicMusic"})", 1, 1, 1, 0},  // music switched off: never starts
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.objects);
    AudioSource::onStarted = nullptr;
    startRuntime();
    DataCentre::MUSIC = c.music;
    DataCentre::SOUND = c.sound;
    EngineStore::shared().setInt("Music", c.classicMusic);
    starts.clear();
    recordStarts();
    load(c.objects);
    frames(30);
    EXPECT_EQ(starts.size(), static_cast<std::size_t>(c.starts));
    for (const Start& s : starts) EXPECT_FLOAT_EQ(s.volume, 0.0f) << s.object << " " << s.clip;
  }
}

struct HuntCase {
  const char* name;
  int env, bird;      // a bird hunt; 0 for a classic scene
  const char* scene;  // the classic scene
  int animal;         // the classic animal ("index"): 2 bears, 3 wolves
};

// Quarry calls and cries, and whatever the shots spawn, are effects like the wind: they take the
// effects volume (here 0.25), and music takes the music setting (0.5; the classic switch off: 0).
TEST_F(SoundSettings, EverySoundOfAHuntStartsAtItsSettingQuarryIncluded) {
  const HuntCase cases[] = {
      {"crows", 1, 1, nullptr, 0},
      {"ducks", 2, 2, nullptr, 0},
      {"classic hunt, bears", 0, 0, "ClassicHunt", 2},
      {"night forest, wolves", 0, 0, "Forest", 3},
  };
  for (const HuntCase& c : cases) {
    SCOPED_TRACE(c.name);
    AudioSource::onStarted = nullptr;
    startRuntime();
    const std::string scene = c.scene ? c.scene : prepareHunt({c.env, c.bird, 0});
    DataCentre::MUSIC = 0.5f;
    DataCentre::SOUND = 0.25f;
    DataCentre::Save();  // the hunts read the stored settings
    EngineStore::shared().setInt("Music", c.scene ? 1 : 0);
    EngineStore::shared().setInt("Sound", 0);
    EngineStore::shared().setInt("index", c.animal);
    runtime().scenes().loadNow(scene);
    starts.clear();
    recordStarts();
    runFor(13.0);  // every bird calls within 12 s
    // Every effect source in the scene reads the effects volume; `quarry` counts the quarry's.
    const auto sweep = [this](int& quarry) {
      int effects = 0;
      for (AudioSource* s : runtime().findAll<AudioSource>()) {
        if (!s->isLive() || isMusic(s->clip)) continue;
        EXPECT_FLOAT_EQ(s->volume, 0.25f) << s->object().name();
        ++effects;
        quarry += s->object().tag() == "Animal";
      }
      EXPECT_GT(effects, 0);
    };
    int quarrySources = 0;
    sweep(quarrySources);
    EXPECT_GT(quarrySources, 0);
    std::vector<SceneObject*> animals;
    runtime().findAllWithTag("Animal", animals);
    ASSERT_FALSE(animals.empty());
    for (SceneObject* a : animals) a->send("Damage", 1000.0f, Receiver::NotRequired);
    runFor(1.0);  // carcasses, feathers, cries

    const float music = c.scene ? 0.0f : 0.5f;
    int quarry = 0;
    for (const Start& s : starts) {
      EXPECT_FLOAT_EQ(s.volume, isMusic(s.clip) ? music : 0.25f) << s.object << " " << s.clip;
      quarry += s.quarry;
    }
    EXPECT_GT(quarry, 0);  // the quarry was heard
    sweep(quarrySources);  // and what the kills spawned
  }
}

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
