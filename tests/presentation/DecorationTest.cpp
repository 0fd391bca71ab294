// Scene decoration: the flickering light, release-dated icons, the hunt canvas's camera, the
// panel opener and the turning menu camera.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/render/PointLight.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "presentation/Decoration.h"

using namespace sky;

namespace {

// Fixture for the decoration components. Each test starts a runtime, adds a few objects from a
// JSON fragment through load() or brings in a whole scene, steps frames and reads the components
// back. Tests on release dates pin the clock with Clock::setFixed before the objects are made.
// Whether something is shown is mostly read through find(), which returns null for an inactive
// object.
class Decoration : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  // The fixed clock outlives the runtime, so it is cleared after every test here; otherwise a
  // later test would run on the pinned day.
  void TearDown() override {
    Clock::clearFixed();
    RuntimeTest::TearDown();
  }
  // objects is one or more JSON objects separated by commas, without the enclosing brackets. They
  // join whatever scene is already loaded.
  void load(const std::string& objects) {
    runtime().scenes().instantiate(Scenes::parseText(R"({"objects": [)" + objects + "]}", "Decor"));
  }
  SceneObject* find(const char* name) { return runtime().find(name); }
};

// Lamp sets no bounds and so shows the defaults, 0.5 to 2.5; Torch shows that bounds given in the
// scene are kept.
TEST_F(Decoration, AFlickeringLightStaysWithinItsBoundsAndFlickers) {
  load(R"({"name": "Lamp", "components": [{"type": "PointLight"}, {"type": "Lightflicker"}]},
          {"name": "Torch", "components": [{"type": "PointLight"},
             {"type": "Lightflicker", "minFlickerIntensity": 1, "maxFlickerIntensity": 1.2}]})");
  // Both start beyond the possible values on the wrong side, so the first frame replaces them.
  float low = 10, high = -10;
  for (int i = 0; i < 600; ++i) {
    frames(1);
    const float lamp = find("Lamp")->get<PointLight>()->intensity;
    const float torch = find("Torch")->get<PointLight>()->intensity;
    ASSERT_GE(lamp, 0.5f);
    ASSERT_LE(lamp, 2.5f);
    ASSERT_GE(torch, 1.0f);
    ASSERT_LE(torch, 1.2f);
    low = std::min(low, lamp);
    high = std::max(high, lamp);
  }
  EXPECT_GT(high - low, 0.3f);  // it does flicker
  const float r = find("Lamp")->get<Lightflicker>()->randomintensity;
  EXPECT_GE(r, 0.0f);
  EXPECT_LE(r, 6.0f);
}

// The 0.01 allowance is why the name says "about": a caller that needs a strict range has to
// clamp.
TEST(Noise, StaysInAboutZeroToOne) {
  for (float x = 0; x < 6; x += 0.37f)
    for (float y = 0; y < 20; y += 0.11f) {
      EXPECT_GE(noise01(x, y), -0.01f);
      EXPECT_LE(noise01(x, y), 1.01f);
    }
}

// Arguments are year, month, day. A date that does not exist gives an empty result instead of
// rolling over as mktime does, where 31 February would become 3 March. 2023 and 2024 check the
// leap day both ways.
TEST(CalendarDates, InvalidDatesAreNoDates) {
  EXPECT_FALSE(localMidnight(2026, 2, 31));
  EXPECT_FALSE(localMidnight(2023, 2, 29));
  EXPECT_TRUE(localMidnight(2024, 2, 29));
  EXPECT_FALSE(localMidnight(2026, 13, 1));
  EXPECT_FALSE(localMidnight(2026, 0, 10));
  EXPECT_FALSE(localMidnight(2026, 4, 31));
  EXPECT_FALSE(localMidnight(2026, 5, 0));
  EXPECT_FALSE(localMidnight(-5, 5, 1));
  ASSERT_TRUE(localMidnight(2026, 12, 31));
  // Results are in seconds, so neighbouring midnights differ by 24 * 3600 = 86400, here across a
  // change of year.
  EXPECT_EQ(*localMidnight(2027, 1, 1) - *localMidnight(2026, 12, 31), 86400);
}

TEST_F(Decoration, IconsAppearFromTheReleaseDayOnAndNeverForANonDate) {
  Clock::setFixed(*localMidnight(2026, 5, 10) + 9 * 3600);  // 9 in the morning of 10 May 2026
  struct Case {
    int day, month, year;
    bool shown;
  };
  // On the 10th at nine, an icon dated the 10th or the 9th is past its midnight and shows; the
  // 11th and the next year are still ahead. 31 February is the telling case: rolled over to 3
  // March it would count as past and be shown.
  for (const Case& c : {Case{10, 5, 2026, true}, Case{9, 5, 2026, true}, Case{11, 5, 2026, false},
                        Case{31, 2, 2026, false}, Case{10, 5, 2027, false}}) {
    // A new runtime for each case, so an icon left by the case before cannot be found.
    startRuntime();
    load(R"({"id": "icon", "name": "Icon", "active": false},
            {"name": "Promo", "components": [{"type": "MarketingScript", "marketingICONS": ["icon"], "Day": )" +
         std::to_string(c.day) + R"(, "Month": )" + std::to_string(c.month) + R"(, "Year": )" + std::to_string(c.year) +
         "}]}");
    frames(1);
    EXPECT_EQ(find("Icon") != nullptr, c.shown) << c.day << "/" << c.month << "/" << c.year;
  }
}

TEST_F(Decoration, TheMainMenuIsShownOnTheFirstFrameOnly) {
  load(R"({"id": "menu", "name": "Menu", "active": false},
          {"name": "UI", "components": [{"type": "Canvas"}, {"type": "MyUICameraSettings", "mainMenu": "menu"}]})");
  frames(1);
  SceneObject* menu = find("Menu");
  ASSERT_NE(menu, nullptr);
  // Closes the menu after the first frame opened it; ten more frames must not open it again.
  menu->setActive(false);
  frames(10);
  EXPECT_EQ(find("Menu"), nullptr);
  EXPECT_EQ(find("UI")->get<MyUICameraSettings>()->ab, 2);
  EXPECT_EQ(find("UI")->get<ui::Canvas>()->mode, ui::CanvasMode::Overlay);  // not the third hunt
}

TEST_F(Decoration, TheThirdHuntDrawsTheDisplayThroughItsCamera) {
  // Loaded before the UI is added, since the component's choice of canvas mode depends on the hunt
  // it finds itself in. The fragment names no camera, so cam has to be filled in by the component.
  runtime().scenes().loadNow("ForestEnv03");
  load(R"({"name": "UI", "components": [{"type": "Canvas"}, {"type": "MyUICameraSettings"}]})");
  frames(2);
  const auto* settings = find("UI")->get<MyUICameraSettings>();
  ASSERT_NE(settings->cam.get(), nullptr);
  EXPECT_EQ(find("UI")->get<ui::Canvas>()->mode, ui::CanvasMode::Camera);
}

// Same has one item as both current and selected, so OpenPanel does nothing. Other selects b while
// a is current, so B is opened and A stays as it was.
TEST_F(Decoration, OpenPanelShowsAnotherItemOnly) {
  load(R"({"id": "a", "name": "A", "active": false}, {"id": "b", "name": "B", "active": false},
          {"name": "Same", "components": [{"type": "VerticalScrolling", "currentitem": "a", "selecteditem": "a"}]},
          {"name": "Other", "components": [{"type": "VerticalScrolling", "currentitem": "a", "selecteditem": "b"}]})");
  find("Same")->get<VerticalScrolling>()->OpenPanel();
  EXPECT_EQ(find("A"), nullptr);
  find("Other")->get<VerticalScrolling>()->OpenPanel();
  EXPECT_NE(find("B"), nullptr);
  EXPECT_EQ(find("A"), nullptr);
}

TEST_F(Decoration, TheMenuCameraTurnsSevenDegreesASecondAndKeepsTheScreenOn) {
  load(R"({"name": "Cam", "components": [{"type": "MenuCameraRotate"}]})");
  runFor(2.0);
  EXPECT_EQ(runtime().device().sleepTimeout(), SleepTimeout::Never);
  // 7 degrees a second for 2 s is 14; the 0.3 allows for about 0.04 s of frame timing.
  EXPECT_NEAR(find("Cam")->transform().eulerAngles().y, 14.0f, 0.3f);
}

TEST_F(Decoration, EveryDecorationTemplateBuilds) {
  runtime().scenes().instantiate(Scenes::parseText(
      R"({"include": ["templates/Decoration.json"], "objects": [{"template": "MenuCamera"}, {"template": "Campfire"},
          {"template": "Fox"}, {"template": "Promotions"}, {"template": "Marker"}, {"template": "SmallMarker"}]})",
      "DecorTest", skytest::projectScenesDir() + "/DecorTest.json"));
  runFor(1.0);
  const float fire = find("Campfire")->get<PointLight>()->intensity;
  // Narrower than the 0.5 to 2.5 a flickering light has by default, so these bounds come from the
  // template.
  EXPECT_GE(fire, 0.8f);
  EXPECT_LE(fire, 2.2f);
  EXPECT_EQ(runtime().device().sleepTimeout(), SleepTimeout::Never);
}

// The menu scenes carry their decoration: a turning camera, a flickering campfire, creatures that
// loop their idle clip, the dated badge, and (classic menu) the tips panel opened and put away.
TEST_F(Decoration, TheMenuScenesCarryTheirDecoration) {
  // The order matters: the checks after the loop are for the classic menu, so "Menu" has to be the
  // scene loaded last.
  for (const char* scene : {"MainMenu", "Menu"}) {
    SCOPED_TRACE(scene);
    runtime().scenes().loadNow(scene);
    runFor(1.0);
    EXPECT_NE(runtime().find("Main Camera")->get<MenuCameraRotate>(), nullptr);
    const float fire = find("Campfire")->get<PointLight>()->intensity;
    EXPECT_GE(fire, 0.8f);
    EXPECT_LE(fire, 2.2f);
    // Checked after a second of running, when a clip that had been started must still be playing.
    EXPECT_TRUE(find("Fox")->get<ClipPlayer>()->isPlaying("idle"));
    EXPECT_NE(find("Campfire Place")->get<DrawGizmozSmall>(), nullptr);
  }
  EXPECT_TRUE(find("Wolf")->get<ClipPlayer>()->isPlaying("idle"));
  // Null here means the title is inactive: pressing TipsButton brings it up and TipsClose puts it
  // away again.
  EXPECT_EQ(find("Tips Title"), nullptr);
  EXPECT_TRUE(find("TipsButton")->get<ui::Button>()->press());
  frames(1);
  EXPECT_NE(find("Tips Title"), nullptr);
  EXPECT_TRUE(find("TipsClose")->get<ui::Button>()->press());
  frames(1);
  EXPECT_EQ(find("Tips Title"), nullptr);
}

TEST_F(Decoration, TheClassicBadgeShowsFromItsReleaseDay) {
  for (const auto& [day, shown] : {std::pair{31, false}, std::pair{1, true}}) {
    // The month follows from the day: 31 gives May and 1 gives June, two days in a row on either
    // side of the release. The clock is set before the scene loads so that the badge is judged by
    // that day.
    Clock::setFixed(*localMidnight(2026, day == 1 ? 6 : 5, day));
    startRuntime();
    runtime().scenes().loadNow("MainMenu");
    frames(2);
    EXPECT_EQ(find("ClassicBadge") != nullptr, shown) << day;
  }
}

}  // namespace
