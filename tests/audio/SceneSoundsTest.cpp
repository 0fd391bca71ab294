// A scene's sounds are made while it loads: the clips its sources play and the effects its objects
// and templates name, but not a long loop that a field only lists as a choice.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "hunt/HuntStart.h"
#include "platform/audio/SceneSounds.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Scenes.h"
#include "platform/input/ScriptedInput.h"

using namespace sky;

namespace {

class SceneSounds_ : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    SoundLibrary::instance().dropUnused();
  }
};

TEST_F(SceneSounds_, LoadMakesWhatTheSceneMayPlayAndNoListedLoop) {
  const auto doc = Scenes::parseText(R"({
    "objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "music_owl", "loop": true}]},
      {"name": "Asleep", "active": false, "components": [{"type": "AudioSource", "clip": "call_crow"}]}
    ],
    "templates": {
      "Shot": {"name": "Shot", "components": [{"type": "AudioSource", "clip": "shot_smg"}]},
      "Tune": {"name": "Tune", "components": [{"type": "AudioSource", "clip": "music_eagle"}]}
    }})",
                                     "Sounds");
  runtime().scenes().instantiate(doc);
  SoundLibrary& library = SoundLibrary::instance();
  for (const char* name : {"music_owl", "call_crow", "shot_smg", "music_eagle"}) EXPECT_FALSE(library.isMade(name));
  EXPECT_EQ(makeSceneSounds(runtime(), *doc), 3);
  EXPECT_TRUE(library.isMade("music_owl"));  // a source's clip, loop or not
  EXPECT_TRUE(library.isMade("call_crow"));  // sources of inactive objects too
  EXPECT_TRUE(library.isMade("shot_smg"));   // an effect a template names
  EXPECT_FALSE(library.isMade("music_eagle"));
  EXPECT_EQ(makeSceneSounds(runtime(), *doc), 0);
}

// The win script's hunt: steps, shots, hits, cries, the level-complete screen, all from sounds the
// load made.
TEST_F(SceneSounds_, AHuntPlaysNoSoundItsLoadDidNotMake) {
  prepareHunt({1, 1, 0});
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/hunt_win.txt");
  runtime().scenes().loadNow("StillQuarry");
  SoundLibrary& library = SoundLibrary::instance();
  std::vector<std::string> made;
  for (const std::string& name : library.names())
    if (library.isMade(name)) made.push_back(name);
  EXPECT_FALSE(made.empty());
  runFor(30);
  EXPECT_EQ(runtime().countWithTag("Animal"), 0);
  for (const std::string& name : library.names())
    EXPECT_TRUE(!library.isMade(name) || std::find(made.begin(), made.end(), name) != made.end())
        << name << " was synthesised during play";
}

}  // namespace
