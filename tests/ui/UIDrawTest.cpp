// The window's overlays headless: the on-screen touch controls turning touches into the
// touch-control layer's axes and buttons, and the full-screen ad card and banners taking taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ads/AdBanner.h"
#include "platform/ads/AdCard.h"
#include "platform/ads/AdInterstitial.h"
#include "platform/ads/AdLoadRequest.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdRewardedVideo.h"
#include "platform/core/Registry.h"
#include "platform/input/Controls.h"
#include "platform/render/Font.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"

namespace sky {
namespace {

using ui::PointerKind;

// Records the handlers the overlay runs, and what the frame's steps read from the controls.
class OverlayRecorder : public Component {
 public:
  std::vector<std::string> calls;
  Vec2 look{0.0f};
  std::vector<std::string> downs, ups;
  void onStep() override {
    const Controls* k = rt().system<Controls>();
    look = Vec2(k->axis("Mouse X"), k->axis("Mouse Y"));
    downs.clear();
    ups.clear();
    for (const std::string& name : Controls::buttonNames()) {
      if (k->buttonDown(name)) downs.push_back(name);
      if (k->buttonUp(name)) ups.push_back(name);
    }
  }
  void FireDown() { calls.push_back("FireDown"); }
  void FireUp() { calls.push_back("FireUp"); }
  void ZoomDown() { calls.push_back("ZoomDown"); }
  void Map() { calls.push_back("Map"); }
};

const bool registered = registerComponent<OverlayRecorder>("UIDrawTestRecorder", [](auto& t) {
  t.op("FireDown", &OverlayRecorder::FireDown)
      .op("FireUp", &OverlayRecorder::FireUp)
      .op("ZoomDown", &OverlayRecorder::ZoomDown)
      .op("Map", &OverlayRecorder::Map);
});

// A hunt display with the touch controls and one interface button lying over the look pad.
constexpr const char* kScene = R"({"objects": [
  {"id": "rec", "name": "Recorder", "components": [{"type": "UIDrawTestRecorder"}]},
  {"name": "Hud", "components": [{"type": "Canvas"},
      {"type": "OnScreenControls", "lookSensitivity": 0.3,
       "onFireDown": [{"target": "rec", "call": "FireDown"}], "onFireUp": [{"target": "rec", "call": "FireUp"}],
       "onZoomDown": [{"target": "rec", "call": "ZoomDown"}]}],
   "children": [
     {"name": "MapButton", "components": [{"type": "UIRect", "position": [300, 150], "size": [100, 60]},
                                          {"type": "Image"},
                                          {"type": "Button", "onClick": [{"target": "rec", "call": "Map"}]}]}
   ]}
]})";

class TouchControlsTest : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    AdNetwork::reset();
    dir.write("build.json", R"({"scenes": ["Hunt"]})");
    dir.write("Hunt.json", kScene);
    startRuntime(dir.str());
    runtime().scenes().loadNow("Hunt");
    frames(1);
    rec = runtime().find("Recorder")->get<OverlayRecorder>();
    ui = runtime().system<ui::UIInput>();
    controls = runtime().system<Controls>();
    ASSERT_TRUE(rec && ui && controls);
    ui->setScreenSize(1280, 720);
    ui::handleOverlayPointer(*ui, PointerKind::Cancel, 0, Vec2(0.0f));
  }
  void TearDown() override {
    AdNetwork::reset();
    RuntimeTest::TearDown();
  }
  bool send(PointerKind kind, int id, Vec2 p) { return ui::handleOverlayPointer(*ui, kind, id, p); }
  ui::TouchLayout layout() { return ui::touchLayout(*runtime().findFirst<ui::OnScreenControls>(), ui->screenSize()); }
  Vec2 buttonCentre(ui::TouchControl c) {
    for (const auto& b : layout().buttons)
      if (b.control == c) return b.centre;
    ADD_FAILURE() << "no such button";
    return Vec2(0.0f);
  }

  skytest::TempDir dir;
  OverlayRecorder* rec = nullptr;
  ui::UIInput* ui = nullptr;
  Controls* controls = nullptr;
};

// A label that fits draws smaller where it would run past its box, by width (one line) or by
// height too (wrapped), and never larger than its own size.
TEST(LabelFit, ALabelThatFitsShrinksIntoItsBoxAndNeverGrows) {
  FontAtlas font;
  std::string error;
  ASSERT_TRUE(font.buildEmbedded(&error)) << error;
  auto inside = [](const Rect& in, const Rect& box) {
    return in.x >= box.x - 0.5f && in.right() <= box.right() + 0.5f && in.y >= box.y - 0.5f &&
           in.bottom() <= box.bottom() + 0.5f;
  };
  ui::Text t;
  t.text = "Win Sparrow level 10 in Pine Clearing";
  t.fontSize = 24;
  t.alignment = ui::TextAlignment::Centre;
  const Rect line{0, 0, 200, 40}, tall{0, 0, 200, 44};
  EXPECT_FALSE(inside(ui::textExtent(font, t, line, 1.0f), line));
  t.fit = true;
  EXPECT_TRUE(inside(ui::textExtent(font, t, line, 1.0f), line));
  EXPECT_LT(ui::textStyle(font, t, line, 1.0f).size, 24.0f);
  t.wrap = true;  // two lines of it fill 200x44 only at a smaller size
  EXPECT_TRUE(inside(ui::textExtent(font, t, tall, 1.0f), tall));
  t.text = "Go";  // room to spare: its own size, twice that at scale 2
  EXPECT_FLOAT_EQ(ui::textStyle(font, t, line, 1.0f).size, 24.0f);
  EXPECT_FLOAT_EQ(ui::textStyle(font, t, Rect{0, 0, 400, 80}, 2.0f).size, 48.0f);
}

TEST(TouchLayout, EveryControlFitsOnCommonScreensWithoutOverlapping) {
  ui::OnScreenControls all;
  for (const Vec2 screen : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(1920, 1080), Vec2(2960, 1440), Vec2(1024, 768)}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    const ui::TouchLayout l = ui::touchLayout(all, screen);
    ASSERT_EQ(l.buttons.size(), 6u);
    const auto onScreen = [&](Vec2 c, float r) {
      return c.x - r >= 0.0f && c.y - r >= 0.0f && c.x + r <= screen.x && c.y + r <= screen.y;
    };
    EXPECT_TRUE(onScreen(l.stickCentre, l.stickRadius));
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
      const auto& a = l.buttons[i];
      EXPECT_TRUE(onScreen(a.centre, a.radius)) << a.label;
      EXPECT_GT(glm::length(a.centre - l.stickCentre), a.radius + l.stickReach) << a.label;
      for (std::size_t j = i + 1; j < l.buttons.size(); ++j) {
        const auto& b = l.buttons[j];
        EXPECT_GE(glm::length(a.centre - b.centre), (a.radius + b.radius) * 1.15f) << a.label << " / " << b.label;
      }
    }
    // The look pad lies right of the stick's reach.
    EXPECT_GT(l.lookPad.x, l.stickCentre.x + l.stickReach);
  }

  // A display moves them clear of its own widgets; switched-off buttons are gone.
  ui::OnScreenControls some;
  some.fire = some.zoom = some.reload = false;
  some.buttonsOffset = Vec2(-40.0f, 100.0f);
  some.stickOffset = Vec2(20.0f, 0.0f);
  const ui::TouchLayout base = ui::touchLayout(all, Vec2(1280, 720)), moved = ui::touchLayout(some, Vec2(1280, 720));
  ASSERT_EQ(moved.buttons.size(), 3u);
  const auto weapons = [](const ui::TouchLayout& l) {
    for (const auto& b : l.buttons)
      if (b.control == ui::TouchControl::Weapons) return b.centre;
    ADD_FAILURE() << "no WEAPON button";
    return Vec2(0.0f);
  };
  EXPECT_LT(glm::length(weapons(moved) - (weapons(base) + Vec2(-40.0f, -100.0f))), 1e-3f);  // y up
  EXPECT_LT(glm::length(moved.stickCentre - (base.stickCentre + Vec2(20.0f, 0.0f))), 1e-3f);
}

// Phones held in both hands: every round button within the right thumb's reach of the lower right
// corner, the middle of the screen (where the quarry is) clear, at 16:9, 20:9 and 4:3; the same
// with bigger controls, and mirrored for the left hand.
TEST(TouchLayout, ButtonsClusterInThumbReachAndLeaveTheCentreClear) {
  struct Case {
    Vec2 screen;
    float size;
    bool mirrored;
  };
  for (const Case& c : {Case{{1280, 720}, 1, false}, Case{{2400, 1080}, 1, false}, Case{{1280, 960}, 1, false},
                        Case{{2400, 1080}, 1.2f, false}, Case{{1280, 720}, 1.2f, false}, Case{{1280, 960}, 1, true},
                        Case{{2400, 1080}, 0.6f, true}}) {
    SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y) + " size " + std::to_string(c.size) +
                 (c.mirrored ? " mirrored" : ""));
    ui::OnScreenControls shown;
    shown.size = c.size;
    shown.mirrored = c.mirrored;
    const ui::TouchLayout l = ui::touchLayout(shown, c.screen);
    const Vec2 corner(c.mirrored ? 0.0f : c.screen.x, c.screen.y);
    const float reach = ui::kThumbReach * l.scale * std::max(1.0f, c.size);
    for (const auto& b : l.buttons) {
      EXPECT_LE(glm::length(b.centre - corner) + b.radius, reach) << b.label;
      const bool inMiddleX = b.centre.x + b.radius > c.screen.x * 0.3f && b.centre.x - b.radius < c.screen.x * 0.7f;
      const bool inMiddleY = b.centre.y + b.radius > c.screen.y * 0.3f && b.centre.y - b.radius < c.screen.y * 0.7f;
      EXPECT_FALSE(inMiddleX && inMiddleY) << b.label << " covers the middle";
      EXPECT_TRUE(c.mirrored ? b.centre.x < c.screen.x * 0.5f : b.centre.x > c.screen.x * 0.5f) << b.label;
    }
    EXPECT_TRUE(c.mirrored ? l.stickCentre.x > c.screen.x * 0.5f : l.stickCentre.x < c.screen.x * 0.5f);
  }
}

// On a phone every round button is at least 9 mm across and 2.5 mm clear of the next. The phone
// is a 6.1-inch screen (its diagonal) at each shape: 1280x720 at 241 ppi, 2400x1080 at 431 ppi,
// 1280x960 at 262 ppi. The gun's buttons and the body's are drawn in two styles.
TEST(TouchLayout, ButtonsAreFingerSizedOnAPhoneAndInTwoFamilies) {
  constexpr float kPhoneInches = 6.1f, kMmPerInch = 25.4f;
  for (const Vec2 screen : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(1280, 960)}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    const float pxPerMm = glm::length(screen) / (kPhoneInches * kMmPerInch);
    const ui::TouchLayout l = ui::touchLayout(ui::OnScreenControls{}, screen);
    ASSERT_EQ(l.buttons.size(), 6u);
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
      const auto& a = l.buttons[i];
      EXPECT_GE(2.0f * a.radius / pxPerMm, 9.0f) << a.label;
      for (std::size_t j = i + 1; j < l.buttons.size(); ++j) {
        const auto& b = l.buttons[j];
        EXPECT_GE((glm::length(a.centre - b.centre) - a.radius - b.radius) / pxPerMm, 2.5f)
            << a.label << " / " << b.label;
      }
      const bool gun = a.control == ui::TouchControl::Fire || a.control == ui::TouchControl::Zoom ||
                       a.control == ui::TouchControl::Reload;
      EXPECT_EQ(a.style, gun ? ui::TouchStyle::Gun : ui::TouchStyle::Body) << a.label;
    }
  }
}

TEST(TouchLayout, StickValueFollowsTheDragWithADeadZone) {
  ui::OnScreenControls c;
  const ui::TouchLayout l = ui::touchLayout(c, Vec2(1280, 720));
  const float r = l.stickRadius;
  struct Case {
    Vec2 offset;  // from the stick's centre, in stick radii, screen axes (y down)
    Vec2 value;
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, {0.0f, 0.0f}},   {{0.05f, 0.05f}, {0.0f, 0.0f}},  // inside the dead zone
      {{1.0f, 0.0f}, {1.0f, 0.0f}},   {{0.0f, -1.0f}, {0.0f, 1.0f}},   // up is forward
      {{-2.0f, 0.0f}, {-1.0f, 0.0f}}, {{0.0f, 0.55f}, {0.0f, -0.5f}},  // (0.55 - 0.1) / 0.9
  };
  for (const Case& k : cases) {
    const Vec2 v = ui::stickValue(l, l.stickCentre + k.offset * r, c.deadZone);
    EXPECT_NEAR(v.x, k.value.x, 1e-4f) << k.offset.x << "," << k.offset.y;
    EXPECT_NEAR(v.y, k.value.y, 1e-4f) << k.offset.x << "," << k.offset.y;
  }
}

TEST_F(TouchControlsTest, StickDragDrivesTheMoveAxes) {
  const ui::TouchLayout l = layout();
  ASSERT_TRUE(send(PointerKind::Down, 1, l.stickCentre));
  frames(1);
  EXPECT_FLOAT_EQ(controls->axisRaw("Horizontal"), 0.0f);
  EXPECT_TRUE(send(PointerKind::Move, 1, l.stickCentre + Vec2(l.stickRadius, 0.0f)));
  frames(1);
  EXPECT_FLOAT_EQ(controls->axisRaw("Horizontal"), 1.0f);  // full tilt: above the run threshold
  EXPECT_TRUE(send(PointerKind::Move, 1, l.stickCentre + Vec2(0.0f, -l.stickRadius * 0.55f)));
  frames(1);
  EXPECT_FLOAT_EQ(controls->axisRaw("Horizontal"), 0.0f);
  EXPECT_NEAR(controls->axisRaw("Vertical"), 0.5f, 1e-4f);
  EXPECT_TRUE(send(PointerKind::Up, 1, l.stickCentre));
  frames(1);
  EXPECT_FLOAT_EQ(controls->axisRaw("Vertical"), 0.0f);
  // A move of a pointer the stick never had is not its business.
  EXPECT_FALSE(send(PointerKind::Move, 2, l.stickCentre));
}

TEST_F(TouchControlsTest, LookPadTurnsByTheDistanceDraggedEachFrame) {
  const ui::TouchLayout l = layout();
  const Vec2 start(l.lookPad.x + 100.0f, l.lookPad.y + 100.0f);
  ASSERT_TRUE(send(PointerKind::Down, 3, start));
  EXPECT_TRUE(send(PointerKind::Move, 3, start + Vec2(60.0f, 0.0f)));
  EXPECT_TRUE(send(PointerKind::Move, 3, start + Vec2(100.0f, -20.0f)));  // 100 right, 20 up in all
  frames(1);
  EXPECT_NEAR(rec->look.x, 30.0f, 1e-3f);  // 0.3 a reference pixel, as the mouse
  EXPECT_NEAR(rec->look.y, 6.0f, 1e-3f);   // up is +
  frames(1);                               // a finger at rest turns nothing
  EXPECT_EQ(rec->look, Vec2(0.0f));
  EXPECT_EQ(controls->axis("Mouse X"), 0.0f);
  EXPECT_TRUE(send(PointerKind::Up, 3, start));

  // On a wider screen the same part of the screen turns the same.
  ui->setScreenSize(2400, 1080);
  const ui::TouchLayout wide = layout();
  const Vec2 p(wide.lookPad.x + 50.0f, wide.lookPad.y + 50.0f);
  ASSERT_TRUE(send(PointerKind::Down, 3, p));
  EXPECT_TRUE(send(PointerKind::Move, 3, p + Vec2(100.0f * wide.scale, 0.0f)));
  frames(1);
  EXPECT_NEAR(rec->look.x, 30.0f, 1e-3f);
  EXPECT_TRUE(send(PointerKind::Up, 3, p));

  // The mouse looks through its own motion, so the pad leaves it alone.
  EXPECT_FALSE(send(PointerKind::Down, ui::kMousePointer, start));
}

TEST_F(TouchControlsTest, ButtonsHoldTheirNamesAndRunTheirHandlers) {
  const Vec2 fire = buttonCentre(ui::TouchControl::Fire);
  ASSERT_TRUE(send(PointerKind::Down, 1, fire));
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"FireDown"}));
  frames(1);
  EXPECT_TRUE(controls->button("Fire"));
  ASSERT_TRUE(send(PointerKind::Down, 2, fire + Vec2(5.0f)));  // a second finger changes nothing
  EXPECT_TRUE(send(PointerKind::Up, 1, fire));
  frames(1);
  EXPECT_TRUE(controls->button("Fire"));
  EXPECT_EQ(rec->calls.size(), 1u);
  EXPECT_TRUE(send(PointerKind::Up, 2, Vec2(0.0f)));  // released anywhere
  frames(1);
  EXPECT_FALSE(controls->button("Fire"));
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"FireDown", "FireUp"}));

  struct Case {
    ui::TouchControl control;
    const char* name;
  };
  const Case cases[] = {{ui::TouchControl::Zoom, "Zoom"},
                        {ui::TouchControl::Reload, "Reload"},
                        {ui::TouchControl::Jump, "Jump"},
                        {ui::TouchControl::Crouch, "Crouch"},
                        {ui::TouchControl::Weapons, "CycleWeapons"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(send(PointerKind::Down, 4, buttonCentre(c.control)));
    frames(1);
    EXPECT_EQ(rec->downs, std::vector<std::string>{c.name});
    frames(1);
    EXPECT_TRUE(controls->button(c.name));
    EXPECT_TRUE(rec->downs.empty());
    send(PointerKind::Up, 4, buttonCentre(c.control));
    frames(1);
    EXPECT_EQ(rec->ups, std::vector<std::string>{c.name});
    EXPECT_FALSE(controls->button(c.name));
  }
  EXPECT_EQ(rec->calls.back(), "ZoomDown");
}

TEST_F(TouchControlsTest, InterfaceButtonsOverTheLookPadKeepTheirTouches) {
  const Vec2 onMap(940.0f, 210.0f);  // the map button: 300 right of and 150 above the centre
  ASSERT_NE(ui->widgetAt(onMap), nullptr);
  EXPECT_FALSE(send(PointerKind::Down, 1, onMap));
  ui->pointerDown(1, onMap);
  ui->pointerUp(1, onMap);
  frames(1);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Map"}));
  EXPECT_TRUE(send(PointerKind::Down, 1, onMap + Vec2(0.0f, 100.0f)));  // beside it is the pad
}

TEST_F(TouchControlsTest, ControlsGoAwayWhenTheGameStopsAndLetGoOfWhatWasHeld) {
  const Vec2 fire = buttonCentre(ui::TouchControl::Fire);
  ASSERT_TRUE(send(PointerKind::Down, 1, fire));
  ASSERT_TRUE(send(PointerKind::Down, 2, layout().stickCentre + Vec2(layout().stickRadius, 0.0f)));
  frames(1);
  ASSERT_TRUE(controls->button("Fire"));
  runtime().setTimeScale(0.0f);  // the pause screen
  frames(1);
  EXPECT_FALSE(controls->button("Fire"));
  EXPECT_FLOAT_EQ(controls->axisRaw("Horizontal"), 0.0f);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"FireDown", "FireUp"}));
  EXPECT_FALSE(send(PointerKind::Down, 3, fire));
  EXPECT_FALSE(send(PointerKind::Up, 1, fire));  // already let go

  runtime().setTimeScale(1.0f);
  runtime().find("Hud")->get<ui::OnScreenControls>()->setEnabled(false);
  EXPECT_FALSE(send(PointerKind::Down, 3, fire));
  runtime().find("Hud")->get<ui::OnScreenControls>()->setEnabled(true);
  EXPECT_TRUE(send(PointerKind::Down, 3, fire));
  // Focus lost: everything held lets go, and the cancel still reaches the interface.
  EXPECT_FALSE(send(PointerKind::Cancel, 0, Vec2(0.0f)));
  frames(1);
  EXPECT_FALSE(controls->button("Fire"));
}

// ---------------------------------------------------------------- ads

class AdCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AdNetwork::reset();
    AdNetworkSettings s;
    s.testMode = AdTestMode::AlwaysFill;
    s.loadLatency = 0.0;
    AdNetwork::configure(s);
    adPointer(PointerKind::Cancel, 0, Vec2(0.0f), screen);
  }
  void TearDown() override {
    adPointer(PointerKind::Cancel, 0, Vec2(0.0f), screen);
    AdNetwork::reset();
  }
  bool tap(Vec2 p, Vec2 upAt) {
    const bool down = adPointer(PointerKind::Down, 1, p, screen);
    const bool up = adPointer(PointerKind::Up, 1, upAt, screen);
    return down && up;
  }
  bool tap(Vec2 p) { return tap(p, p); }

  Vec2 screen{1280.0f, 720.0f};
};

TEST_F(AdCardTest, CloseControlClosesAnInterstitialWhenReleasedOnIt) {
  AdInterstitial ad("unit-a");
  std::vector<std::string> events;
  ad.onClosed().subscribe([&] { events.push_back("closed"); });
  ad.onLeavingApplication().subscribe([&] { events.push_back("left"); });
  ad.load(AdLoadRequest());
  AdNetwork::pump(0.0);
  ad.show();
  ASSERT_TRUE(AdNetwork::showing());
  const AdCardLayout l = adCardLayout(screen);

  EXPECT_TRUE(tap(l.card.centre() + Vec2(0.0f, -l.card.height * 0.2f)));  // the card swallows stray taps
  EXPECT_TRUE(tap(Vec2(5.0f, 5.0f)));
  EXPECT_TRUE(tap(l.close.centre(), l.card.centre()));  // slid off the control: nothing
  ASSERT_TRUE(AdNetwork::showing());
  EXPECT_TRUE(tap(l.learnMore.centre()));
  AdNetwork::pump(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"left"}));
  ASSERT_TRUE(AdNetwork::showing());

  EXPECT_TRUE(tap(Vec2(l.close.right() + 5.0f, l.close.y - 5.0f)));  // a fat finger just outside
  EXPECT_FALSE(AdNetwork::showing());
  AdNetwork::pump(0.2);
  EXPECT_EQ(events, (std::vector<std::string>{"left", "closed"}));
  EXPECT_FALSE(adPointer(PointerKind::Down, 1, l.close.centre(), screen));  // no card: taps go through
}

TEST_F(AdCardTest, RewardedVideoCountsDownBeforeItsCloseWorks) {
  AdRewardedVideo& video = AdRewardedVideo::instance();
  bool rewarded = false;
  video.onRewarded().subscribe([&](const Reward&) { rewarded = true; });
  video.load(AdLoadRequest(), "unit-v");
  AdNetwork::pump(1.0);
  video.show();
  std::optional<ShowingAd> shown = AdNetwork::showing();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(adCanClose(*shown));
  EXPECT_EQ(adSecondsShown(*shown), 5);
  const AdCardLayout l = adCardLayout(screen);
  EXPECT_TRUE(tap(l.close.centre()));
  EXPECT_TRUE(AdNetwork::showing());  // the close does nothing yet
  AdNetwork::pump(3.5);
  EXPECT_EQ(adSecondsShown(*AdNetwork::showing()), 3);
  AdNetwork::pump(6.0);  // the video ran out and closed by itself, paying
  AdNetwork::pump(6.1);
  EXPECT_FALSE(AdNetwork::showing());
  EXPECT_TRUE(rewarded);

  struct Case {
    AdKind kind;
    double secondsLeft;
    bool canClose;
    int reads;
  };
  const Case cases[] = {{AdKind::Interstitial, 3.0, true, 3},
                        {AdKind::RewardedVideo, 4.2, false, 5},
                        {AdKind::RewardedVideo, 0.01, false, 1},
                        {AdKind::RewardedVideo, 0.0, true, 0}};
  for (const Case& c : cases) {
    ShowingAd ad;
    ad.kind = c.kind;
    ad.secondsLeft = c.secondsLeft;
    EXPECT_EQ(adCanClose(ad), c.canClose) << c.secondsLeft;
    EXPECT_EQ(adSecondsShown(ad), c.reads) << c.secondsLeft;
  }
}

TEST_F(AdCardTest, BannerOpensWhenTappedAndTheCardCoversTheScreen) {
  AdNetwork::setScreenSize(1280, 720);
  AdBanner banner("unit-b", AdSize::banner(), AdPosition::Bottom);
  std::vector<std::string> events;
  banner.onOpening().subscribe([&] { events.push_back("opening"); });
  banner.load(AdLoadRequest());
  AdNetwork::pump(0.0);
  AdNetwork::pump(0.1);
  const std::vector<BannerSlot> slots = AdNetwork::banners();
  ASSERT_EQ(slots.size(), 1u);
  const Vec2 centre(static_cast<float>(slots[0].x + slots[0].width / 2),
                    static_cast<float>(slots[0].y + slots[0].height / 2));
  EXPECT_FALSE(adPointer(PointerKind::Down, 1, Vec2(10.0f, 10.0f), screen));  // beside the banner
  EXPECT_TRUE(tap(centre));
  AdNetwork::pump(0.2);
  EXPECT_EQ(events, (std::vector<std::string>{"opening"}));

  const AdCardLayout l = adCardLayout(Vec2(2400.0f, 1080.0f));
  EXPECT_FLOAT_EQ(l.screen.width, 2400.0f);
  for (const Rect& r : {l.card, l.close, l.closeTouch, l.countdown, l.body, l.learnMore}) {
    EXPECT_GE(r.x, 0.0f);
    EXPECT_GE(r.y, 0.0f);
    EXPECT_LE(r.right(), 2400.0f);
    EXPECT_LE(r.bottom(), 1080.0f);
  }
  EXPECT_LE(l.countdown.right(), l.card.right());
  EXPECT_LE(l.body.bottom(), l.learnMore.y);
}

}  // namespace
}  // namespace sky
