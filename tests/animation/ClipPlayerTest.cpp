// Clip playing on game time: once and loop clips, speed, time scale 0, cross-fades, the motion a
// clip gives its object, hiding, unknown names and the clip lists of scene files.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Scenes.h"

namespace sky {
namespace {

// Tests how a ClipPlayer advances, blends and ends its clips, first on a player filled in code and
// then on clip lists read from a scene file. At 60 frames a second the clip lengths and fade times
// turn into frame counts, and the tests compare those counts, the clip times and the blend weights
// with values worked out by hand. Motion tests read the object's transform instead, because a clip
// adds its pose to whatever position the object already has. The scene tests go through a helper
// that turns a load failure into its message, with an empty string meaning success.
AnimClip makeClip(const std::string& name, float length, bool loop = false, AnimMotion motion = AnimMotion::None) {
  AnimClip c;
  c.name = name;
  c.length = length;
  c.loop = loop;
  c.motion = motion;
  return c;
}

class ClipPlayerTest : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    gun = runtime().create("Gun");
    player = gun->add<ClipPlayer>();
    player->clips = {makeClip("fire", 0.5f), makeClip("reload", 2.0f), makeClip("walk", 1.0f, true),
                     makeClip("run", 0.6f, true)};
  }
  // Frames run while `clip` plays (at most `limit`).
  int framesWhilePlaying(const std::string& clip, int limit = 1000) {
    int n = 0;
    // Returns 0 if the clip is not playing at the start, and `limit` if it never ends, as a
    // looping clip would.
    while (player->isPlaying(clip) && n < limit) {
      frames(1);
      ++n;
    }
    return n;
  }
  SceneObject* gun = nullptr;
  ClipPlayer* player = nullptr;
};

TEST_F(ClipPlayerTest, OnceClipLastsItsLengthOverItsSpeed) {
  struct Case {
    float speed;
    // A clip stops on the first frame that reaches its end, so the count rounds up: 0.5 s at speed
    // 1.1 lasts 0.4545 s, or 27.3 frames, giving 28.
    int frames;  // at 60 frames a second
  } cases[] = {{1.0f, 30}, {2.0f, 15}, {1.1f, 28}, {0.5f, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    player->setSpeed("fire", c.speed);
    ASSERT_TRUE(player->play("fire"));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(framesWhilePlaying("fire"), c.frames);
    EXPECT_FALSE(player->isPlaying());
    // The length is the clip's own, whatever the speed.
    EXPECT_FLOAT_EQ(player->clipLength("fire"), 0.5f);
    EXPECT_FLOAT_EQ(player->speed("fire"), c.speed);
  }
}

TEST_F(ClipPlayerTest, TimeScaleZeroHoldsClipsAndFades) {
  player->play("walk");
  player->play("fire");
  frames(6);
  // After six of the fade's 30 frames reload is at weight 0.2 and fire at 0.2 s of its 0.5 s, so
  // both a fade and a once clip are under way when time stops.
  player->crossFade("reload", 0.5f);
  frames(6);
  const float t = player->time("reload");
  const float w = player->weight("reload");
  runtime().setTimeScale(0);
  // These frames would be 5 s of normal play, longer than the fade and either clip, so time
  // leaking through would show.
  frames(300);
  EXPECT_TRUE(player->isPlaying("reload"));
  EXPECT_TRUE(player->isPlaying("fire"));
  EXPECT_FLOAT_EQ(player->time("reload"), t);
  EXPECT_FLOAT_EQ(player->weight("reload"), w);
  runtime().setTimeScale(1);
  frames(1);
  EXPECT_GT(player->time("reload"), t);
}

TEST_F(ClipPlayerTest, UnscaledPlayerRunsWhileTheGameStands) {
  player->unscaledTime = true;
  runtime().setTimeScale(0);
  player->play("fire");
  EXPECT_EQ(framesWhilePlaying("fire"), 30);
}

TEST_F(ClipPlayerTest, LoopWrapsAndNeverEnds) {
  player->play("walk");
  frames(90);  // 1.5 s of a 1 s loop
  EXPECT_TRUE(player->isPlaying("walk"));
  EXPECT_NEAR(player->time("walk"), 0.5f, 1e-4);
  // Changing the speed leaves the current time alone: 30 frames at half speed add 0.25 s to the
  // 0.5 s already reached.
  player->setSpeed("walk", 0.5f);
  frames(30);
  EXPECT_NEAR(player->time("walk"), 0.75f, 1e-4);
  EXPECT_TRUE(player->isPlaying("walk"));
}

TEST_F(ClipPlayerTest, PlayStopsOthersAndKeepsThePlayingClipsTime) {
  player->play("walk");
  frames(30);
  player->play("walk");
  EXPECT_NEAR(player->time("walk"), 0.5f, 1e-4) << "playing a playing clip does not rewind it";
  // Unlike crossFade, play gives the new clip full weight and stops the others without waiting for
  // a frame.
  player->play("reload");
  EXPECT_FALSE(player->isPlaying("walk"));
  EXPECT_TRUE(player->isPlaying("reload"));
  EXPECT_FLOAT_EQ(player->weight("reload"), 1.0f);
  EXPECT_FLOAT_EQ(player->time("reload"), 0.0f);
  player->stop("reload");
  EXPECT_FALSE(player->isPlaying());
  player->play("walk");
  player->stop();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, CrossFadeMovesWeightsOverTheFadeTime) {
  player->play("walk");
  player->crossFade("run", 0.3f);
  EXPECT_TRUE(player->isPlaying("walk"));
  // Starting a fade moves no weight by itself; the shift begins with the next frame.
  EXPECT_FLOAT_EQ(player->weight("run"), 0.0f);
  frames(9);  // 0.15 s: half way
  EXPECT_NEAR(player->weight("run"), 0.5f, 1e-4);
  EXPECT_NEAR(player->weight("walk"), 0.5f, 1e-4);
  EXPECT_NEAR(player->time("run"), 0.15f, 1e-4) << "a clip faded in starts from its beginning";
  frames(9);
  EXPECT_NEAR(player->weight("run"), 1.0f, 1e-4);
  EXPECT_FALSE(player->isPlaying("walk")) << "a clip faded out stops";
  EXPECT_TRUE(player->isPlaying("run"));
}

TEST_F(ClipPlayerTest, CrossFadeAskedEveryFrameStillCompletes) {
  // Quarry ask for their walk every frame; the fade must neither restart nor stall.
  player->play("run");
  int n = 0;
  while (player->isPlaying("run") && n < 100) {
    // Asking again for the clip already being faded in must leave the running fade alone. If it
    // restarted, run would keep its weight and the loop would reach its limit of 100 instead of
    // ending after 30 frames.
    player->crossFade("walk", 0.5f);
    frames(1);
    ++n;
  }
  EXPECT_EQ(n, 30);
  EXPECT_NEAR(player->weight("walk"), 1.0f, 1e-4);
  EXPECT_NEAR(player->time("walk"), 0.5f, 1e-4);
}

TEST_F(ClipPlayerTest, CrossFadeBackToAFadingClipKeepsItsTime) {
  player->play("walk");
  frames(12);  // walk at 0.2 s
  player->crossFade("run", 0.4f);
  frames(12);  // walk weight 0.5, at 0.4 s
  player->crossFade("walk", 0.4f);
  EXPECT_NEAR(player->time("walk"), 0.4f, 1e-4);
  // The fade time is for the whole way from 0 to 1. Walk is already at 0.5, so it needs only half
  // of the 0.4 s, or 12 frames, to return to full weight, and run drops to zero and stops in the
  // same time.
  frames(12);
  EXPECT_NEAR(player->weight("walk"), 1.0f, 1e-4);
  EXPECT_FALSE(player->isPlaying("run"));
  // Zero seconds is a plain play.
  player->crossFade("fire", 0.0f);
  EXPECT_FALSE(player->isPlaying("walk"));
  EXPECT_FLOAT_EQ(player->weight("fire"), 1.0f);
}

TEST_F(ClipPlayerTest, OnceClipEndingDuringAFadeStops) {
  player->play("walk");
  player->crossFade("fire", 1.0f);
  EXPECT_EQ(framesWhilePlaying("fire"), 30);
  EXPECT_TRUE(player->isPlaying("walk")) << "the fade never finished, so walk still plays";
  // Fire ends after 0.5 s of a 1 s fade. Walk keeps the weight it had at that point and is not
  // raised back to 1 when fire stops.
  EXPECT_NEAR(player->weight("walk"), 0.5f, 1e-4);
}

TEST_F(ClipPlayerTest, UnknownClipsWarnOncePerName) {
  EXPECT_FALSE(player->play("nothing"));
  EXPECT_FALSE(player->crossFade("nothing"));
  EXPECT_FLOAT_EQ(player->clipLength("nothing"), 0.0f);
  EXPECT_FALSE(player->isPlaying("nothing"));
  EXPECT_FALSE(player->play("other"));
  // Four different calls asked for this name, and they share one warning.
  EXPECT_EQ(log_.count("ClipPlayer on 'Gun': no clip named 'nothing'"), 1);
  EXPECT_EQ(log_.count("ClipPlayer on 'Gun': no clip named 'other'"), 1);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, KeyframesMoveTheObjectOnTopOfOtherMotion) {
  AnimClip lift = makeClip("lift", 1.0f);
  lift.keys = {{0.0f, {}}, {1.0f, {Vec3(0, 1, 0), Vec3(0, 90, 0)}}};
  player->clips.push_back(lift);
  // The clip's pose is an offset from this starting place, so x must still be 2 at the end
  // although the keys never mention it.
  gun->transform().setLocalPosition(Vec3(2, 0, 0));
  player->play("lift");
  frames(30);
  EXPECT_NEAR(gun->transform().localPosition().y, 0.5f, 1e-3);
  EXPECT_NEAR(gun->transform().localEulerAngles().y, 45.0f, 0.1f);
  // Another behaviour moves the object meanwhile: both motions add up.
  gun->transform().setLocalPosition(gun->transform().localPosition() + Vec3(0, 0, 3));
  // Together with the first 30 frames this is about 1.17 s, past the end of the 1 s clip.
  frames(40);
  EXPECT_FALSE(player->isPlaying());
  const Vec3 p = gun->transform().localPosition();
  EXPECT_NEAR(p.x, 2.0f, 1e-4);
  EXPECT_NEAR(p.y, 1.0f, 1e-4) << "a finished clip leaves the object in its last pose";
  EXPECT_NEAR(p.z, 3.0f, 1e-4);
  EXPECT_NEAR(gun->transform().localEulerAngles().y, 90.0f, 0.05f);
}

TEST_F(ClipPlayerTest, NamedMotionsReturnToRestOrHoldAsTheyShould) {
  player->clips.push_back(makeClip("kick", 0.2f, false, AnimMotion::Recoil));
  player->clips.push_back(makeClip("hide", 0.5f, false, AnimMotion::Lower));
  player->clips.push_back(makeClip("ready", 0.5f, false, AnimMotion::Raise));
  player->play("kick");
  frames(3);
  EXPECT_LT(gun->transform().localPosition().z, -0.01f) << "the kick pushes the gun back";
  // The 0.2 s kick is over after 12 frames. Its motion ends at no offset, so the gun must be back
  // exactly where it started.
  frames(20);
  EXPECT_NEAR(glm::length(gun->transform().localPosition()), 0.0f, 1e-5);
  player->play("hide");
  frames(40);
  EXPECT_NEAR(gun->transform().localPosition().y, -0.25f, 1e-4) << "put away, the gun stays down";
  // Raise begins from the lowered pose. If it began at rest, the gun would jump up for a frame and
  // then have nowhere to rise from.
  player->play("ready");
  frames(1);
  EXPECT_NEAR(gun->transform().localPosition().y, -0.25f, 0.01f) << "readied from where it was";
  frames(40);
  EXPECT_NEAR(gun->transform().localPosition().y, 0.0f, 1e-4);
}

TEST_F(ClipPlayerTest, CrossFadeFromRestBlendsTheMotionIn) {
  AnimClip up = makeClip("up", 1.0f, true);
  // A single key holds the same pose at any time in the clip, so the height shows the blend weight
  // alone: 15 of the fade's 30 frames give 0.5.
  up.keys = {{0.0f, {Vec3(0, 1, 0), Vec3(0)}}};
  player->clips.push_back(up);
  player->crossFade("up", 0.5f);
  frames(15);
  EXPECT_NEAR(gun->transform().localPosition().y, 0.5f, 1e-3);
  frames(15);
  EXPECT_NEAR(gun->transform().localPosition().y, 1.0f, 1e-4);
}

TEST_F(ClipPlayerTest, HidingStopsAndShowingPlaysTheDefaultClip) {
  player->clip = "walk";
  player->play("fire");
  gun->setActive(false);
  EXPECT_FALSE(player->isPlaying());
  frames(2);
  gun->setActive(true);
  // The default clip starts as part of becoming active, before another frame runs, and the clip
  // that was playing when the object was hidden is not resumed.
  EXPECT_TRUE(player->isPlaying("walk"));
  EXPECT_FALSE(player->isPlaying("fire"));
  // Disabling the component stops walk just as hiding did. With automatic play off, enabling it
  // again starts nothing.
  player->playAutomatically = false;
  player->setEnabled(false);
  player->setEnabled(true);
  EXPECT_FALSE(player->isPlaying());
}

// Clip lists as scene files give them.
class ClipSceneTest : public skytest::RuntimeTest {
 protected:
  // `clips` is a complete JSON array. The scene names idle as the default clip whatever the list
  // holds.
  std::string loadError(const std::string& clips) {
    dir_.write("build.json", R"({"scenes": ["Anim"]})");
    dir_.write("Anim.json",
               R"({"objects": [{"name": "Gun", "components": [{"type": "ClipPlayer", "clip": "idle", "clips": )" +
                   clips + "}]}]}");
    startRuntime(dir_.str());
    // Only the scene load is guarded; an error from starting the runtime would go through to the
    // test.
    try {
      runtime().scenes().loadNow("Anim");
    } catch (const SceneError& e) {
      return e.what();
    }
    return "";
  }
  skytest::TempDir dir_;
};

TEST_F(ClipSceneTest, ReadsClipsAndPlaysTheDefault) {
  ASSERT_EQ(loadError(R"([{"name": "idle", "length": 2, "loop": true, "motion": "sway", "amount": 0.5},
    {"name": "fire", "length": 0.25, "speed": 1.5, "motion": "recoil"},
    {"name": "lift", "length": 1, "keys": [{"time": 0}, {"time": 1, "position": [0, 1, 0], "rotation": [0, 0, 10]}]}])"),
            "");
  ClipPlayer* p = runtime().find("Gun")->get<ClipPlayer>();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->clips.size(), 3u);
  // No frame has run since the load, so automatic play must have started idle while the scene was
  // being loaded.
  EXPECT_TRUE(p->isPlaying("idle"));
  EXPECT_TRUE(p->clips[0].loop);
  EXPECT_EQ(p->clips[0].motion, AnimMotion::Sway);
  EXPECT_FLOAT_EQ(p->clips[0].amount, 0.5f);
  EXPECT_FLOAT_EQ(p->speed("fire"), 1.5f);
  EXPECT_FLOAT_EQ(p->clipLength("fire"), 0.25f);
  ASSERT_EQ(p->clips[2].keys.size(), 2u);
  EXPECT_FLOAT_EQ(p->clips[2].keys[1].pose.rotation.z, 10.0f);
}

// The misspelt 'lenght' is deliberate: an unknown key must be refused, since ignoring it would
// leave the clip with a length its writer did not choose.
TEST_F(ClipSceneTest, BadClipsAreLoadErrors) {
  struct Case {
    const char* clips;
    const char* says;
  } cases[] = {
      {R"([{"length": 1}])", "a clip needs a 'name'"},
      {R"([{"name": "a", "length": 0}])", "clip 'a': 'length' must be more than 0 seconds"},
      {R"([{"name": "a", "motion": "wobble"}])", "unknown motion 'wobble'"},
      {R"([{"name": "a"}, {"name": "a"}])", "two clips named 'a'"},
      {R"([{"name": "a", "lenght": 1}])", "unknown key 'lenght' in a clip"},
      {R"([{"name": "a", "keys": [{"time": 1}, {"time": 0.5}]}])", "keys must be in time order"},
      {R"([{"name": "a", "motion": "bob", "keys": [{"time": 0}]}])", "either 'motion' or 'keys'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clips);
    // An accepted list gives an empty string here, which contains neither expected text, so both
    // checks fail.
    const std::string err = loadError(c.clips);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_NE(err.find("clips"), std::string::npos) << "names the field: " << err;
  }
}

}  // namespace
}  // namespace sky
