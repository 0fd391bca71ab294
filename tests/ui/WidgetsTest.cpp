// Interface widgets headless: state held exactly, bindings from scene files, fades on their
// clock, layout on the reference resolution, pointer presses through the interface input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ads/AdInterstitial.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/Registry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/Widgets.h"

namespace sky {
namespace {

// Records the handlers the widgets run.
class Recorder : public Component {
 public:
  // Handlers append in the order they run, so one comparison of the vector checks order, count and
  // arguments together. Tests clear it between phases.
  std::vector<std::string> calls;
  void Click() { calls.push_back("Click"); }
  void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
  // std::to_string writes a float with six decimals (7 becomes "7.000000"), so the tests build
  // their expected strings with the same call.
  void Volume(float v) { calls.push_back("Volume " + std::to_string(v)); }
  void Named(std::string s) { calls.push_back("Named " + s); }
};

// The initialiser runs before any test body, so the type name and its operations are known by the
// time a scene names them in "type" and "call".
const bool registered = registerComponent<Recorder>("TestRecorder", [](auto& t) {
  t.op("Click", &Recorder::Click)
      .op("Add", &Recorder::Add)
      .op("Volume", &Recorder::Volume)
      .op("Named", &Recorder::Named);
});

// Bindings find the recorder by its "id", not its "name", while the tests look objects up by
// "name". Positions count upwards from the anchor and screen pixels downwards: the volume bar at y
// -200 has its centre at pixel row 360 + 200 = 560.
constexpr const char* kScene = R"({"objects": [
  {"id": "rec", "name": "Recorder", "components": [{"type": "TestRecorder"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "referenceWidth": 1280, "referenceHeight": 720,
                                                    "matchWidthOrHeight": 0.5, "mode": "overlay"}],
   "children": [
     {"name": "Title", "components": [{"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                        "position": [0, -20], "size": [400, 60]},
                                       {"type": "Text", "text": "Skyhunt", "fontSize": 48, "alignment": "centre",
                                        "color": "#ffcc00"}]},
     {"name": "Backdrop", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                          {"type": "RawImage", "texture": "sky", "color": [0.5, 0.5, 1, 0.5],
                                           "takesPointer": false}]},
     {"name": "PlayButton", "components": [
        {"type": "UIRect", "position": [0, 0], "size": [200, 80]},
        {"type": "Image", "sprite": "button"},
        {"type": "Button", "onClick": [{"target": "rec", "call": "Click"}, {"target": "rec", "call": "Add", "arg": 3}]}],
      "children": [{"name": "PlayLabel", "components": [{"type": "Text", "text": "Play", "takesPointer": true}]}]},
     {"name": "Volume", "components": [
        {"type": "UIRect", "position": [0, -200], "size": [400, 40]},
        {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5, "wholeNumbers": true,
         "onValueChanged": [{"target": "rec", "call": "Volume"}, {"target": "rec", "call": "Named", "arg": "moved"}]}]},
     {"name": "List", "components": [
        {"type": "UIRect", "position": [500, 0], "size": [20, 300]},
        {"type": "Scrollbar", "value": 0, "size": 0.25, "numberOfSteps": 5,
         "onValueChanged": [{"target": "rec", "call": "Volume"}]}]}
   ]}
]})";

class Widgets : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // Both files are written before the runtime starts on this folder, and the scene name listed
    // here has to match the Ui.json file and the loadNow call.
    dir.write("build.json", R"({"scenes": ["Ui"]})");
    dir.write("Ui.json", kScene);
    startRuntime(dir.str());
    runtime().scenes().loadNow("Ui");
    frames(1);
    rec = runtime().find("Recorder")->get<Recorder>();
    ui = runtime().system<ui::UIInput>();
    ASSERT_NE(ui, nullptr);
    // The screen equals the canvas's reference size, so one layout unit is one pixel and pointer
    // positions follow directly from the scene's numbers.
    ui->setScreenSize(1280, 720);
  }
  // Gives null both when the object is missing and when it lacks the component. Tests that
  // dereference the result directly rely on the scene text holding that pair.
  template <class T>
  T* widget(const char* name) {
    SceneObject* o = runtime().find(name);
    return o ? o->get<T>() : nullptr;
  }

  skytest::TempDir dir;
  // Borrowed from the scene loaded in SetUp. The last test starts the runtime again and looks its
  // objects up afresh instead of using these.
  Recorder* rec = nullptr;
  ui::UIInput* ui = nullptr;
};

TEST_F(Widgets, SceneFieldsArriveAsWritten) {
  ui::Text* title = widget<ui::Text>("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Skyhunt");
  EXPECT_EQ(title->fontSize, 48);
  EXPECT_EQ(title->alignment, ui::TextAlignment::Centre);
  EXPECT_FLOAT_EQ(title->color.x, 1.0f);
  // The green byte cc is 204, and 204 / 255 = 0.8.
  EXPECT_NEAR(title->color.y, 0.8f, 1e-6);
  EXPECT_FALSE(title->takesPointer);  // labels let the pointer through
  ui::RawImage* backdrop = widget<ui::RawImage>("Backdrop");
  EXPECT_EQ(backdrop->texture, "sky");
  EXPECT_EQ(backdrop->currentColor(), Vec4(0.5f, 0.5f, 1.0f, 0.5f));  // the tint
  EXPECT_EQ(widget<ui::Canvas>("Canvas")->mode, ui::CanvasMode::Overlay);
  EXPECT_FLOAT_EQ(widget<ui::Slider>("Volume")->value, 5.0f);
}

// Two separate conditions block a press: the interactable flag and an inactive object. Each is
// tried with the other one in order, so a failure points to its cause.
TEST_F(Widgets, ButtonRunsItsBindingsInOrderOnlyWhileItCanInteract) {
  ui::Button* play = widget<ui::Button>("PlayButton");
  EXPECT_TRUE(play->press());
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Click", "Add 3"}));
  rec->calls.clear();

  play->interactable = false;
  EXPECT_FALSE(play->press());
  EXPECT_FALSE(ui->pressButtonNamed("PlayButton"));
  play->interactable = true;
  play->object().setActive(false);
  EXPECT_FALSE(play->press());
  EXPECT_FALSE(ui->pressButtonNamed("PlayButton"));  // inactive buttons are not found
  // One check covers all four refused presses, because the list was last cleared before the first
  // of them.
  EXPECT_TRUE(rec->calls.empty());

  play->object().setActive(true);
  EXPECT_TRUE(ui->pressButtonNamed("PlayButton"));
  EXPECT_EQ(rec->calls.size(), 2u);
}

TEST_F(Widgets, SliderClampsRoundsAndReportsOnlyChanges) {
  ui::Slider* s = widget<ui::Slider>("Volume");
  s->setValue(7.4f);
  EXPECT_FLOAT_EQ(s->value, 7.0f);
  // The binding without an "arg" receives the slider's new value, already rounded; the one with an
  // "arg" receives its own text instead.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Volume " + std::to_string(7.0f), "Named moved"}));
  rec->calls.clear();
  s->setValue(6.9f);  // rounds to the same value: no change, no call
  s->setValue(42.0f);
  EXPECT_FLOAT_EQ(s->value, 10.0f);
  s->setValueWithoutNotify(2.0f);
  EXPECT_FLOAT_EQ(s->value, 2.0f);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.2f);
  // Three sets leave one pair of calls: 6.9 rounds to the 7 already held, 42 is clamped to 10 and
  // reported, and 2 is set silently.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Volume " + std::to_string(10.0f), "Named moved"}));
}

// Five steps put the stops at 0, 0.25, 0.5, 0.75 and 1, a spacing of 1 / (5 - 1). So 0.3 lands on
// 0.25, and 2 is clamped to the last stop.
TEST_F(Widgets, ScrollbarKeepsToItsSteps) {
  ui::Scrollbar* b = widget<ui::Scrollbar>("List");
  EXPECT_FLOAT_EQ(b->size, 0.25f);
  b->setValue(0.3f);
  EXPECT_FLOAT_EQ(b->value, 0.25f);
  b->setValue(2.0f);
  EXPECT_FLOAT_EQ(b->value, 1.0f);
  EXPECT_EQ(rec->calls,
            (std::vector<std::string>{"Volume " + std::to_string(0.25f), "Volume " + std::to_string(1.0f)}));
}

TEST_F(Widgets, FadeIgnoringTheTimeScaleRunsOnRealTime) {
  ui::Image* img = widget<ui::Image>("PlayButton");
  ui::Text* title = widget<ui::Text>("Title");
  runtime().setTimeScale(0);  // the game is stopped
  // The arguments are the target alpha, the length in seconds, and whether to ignore the time
  // scale. The two fades differ only in the last one, so any difference between them comes from
  // the clock.
  img->fadeAlpha(0.0f, 1.0f, true);
  title->fadeAlpha(0.0f, 1.0f, false);
  runFor(0.5);
  EXPECT_NEAR(img->alpha(), 0.5f, 0.02f);
  EXPECT_TRUE(img->fading());
  EXPECT_FLOAT_EQ(title->alpha(), 1.0f);  // game time stands still
  // 0.5 + 0.55 = 1.05 s is just past the fade's length, so the alpha must rest exactly on its
  // target with no tolerance for a frame.
  runFor(0.55);
  EXPECT_FLOAT_EQ(img->alpha(), 0.0f);
  EXPECT_FALSE(img->fading());
  runtime().setTimeScale(1);
  runFor(0.5);
  // The title's fade was held, not dropped: its first half second of game time starts here and
  // takes it from 1 to 0.5.
  EXPECT_NEAR(title->alpha(), 0.5f, 0.02f);
  // A fade of 0 s sets the alpha at once; the colour's own channels stay.
  img->fadeAlpha(0.75f, 0.0f, true);
  EXPECT_FLOAT_EQ(img->alpha(), 0.75f);
  EXPECT_FLOAT_EQ(img->currentColor().x, 1.0f);
}

TEST_F(Widgets, LayoutScalesTheReferenceResolutionToTheScreen) {
  // Rectangles are x, y, width, height from the top left. For the button x = 1280 / 2 - 200 / 2 =
  // 540 and y = 720 / 2 - 80 / 2 = 320. The second screen is twice as large both ways, so every
  // number doubles.
  struct Case {
    float w, h;
    ui::PixelRect play, title;
  };
  // 200x80 centred; the title 400x60 hangs 20 units below the top edge.
  const Case cases[] = {
      {1280, 720, {540, 320, 200, 80}, {440, 20, 400, 60}},
      {2560, 1440, {1080, 640, 400, 160}, {880, 40, 800, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const ui::PixelRect p = ui::pixelRect(*runtime().find("PlayButton"), c.w, c.h);
    const ui::PixelRect t = ui::pixelRect(*runtime().find("Title"), c.w, c.h);
    for (auto [got, want] : {std::pair{p, c.play}, std::pair{t, c.title}}) {
      EXPECT_NEAR(got.x, want.x, 1e-3);
      EXPECT_NEAR(got.y, want.y, 1e-3);
      EXPECT_NEAR(got.width, want.width, 1e-3);
      EXPECT_NEAR(got.height, want.height, 1e-3);
    }
  }
  // Anchors stretched over the parent follow the screen's shape.
  const ui::PixelRect back = ui::pixelRect(*runtime().find("Backdrop"), 1000, 1000);
  // The backdrop's own size is 0 by 0, which adds nothing to the stretch between its anchors, so
  // it fills even a square screen whose width and height ratios disagree.
  EXPECT_NEAR(back.width, 1000, 1e-3);
  EXPECT_NEAR(back.height, 1000, 1e-3);
}

TEST_F(Widgets, PointerClicksTheButtonUnderItThroughItsLabel) {
  const Vec2 centre(640, 360);
  // The label inside the button is set to take the pointer in the scene, yet the answer must be
  // the button that holds it.
  EXPECT_EQ(ui->widgetAt(centre), widget<ui::Button>("PlayButton"));
  ui->pointerDown(0, centre);
  frames(1);
  EXPECT_TRUE(widget<ui::Button>("PlayButton")->held());
  EXPECT_TRUE(rec->calls.empty());  // a click is the release
  ui->pointerUp(0, centre);
  frames(1);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Click", "Add 3"}));

  // Released away from the button: no click.
  rec->calls.clear();
  // Down and up both come before the same frame, so the release position has to decide the click
  // even when no frame ran in between.
  ui->pointerDown(0, centre);
  ui->pointerUp(0, Vec2(10, 10));
  frames(1);
  EXPECT_TRUE(rec->calls.empty());

  // A picture that takes the pointer, laid over the button, blocks it.
  SceneObject* cover = runtime().create("Cover", runtime().find("Canvas"));
  // An image takes the pointer unless told otherwise, which is why the scene's backdrop switches
  // that off. The cover is added last, so it lies above the button.
  cover->add<ui::Image>();
  EXPECT_EQ(ui->widgetAt(centre), nullptr);
  ui->pointerDown(0, centre);
  ui->pointerUp(0, centre);
  frames(1);
  EXPECT_TRUE(rec->calls.empty());
}

// A clipping rectangle (a carousel's row between its arrows): a child half past its edge shows
// and takes the pointer only on its inner half, one cut to a sliver is left out, and a child's
// scale reaches its label's size.
TEST_F(Widgets, AClippingParentShowsAndTouchesItsChildrenOnlyInsideIt) {
  // Returns the new rectangle so that the caller can set further fields on it, as the row does
  // with clipChildren.
  auto rect = [](SceneObject* o, Vec2 position, Vec2 size) {
    auto* r = o->add<ui::UIRect>();
    r->position = position;
    r->size = size;
    return r;
  };
  auto button = [&](const char* name, SceneObject* parent, Vec2 position) {
    SceneObject* o = runtime().create(name, parent);
    rect(o, position, Vec2(200, 80));
    o->add<ui::Image>();
    return o->add<ui::Button>();
  };
  SceneObject* row = runtime().create("Row", runtime().find("Canvas"));
  rect(row, Vec2(0, 200), Vec2(400, 100))->clipChildren = true;  // x 440..840 on the screen
  ui::Button* half = button("Half", row, Vec2(200, 0));          // 740..940
  ui::Button* sliver = button("Sliver", row, Vec2(280, 0));      // 820..1020: a tenth inside
  SceneObject* small = runtime().create("Small", row);
  rect(small, Vec2(-100, 0), Vec2(100, 40));
  small->transform().setLocalScale(Vec3(0.5f, 0.5f, 1.0f));
  small->add<ui::Text>()->text = "Level 1";
  frames(1);
  // A missing name records a failure and returns an empty element, so the remaining checks still
  // run.
  auto element = [&](const char* name) {
    for (const ui::Element& e : ui->layout())
      if (e.object->name() == name) return e;
    ADD_FAILURE() << name;
    return ui::Element{};
  };
  EXPECT_NEAR(element("Half").visible().x, 740.0f, 1e-3);
  EXPECT_NEAR(element("Half").visible().width, 100.0f, 1e-3);
  EXPECT_EQ(ui->widgetAt(Vec2(790, 160)), half);
  // This point lies within the button's full 740..940 but beyond the row's edge at 840.
  EXPECT_EQ(ui->widgetAt(Vec2(890, 160)), nullptr);
  // The row would leave 820..840 of it, 20 of 200 pixels, and so narrow a rest is reported as no
  // width at all.
  EXPECT_FLOAT_EQ(element("Sliver").visible().width, 0.0f);
  EXPECT_EQ(ui->widgetAt(Vec2(830, 160)), half);  // the sliver, drawn later, is not on top
  EXPECT_TRUE(sliver->press());                   // by name a script still reaches it
  EXPECT_FLOAT_EQ(element("Small").scale, 0.5f);
  EXPECT_FLOAT_EQ(element("Row").scale, 1.0f);
}

TEST_F(Widgets, AFullScreenAdTakesTouchesAwayFromTheInterface) {
  AdNetwork::reset();
  AdNetworkSettings s;
  s.testMode = AdTestMode::AlwaysFill;
  // With no latency and a guaranteed fill, the single frame before show() is enough for the ad to
  // be ready.
  s.loadLatency = 0;
  AdNetwork::configure(s);
  AdInterstitial ad("unit");
  ad.load(AdLoadRequest());
  frames(1);
  ad.show();
  ASSERT_TRUE(AdNetwork::showing());
  const Vec2 centre(640, 360);
  ui->pointerDown(0, centre);
  ui->pointerUp(0, centre);
  frames(1);
  EXPECT_TRUE(rec->calls.empty());
  AdNetwork::closeShowing();
  ui->pointerDown(0, centre);
  ui->pointerUp(0, centre);
  frames(1);
  // Two calls, not four: the same tap works once the ad is closed, and the one made under the ad
  // is not delivered late.
  EXPECT_EQ(rec->calls.size(), 2u);
  // The network's state is static and outlives the fixture, so it is cleared here as well as at
  // the start to keep it out of other tests.
  AdNetwork::reset();
}

TEST_F(Widgets, DraggingASliderSetsItsValueAlongTheBar) {
  // The bar spans x 440..840 at y 540..580 on a 1280x720 screen.
  ui->pointerDown(1, Vec2(540, 560));
  frames(1);
  // (540 - 440) / 400 = 0.25 of the range is 2.5, and whole numbers round that half up to 3.
  EXPECT_FLOAT_EQ(widget<ui::Slider>("Volume")->value, 3.0f);  // a quarter of 0..10, rounded
  // x 900 is past the bar's end at 840. The slider pressed first keeps following the pointer out
  // there, and the value is clamped to its maximum.
  ui->pointerMove(1, Vec2(900, 560));
  ui->pointerUp(1, Vec2(900, 560));
  frames(1);
  EXPECT_FLOAT_EQ(widget<ui::Slider>("Volume")->value, 10.0f);
}

TEST_F(Widgets, CanvasThroughACameraAndBadModesInSceneFiles) {
  // Replaces the fixture's scene under the same name, so build.json still fits; the runtime is
  // then started again to load the new text.
  dir.write("Ui.json", R"({"objects": [{"id": "cam", "name": "Cam"},
    {"name": "Hud", "components": [{"type": "Canvas", "mode": "camera", "camera": {"ref": "cam"}, "planeDistance": 2}]}]})");
  startRuntime(dir.str());
  runtime().scenes().loadNow("Ui");
  ui::Canvas* c = runtime().find("Hud")->get<ui::Canvas>();
  EXPECT_EQ(c->mode, ui::CanvasMode::Camera);
  EXPECT_EQ(c->camera.get(), runtime().find("Cam"));
  EXPECT_FLOAT_EQ(c->planeDistance, 2.0f);

  dir.write("Ui.json", R"({"objects": [{"name": "Hud", "components": [{"type": "Canvas", "mode": "sideways"}]}]})");
  startRuntime(dir.str());
  // An unknown mode makes the load itself fail with a SceneError instead of falling back to a
  // default mode.
  EXPECT_THROW(runtime().scenes().loadNow("Ui"), SceneError);
}

}  // namespace
}  // namespace sky
