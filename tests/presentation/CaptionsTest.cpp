// Captions of sounds heard out of view, with the side they came from.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "hunt/HuntStart.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ViewCamera.h"
#include "presentation/Captions.h"
#include "presentation/PlayerSettings.h"

using namespace sky;

namespace {

TEST(CaptionWords, NameWhatIsHeard) {
  EXPECT_EQ(CaptionsDisplay::wordsFor("call_crow"), "Crow call");
  EXPECT_EQ(CaptionsDisplay::wordsFor("cry_wolf"), "Wolf cry");
  EXPECT_EQ(CaptionsDisplay::wordsFor("shot_rifle"), "Gunshot");
  EXPECT_EQ(CaptionsDisplay::wordsFor("walk_loop"), "");
  EXPECT_EQ(CaptionsDisplay::wordsFor("music_crow"), "");
}

TEST(CaptionWords, ShowTheSideOnlyOutOfView) {
  const Vec3 eye(0), ahead(0, 0, 1);  // looking along +z, +x on the right
  struct Case {
    Vec3 at;
    const char* caption;
  };
  for (const Case& c : {Case{{0, 5, 20}, ""},               // ahead, above: in view
                        Case{{10, 0, 20}, ""},              // 27 degrees off: in view
                        Case{{20, 0, 5}, "Crow call >>"},   // to the right
                        Case{{-20, 0, 0}, "<< Crow call"},  // to the left
                        Case{{1, 0, -20}, "Crow call (behind)"}}) {
    EXPECT_EQ(CaptionsDisplay::captionFor("Crow call", eye, ahead, c.at, 35), c.caption)
        << c.at.x << " " << c.at.y << " " << c.at.z;
  }
}

class Captions : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    runtime().scenes().loadNow(prepareHunt({1, 1, 0}));
    runFor(1.0);
  }
  // A cry played once from behind the camera.
  void cryBehind() {
    const ViewCamera* cam = ViewCamera::main();
    ASSERT_NE(cam, nullptr);
    const Vec3 at = cam->transform().position() - cam->transform().forward() * 20.0f;
    SceneObject* o = runtime().find("Wind");  // any live source will do; placed behind
    ASSERT_NE(o, nullptr);
    o->transform().setPosition(at);
    o->get<AudioSource>()->playOnce("cry_wolf");
  }
  ui::Text* text() { return runtime().findFirst<CaptionsDisplay>()->label.get(); }
};

TEST_F(Captions, AnOutOfViewCryIsCaptionedWhileCaptionsAreOn) {
  cryBehind();
  EXPECT_FALSE(text()->object().activeInScene());  // off by default
  PlayerSettings::set("Captions", 1);
  cryBehind();
  EXPECT_TRUE(text()->object().activeInScene());
  EXPECT_EQ(text()->text, "Wolf cry (behind)");
  runFor(3.0);
  // Gone after a moment (the hunt's own birds may have called meanwhile, with captions of theirs).
  EXPECT_FALSE(text()->object().activeInScene() && text()->text == "Wolf cry (behind)");
}

}  // namespace
