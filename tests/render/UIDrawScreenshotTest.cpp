// The interface as the window draws it: a menu of every widget kind, a hunt display with the
// on-screen touch controls, the full-screen ad cards and a banner, at 1280x720 and 2400x1080.
// Needs a display: ctest runs these under xvfb-run (render_under_xvfb).
// SKYHUNT_SCREENSHOT_DIR=folder keeps the pictures there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/ads/AdBanner.h"
#include "platform/ads/AdCard.h"
#include "platform/ads/AdInterstitial.h"
#include "platform/ads/AdLoadRequest.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdRewardedVideo.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDraw.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "platform/window/Window.h"

namespace sky {
namespace {

// The scene file for the menu test. Positions are in canvas units with y growing upward, so Play
// at 120 sits above Shop at 40 and Locked at -40. An element anchored from 0 to 1 stretches with
// its parent and its size is added to that span: CoinText, at -56, ends up 164 wide inside the 220
// of Coins. The tests find elements by these names and work out their scale from Play's height of
// 70, so a change to either must be made there too.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Menu", "components": [{"type": "Canvas"}], "children": [
    {"name": "Backdrop", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                        {"type": "Image", "color": [0.1, 0.15, 0.24, 1], "takesPointer": false}]},
    {"name": "Shade", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                     {"type": "Image", "sprite": "vignette", "color": [0, 0, 0, 0.6], "takesPointer": false}]},
    {"name": "Title", "components": [{"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                      "position": [0, -24], "size": [600, 80]},
                                     {"type": "Text", "text": "Skyhunt", "fontSize": 64, "alignment": "centre", "color": "#ffcc33"}]},
    {"name": "Coins", "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                      "position": [24, -24], "size": [220, 52]},
                                     {"type": "Image", "sprite": "panel", "color": [0, 0, 0, 0.45]}],
     "children": [
       {"name": "CoinIcon", "components": [{"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                                            "position": [8, 0], "size": [38, 38]}, {"type": "Image", "sprite": "coin", "color": "#ffc933"}]},
       {"name": "CoinText", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "position": [28, 0], "size": [-56, 0]},
                                           {"type": "Text", "text": "12,500", "fontSize": 30, "alignment": "left"}]}]},
    {"name": "Panel", "components": [{"type": "UIRect", "position": [0, 20], "size": [560, 360]},
                                     {"type": "Image", "sprite": "panel", "color": [0, 0, 0, 0.5]}],
     "children": [
       {"name": "Play", "components": [{"type": "UIRect", "position": [0, 120], "size": [320, 70]},
                                       {"type": "Image", "sprite": "button", "color": "#3fae55"}, {"type": "Button"}],
        "children": [{"name": "PlayLabel", "components": [{"type": "Text", "text": "Play", "fontSize": 34, "alignment": "centre"}]}]},
       {"name": "Shop", "components": [{"type": "UIRect", "position": [0, 40], "size": [320, 70]},
                                       {"type": "Image", "sprite": "button", "color": "#3fae55"}, {"type": "Button"}],
        "children": [{"name": "ShopLabel", "components": [{"type": "Text", "text": "Weapon shop", "fontSize": 30, "alignment": "centre"}]}]},
       {"name": "Locked", "components": [{"type": "UIRect", "position": [0, -40], "size": [320, 70]},
                                         {"type": "Image", "sprite": "button", "color": "#3fae55"}, {"type": "Button", "interactable": false}],
        "children": [
          {"name": "LockIcon", "components": [{"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                                               "position": [18, 0], "size": [40, 40]}, {"type": "Image", "sprite": "lock"}]},
          {"name": "LockedLabel", "components": [{"type": "Text", "text": "Night forest", "fontSize": 30, "alignment": "centre"}]}]},
       {"name": "MusicLabel", "components": [{"type": "UIRect", "position": [-170, -105], "size": [140, 40]},
                                             {"type": "Text", "text": "Music", "fontSize": 26, "alignment": "left"}]},
       {"name": "Music", "components": [{"type": "UIRect", "position": [60, -105], "size": [300, 36]},
                                        {"type": "Slider", "value": 0.7}]},
       {"name": "List", "components": [{"type": "UIRect", "position": [0, -150], "size": [460, 18]},
                                       {"type": "Scrollbar", "value": 0.3, "size": 0.25}]}]},
    {"name": "Kept", "components": [{"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                                     "position": [24, 0], "size": [200, 70]},
                                    {"type": "Image", "sprite": "button", "color": "#3fae55"},
                                    {"type": "Button", "interactable": false, "fadeWhenOff": false}],
     "children": [{"name": "KeptLabel", "components": [{"type": "Text", "text": "Play", "fontSize": 34, "alignment": "centre"}]}]},
    {"name": "Notes", "components": [{"type": "UIRect", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5],
                                      "position": [-24, 0], "size": [300, 170]},
                                     {"type": "Text", "wrap": true, "fontSize": 20, "alignment": "bottomRight",
                                      "text": "Wrapped text breaks at spaces to fit its box and keeps to the right edge."}]},
    {"name": "Faded", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "position": [24, 24], "size": [420, 40]},
                                     {"type": "Text", "text": "Faded to 40%", "fontSize": 26, "color": [1, 1, 1, 0.4]}]},
    {"name": "Gallery", "components": [{"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                        "position": [0, 84], "size": [840, 48]}],
     "children": [
       {"name": "s0", "components": [{"type": "UIRect", "position": [-390, 0], "size": [48, 48]}, {"type": "Image", "sprite": "circle", "color": "#e05a47"}]},
       {"name": "s1", "components": [{"type": "UIRect", "position": [-325, 0], "size": [48, 48]}, {"type": "Image", "sprite": "ring"}]},
       {"name": "s2", "components": [{"type": "UIRect", "position": [-260, 0], "size": [48, 48]}, {"type": "Image", "sprite": "crosshair"}]},
       {"name": "s3", "components": [{"type": "UIRect", "position": [-195, 0], "size": [48, 48]}, {"type": "Image", "sprite": "pause"}]},
       {"name": "s4", "components": [{"type": "UIRect", "position": [-130, 0], "size": [48, 48]}, {"type": "Image", "sprite": "play"}]},
       {"name": "s5", "components": [{"type": "UIRect", "position": [-65, 0], "size": [48, 48]}, {"type": "Image", "sprite": "arrowLeft"}]},
       {"name": "s6", "components": [{"type": "UIRect", "position": [0, 0], "size": [48, 48]}, {"type": "Image", "sprite": "arrowUp"}]},
       {"name": "s7", "components": [{"type": "UIRect", "position": [65, 0], "size": [48, 48]}, {"type": "Image", "sprite": "star", "color": "#ffcc33"}]},
       {"name": "s8", "components": [{"type": "UIRect", "position": [130, 0], "size": [48, 48]}, {"type": "Image", "sprite": "heart", "color": "#e05a47"}]},
       {"name": "s9", "components": [{"type": "UIRect", "position": [195, 0], "size": [48, 48]}, {"type": "Image", "sprite": "lock"}]},
       {"name": "s10", "components": [{"type": "UIRect", "position": [260, 0], "size": [48, 48]}, {"type": "Image", "sprite": "coin", "color": "#ffc933"}]},
       {"name": "s11", "components": [{"type": "UIRect", "position": [325, 0], "size": [48, 48]}, {"type": "Image", "sprite": "check", "color": "#3fae55"}]},
       {"name": "s12", "components": [{"type": "UIRect", "position": [390, 0], "size": [48, 48]}, {"type": "Image", "sprite": "cross", "color": "#e05a47"}]}]}
  ]}
]})";

// The scene file for the hunt and ad card tests. The OnScreenControls component on the canvas is
// what the hunt test looks up to learn where the stick and buttons lie. The scene holds no world
// of its own, so those tests ask shoot for the ground behind it.
constexpr const char* kHunt = R"({"objects": [
  {"name": "Hud", "components": [{"type": "Canvas"}, {"type": "OnScreenControls"}], "children": [
    {"name": "Timer", "components": [{"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                      "position": [0, -12], "size": [200, 52]}, {"type": "Image", "sprite": "panel", "color": [0, 0, 0, 0.5]}],
     "children": [{"name": "TimerText", "components": [{"type": "Text", "text": "01:30", "fontSize": 34, "alignment": "centre"}]}]},
    {"name": "Birds", "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                      "position": [16, -12], "size": [220, 44]}, {"type": "Image", "sprite": "panel", "color": [0, 0, 0, 0.5]}],
     "children": [{"name": "BirdsText", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-28, 0]},
                                                       {"type": "Text", "text": "Birds 3/10", "fontSize": 26, "alignment": "left"}]}]},
    {"name": "Health", "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                       "position": [16, -64], "size": [220, 36]},
                                      {"type": "Text", "text": "Health 100", "fontSize": 24, "alignment": "left", "color": "#a8ffb0"}]},
    {"name": "Pause", "components": [{"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                      "position": [-16, -12], "size": [56, 56]}, {"type": "Image", "sprite": "panel", "color": [0, 0, 0, 0.5]},
                                     {"type": "Button"}],
     "children": [{"name": "PauseIcon", "components": [{"type": "UIRect", "size": [34, 34]}, {"type": "Image", "sprite": "pause"}]}]},
    {"name": "Ammo", "components": [{"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                     "position": [-16, -78], "size": [180, 40]},
                                    {"type": "Text", "text": "30 / 90", "fontSize": 30, "alignment": "right"}]},
    {"name": "Crosshair", "components": [{"type": "UIRect", "size": [44, 44]},
                                         {"type": "Image", "sprite": "crosshair", "takesPointer": false}]}
  ]}
]})";

// Brightness 0..765 of the pixel at (x, y).
int brightness(const Image& img, int x, int y) {
  // Rows follow one another from the top, with `channels` bytes to a pixel. At 1280 wide with
  // three channels, pixel (3, 3) starts at (3 * 1280 + 3) * 3 = 11529. The point isn't checked
  // against the picture, so callers must pass one inside it.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) *
      static_cast<std::size_t>(img.channels);
  // The bytes are widened to int before they are added, so the sum can pass 255 without wrapping.
  return img.pixels[i] + img.pixels[i + 1] + img.pixels[i + 2];
}

// Pixels in `r` for which `test(r, g, b)` holds.
int count(const Image& img, const Rect& r, const std::function<bool(int, int, int)>& test) {
  int n = 0;
  // The rectangle is cut to the picture, so one lying partly outside is counted where it overlaps
  // and one wholly outside gives 0. Edges are truncated and the far ones left out: x = 10.6 with a
  // width of 20 covers columns 10 to 29.
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.height, static_cast<int>(r.bottom())); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(img.width, static_cast<int>(r.right())); ++x) {
      // The step is fixed at three bytes a pixel, so the picture has to be plain RGB here, whereas
      // brightness goes by the picture's own channel count.
      const std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 3;
      if (test(img.pixels[i], img.pixels[i + 1], img.pixels[i + 2])) ++n;
    }
  return n;
}

// White means above 215 in all three channels. A label that is dimmed or see-through falls below
// that, which is how the tests tell a lit label from a faded one.
int whitePixels(const Image& img, const Rect& r) {
  return count(img, r, [](int red, int green, int blue) { return red > 215 && green > 215 && blue > 215; });
}

// Looks an element up by its name in the current layout and gives its rectangle in screen pixels,
// the same coordinates the picture uses. The first match wins, so names used here should be unique
// in the scene. An unknown name marks the test as failed but lets it run on with an empty
// rectangle, in which count finds nothing.
Rect rectOf(ui::UIInput& ui, const char* name) {
  for (const ui::Element& e : ui.layout())
    if (e.object->name() == name) return {e.rect.x, e.rect.y, e.rect.width, e.rect.height};
  ADD_FAILURE() << "no element " << name;
  return {};
}

// Runs a test once for each window size, the parameter being width and height. SetUp builds a
// window, renderer, ad network and runtime for the test; load brings in a scene, and shoot draws
// one frame and reads it back for the pixel checks.
class UIScreenshots : public skytest::RuntimeTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // Either early exit, skip or failure, leaves the later members null. GoogleTest then passes over
  // the test body but still calls TearDown, which therefore checks its pointers.
  void SetUp() override {
    RuntimeTest::SetUp();
    const char* display = std::getenv("DISPLAY");
    // Under the virtual display of the test command a missing window is a fault, not a skip.
    const bool required = std::getenv("SKYHUNT_REQUIRE_DISPLAY") != nullptr;
    // An empty DISPLAY counts as unset, as neither names a display to open.
    if (display == nullptr || *display == '\0') {
      if (required) FAIL() << "no display (DISPLAY is not set)";
      GTEST_SKIP() << "no display (DISPLAY is not set)";
    }
    WindowSettings settings;
    settings.title = "Skyhunt interface check";
    settings.width = GetParam().first;
    settings.height = GetParam().second;
    // The size has to stay fixed, since the checks compare pixels with a layout worked out for
    // exactly this width and height.
    settings.resizable = false;
    settings.vsync = false;
    std::string error;
    window_ = std::make_unique<Window>();
    if (!window_->open(settings, &error)) {
      if (required) FAIL() << "no GL window: " << error;
      GTEST_SKIP() << "no GL window: " << error;
    }
    // The renderer comes after the window because it draws with the window's GL context.
    renderer_ = std::make_unique<Renderer>();
    ASSERT_TRUE(renderer_->init(&error)) << error;
    // The size in real pixels can differ from the size asked for, for example when the display is
    // smaller than the window. The test stops there instead of judging a picture of another size.
    window_->drawableSize(w_, h_);
    ASSERT_EQ(w_, settings.width) << "the display is too small for this check";
    ASSERT_EQ(h_, settings.height);

    // The ad network is shared by the whole process, so it is cleared before and after a test to
    // keep one test's ads out of the next.
    AdNetwork::reset();
    AdNetworkSettings ads;
    // Requests are filled without a wait, so an ad is ready after the frame or two the tests run
    // following a load.
    ads.testMode = AdTestMode::AlwaysFill;
    ads.loadLatency = 0.0;
    AdNetwork::configure(ads);
    // The scene list and both scenes have to be on disk before the runtime starts on this folder.
    dir_.write("build.json", R"({"scenes": ["Menu", "Hunt"]})");
    dir_.write("Menu.json", kMenu);
    dir_.write("Hunt.json", kHunt);
    startRuntime(dir_.str());
    // Borrowed from the runtime, so it must not be used once runtime_ is reset.
    ui_ = runtime().system<ui::UIInput>();
    ASSERT_NE(ui_, nullptr);
    ui_->setScreenSize(static_cast<float>(w_), static_cast<float>(h_));
    // Lets go of any finger the on-screen controls still hold, so a test starts with nothing
    // pressed. TearDown does the same, because the hunt test ends with three fingers down.
    ui::handleOverlayPointer(*ui_, ui::PointerKind::Cancel, 0, Vec2(0.0f));
  }
  // Takes things down in the reverse of the order they were built: the pointers are released while
  // the runtime still owns the UIInput, and the renderer shuts down while the window's GL context
  // still exists.
  void TearDown() override {
    if (ui_) ui::handleOverlayPointer(*ui_, ui::PointerKind::Cancel, 0, Vec2(0.0f));
    runtime_.reset();
    if (renderer_) renderer_->shutdown();
    renderer_.reset();
    window_.reset();
    AdNetwork::reset();
    RuntimeTest::TearDown();
  }

  // The frame after loading lets the new scene's objects run once before a test looks them up or
  // draws them.
  void load(const char* scene) {
    runtime().scenes().loadNow(scene);
    frames(1);
  }

  // Draws the interface over a plain world (or the ground seen from a hunter's eyes) and keeps
  // the picture as `name`.
  Image shoot(const std::string& name, bool ground = false) {
    Renderer& r = *renderer_;
    // Draws the frame by hand, because the scenes have no world to show. The interface goes in
    // after endWorld, so it lies over the ground, and before endFrame, so it is part of the
    // picture.
    if (ground) {
      r.beginFrame(w_, h_);
      r.setEnvironment(Environment{});
      CameraView eye;
      // Eye height, 1.7 above the ground at the origin.
      eye.position = Vec3(0.0f, 1.7f, 0.0f);
      eye.farPlane = 400.0f;
      r.setCamera(eye);
      r.submit(r.findMesh("terrain"), Mat4(1.0f));
      r.endWorld();
      ui::drawInterface(r, *ui_, static_cast<float>(runtime().time().realTime));
      r.endFrame();
    } else {
      SceneDraw().draw(r, runtime(), w_, h_);  // the window's own path, interface included
    }
    Image image;
    std::string error;
    EXPECT_TRUE(r.captureFrame(image, &error)) << error;
    // The size is part of the name, as in ui_menu_1280x720.png, so the runs at different sizes
    // don't overwrite one another's pictures.
    const std::string file = name + "_" + std::to_string(w_) + "x" + std::to_string(h_) + ".png";
    // With the variable unset or empty no file is written, and the test works on the picture in
    // memory.
    if (const char* keep = std::getenv("SKYHUNT_SCREENSHOT_DIR"); keep && *keep) {
      EXPECT_TRUE(r.saveScreenshot((std::filesystem::path(keep) / file).string(), &error)) << error;
    }
    // The swap has to follow both captures, since GL leaves the back buffer's contents undefined
    // after it.
    window_->swapBuffers();
    return image;
  }

  skytest::TempDir dir_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  // Owned by the runtime; null when SetUp stopped early.
  ui::UIInput* ui_ = nullptr;
  // The window's drawable size in pixels, used for layouts, file names and edge checks.
  int w_ = 0;
  int h_ = 0;
};

// Takes one picture with Shop held down, then compares the buttons within it: Play is the plain
// look, Shop the pressed one, Locked the switched-off one, and Kept a switched-off one told not to
// fade.
TEST_P(UIScreenshots, MenuShowsEveryWidgetLegibly) {
  load("Menu");
  const Rect shop = rectOf(*ui_, "Shop");
  // The frame after the press lets the button take its held look before the picture is drawn.
  ui_->pointerDown(1, shop.centre());  // held down: the pressed look
  frames(1);
  const Image img = shoot("ui_menu");
  // Lifted at the screen's corner, away from Shop, and after the picture, so the release doesn't
  // show in it.
  ui_->pointerUp(1, Vec2(0.0f));

  // Screen pixels per canvas unit, from Play's height of 70 units. Pixel counts grow with the
  // area, hence s * s below: at a scale of 1.5 the 250 asked of Play's label becomes 562.
  const float s = rectOf(*ui_, "Play").height / 70.0f;
  const Rect play = rectOf(*ui_, "Play"), locked = rectOf(*ui_, "Locked");
  // White labels on the buttons: a word's worth of lit pixels, more as the screen grows.
  EXPECT_GT(whitePixels(img, play), static_cast<int>(250 * s * s)) << "no label on the play button";
  // The bar is higher than Play's because "Weapon shop" has more letters, and it must be met even
  // while the button is held.
  EXPECT_GT(whitePixels(img, shop), static_cast<int>(400 * s * s));
  // The rectangle takes in the lock icon as well, so the icon has to be dimmed along with the
  // label. If Play shows 900 white pixels, Locked must show fewer than 90.
  EXPECT_LT(whitePixels(img, locked), whitePixels(img, play) / 10) << "a switched-off button's label is dimmed";
  // One that shows its own state (a locked card) is drawn as it is, its label as bright as Play's.
  const Rect kept = rectOf(*ui_, "Kept");
  // Multiplied before dividing, to lose less to whole-number division: 900 white pixels on Play
  // ask for more than 675 here.
  EXPECT_GT(whitePixels(img, kept), whitePixels(img, play) * 3 / 4) << "a kept look is not dimmed";
  // The button colour #3fae55 is 63, 174, 85, which leads red by 111 and blue by 89, so it passes
  // with room for shading. Half the rectangle is enough, as the label and the rounded shape take
  // up the rest.
  const auto green = [](int red, int g, int blue) { return g > red + 60 && g > blue + 40; };
  EXPECT_GT(count(img, play, green), static_cast<int>(play.width * play.height * 0.5f));
  // Brightness beside the label, left of any icon.
  const auto plate = [&](const Rect& r) {
    // Averages six rows around the middle, 10 units in from the left edge. The lock icon starts 18
    // units in, so the sample meets bare button.
    int sum = 0;
    for (int dy = -3; dy < 3; ++dy)
      sum += brightness(img, static_cast<int>(r.x + 10 * s), static_cast<int>(r.centre().y) + dy);
    return sum / 6;
  };
  // At least 15% darker than Play. Were Play's plate its plain colour, a sum of 322, Shop's would
  // have to be 273 or less.
  EXPECT_LT(plate(shop), plate(play) * 0.85f) << "the held button looks pressed";
  EXPECT_LT(plate(locked), plate(shop)) << "the switched-off button looks off";
  // The slider's fill runs to 70% of its track.
  const Rect music = rectOf(*ui_, "Music");
  // Loose enough to take both the slider's fill and the title's #ffcc33, which is 255, 204, 51.
  const auto gold = [](int red, int g, int blue) { return red > 200 && g > 140 && blue < 110; };
  // The slider stands at 0.7, so gold must appear in the first 60% of the track and be absent from
  // the last 20%. The stretch between is left unchecked, as the fill ends there: on a track 300
  // units wide that is 180 to 240.
  EXPECT_GT(count(img, {music.x, music.y, music.width * 0.6f, music.height}, gold), 0);
  EXPECT_EQ(count(img, {music.x + music.width * 0.8f, music.y, music.width * 0.2f, music.height}, gold), 0);
  // The title in gold, nothing cut at the screen's edges.
  EXPECT_GT(count(img, rectOf(*ui_, "Title"), gold), static_cast<int>(1500 * s * s));
  // This looks at the layout rectangles, not at pixels, so an element that runs off the screen is
  // caught even if the part outside would have drawn nothing.
  for (const char* name : {"Title", "Coins", "Panel", "Notes", "Faded", "Gallery"}) {
    const Rect r = rectOf(*ui_, name);
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.right() <= static_cast<float>(w_) && r.bottom() <= static_cast<float>(h_))
        << name;
  }
}

// Holds three fingers at once, on the stick, the fire button and the look pad, each under its own
// id so that the overlay can follow them apart, then checks the buttons by colour.
TEST_P(UIScreenshots, HuntShowsTheTouchControlsOverTheWorld) {
  load("Hunt");
  auto* controls = runtime().findFirst<ui::OnScreenControls>();
  ASSERT_NE(controls, nullptr);
  // Gives the controls' places in pixels for this screen size; both the touches and the picture
  // checks below rely on them.
  const ui::TouchLayout l = ui::touchLayout(*controls, Vec2(static_cast<float>(w_), static_cast<float>(h_)));
  ASSERT_TRUE(ui::handleOverlayPointer(*ui_, ui::PointerKind::Down, 1, l.stickCentre));
  // Pushes the stick right and up, as y grows downward on the screen. The offset is about 0.71 of
  // the radius long, so the finger stays inside the stick's circle.
  ASSERT_TRUE(
      ui::handleOverlayPointer(*ui_, ui::PointerKind::Move, 1, l.stickCentre + Vec2(0.55f, -0.45f) * l.stickRadius));
  // The fire button is taken by its place at the front of the list, so the red checks below depend
  // on that order.
  const Vec2 fire = l.buttons.front().centre;
  ASSERT_TRUE(ui::handleOverlayPointer(*ui_, ui::PointerKind::Down, 2, fire));
  // A point well inside the look pad, 30% across and 40% down.
  const Vec2 look(l.lookPad.x + l.lookPad.width * 0.3f, l.lookPad.y + l.lookPad.height * 0.4f);
  ASSERT_TRUE(ui::handleOverlayPointer(*ui_, ui::PointerKind::Down, 3, look));
  frames(1);
  const Image img = shoot("ui_hunt", true);

  const float r = l.buttons.front().radius;
  const auto red = [](int rr, int g, int b) { return rr > 150 && rr > g + 60 && rr > b + 60; };
  // The box around the circle holds 4 * r * r pixels and the circle about 3.14 * r * r, so roughly
  // a third of the button has to be red. With r = 60 that is more than 3600 pixels.
  EXPECT_GT(count(img, {fire.x - r, fire.y - r, 2 * r, 2 * r}, red), static_cast<int>(r * r));
  EXPECT_GT(whitePixels(img, {fire.x - r, fire.y - r * 0.4f, 2 * r, r * 0.8f}), 20) << "no label on fire";
  // The searched strip is 1.6 radii wide and 0.6 high around the centre, where the label is drawn.
  for (const auto& b : l.buttons) {
    EXPECT_GT(whitePixels(
                  img, {b.centre.x - b.radius * 0.8f, b.centre.y - b.radius * 0.3f, b.radius * 1.6f, b.radius * 0.6f}),
              10)
        << b.label;
  }
  EXPECT_GT(whitePixels(img, rectOf(*ui_, "TimerText")), 80);
  // The body's buttons (JUMP, CROUCH, WEAPON) are blue; the gun's ZOOM and RELOAD keep a dark
  // face in an amber ring.
  const auto blue = [](int rr, int g, int b) { return b > 90 && b > rr + 40 && b > g + 15; };
  const auto amber = [](int rr, int g, int b) { return rr > 140 && rr > g && rr > b + 60; };
  for (const auto& b : l.buttons) {
    // A strip below the label, from 0.35 to 0.65 of the radius under the centre. Its far corners
    // are about 0.88 of the radius out, so it stays within the round button and off the ring.
    const Rect face{b.centre.x - b.radius * 0.6f, b.centre.y + b.radius * 0.35f, b.radius * 1.2f, b.radius * 0.3f};
    // A narrow upright box over the button's right edge, from 0.9 to 1.05 of the radius, so that
    // it crosses the ring.
    const Rect rim{b.centre.x + b.radius * 0.9f, b.centre.y - b.radius * 0.2f, b.radius * 0.15f, b.radius * 0.4f};
    if (b.style == ui::TouchStyle::Body) {
      EXPECT_GT(count(img, face, blue), static_cast<int>(face.width * face.height * 0.5f)) << b.label;
    } else if (b.control != ui::TouchControl::Fire) {
      // One blue pixel is enough to fail, since these buttons must not be taken for the body's.
      // Fire is left out, its red face having been checked above.
      EXPECT_EQ(count(img, face, blue), 0) << b.label;
      EXPECT_GT(count(img, rim, amber), 0) << b.label;
    }
  }
}

// Shows a full-screen ad and closes it by its own button, then a rewarded video stopped partway
// through its countdown. The first must be gone before the second is shown.
TEST_P(UIScreenshots, AdCardsCoverTheScreenWithTheirLabelAndClose) {
  load("Hunt");
  AdInterstitial interstitial("ca-app-pub-test/interstitial");
  interstitial.load(AdLoadRequest());
  frames(2);
  ASSERT_TRUE(interstitial.isLoaded());
  interstitial.show();
  frames(1);
  const Image card = shoot("ui_ad_interstitial", true);
  const AdCardLayout l = adCardLayout(Vec2(static_cast<float>(w_), static_cast<float>(h_)));
  // A corner pixel that would show the scene behind if the card didn't reach the edges; 60 out of
  // 765 is close to black.
  EXPECT_LT(brightness(card, 3, 3), 60) << "the card covers the game";
  EXPECT_GT(whitePixels(card, l.close), static_cast<int>(l.close.width * l.close.height * 0.4f));
  EXPECT_GT(whitePixels(card, l.header), 300);
  // The press and the release both land on the close box and both must be taken by the overlay.
  // After them no ad is showing.
  ASSERT_TRUE(ui::handleOverlayPointer(*ui_, ui::PointerKind::Down, 1, l.close.centre()));
  ASSERT_TRUE(ui::handleOverlayPointer(*ui_, ui::PointerKind::Up, 1, l.close.centre()));
  EXPECT_FALSE(AdNetwork::showing());
  frames(1);

  // A single shared object, unlike the interstitial, so the ad unit is named when loading.
  AdRewardedVideo& video = AdRewardedVideo::instance();
  video.load(AdLoadRequest(), "ca-app-pub-test/rewarded");
  frames(2);
  ASSERT_TRUE(video.isLoaded());
  video.show();
  frames(75);  // 1.25 s in: "Reward in 4 s"
  ASSERT_TRUE(AdNetwork::showing());
  EXPECT_EQ(adSecondsShown(*AdNetwork::showing()), 4);
  const Image playing = shoot("ui_ad_video", true);
  EXPECT_GT(whitePixels(playing, l.countdown), 150) << "no countdown";
  // The same box had to be at least 40% white on the interstitial. Here a single white pixel in
  // its last 20 columns fails the test.
  EXPECT_EQ(whitePixels(playing, {l.close.right() - 20.0f, l.close.y, 20.0f, l.close.height}), 0)
      << "no close control before the countdown ends";
}

TEST_P(UIScreenshots, BannerSitsInItsSlotLabelled) {
  load("Menu");
  AdBanner banner("ca-app-pub-test/banner", AdSize::smartBanner(), AdPosition::Bottom);
  banner.load(AdLoadRequest());
  frames(1);
  shoot("ui_banner");  // the first frame tells the network the screen's size
  frames(1);
  const Image img = shoot("ui_banner");
  const std::vector<BannerSlot> slots = AdNetwork::banners();
  // Stops the test unless there is exactly one banner, because the lines below read slots[0].
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0].width, w_);
  const Rect slot{static_cast<float>(slots[0].x), static_cast<float>(slots[0].y), static_cast<float>(slots[0].width),
                  static_cast<float>(slots[0].height)};
  // With y growing downward, a bottom edge equal to the window's height puts the banner flush with
  // the bottom of the screen.
  EXPECT_EQ(slot.bottom(), static_cast<float>(h_));
  // Dark pixels are the label's letters, while the check after it wants more than half the banner
  // white behind them.
  const int dark = count(img, slot, [](int r, int g, int b) { return r + g + b < 200; });
  EXPECT_GT(dark, 100) << "no label on the banner";
  EXPECT_GT(whitePixels(img, slot), static_cast<int>(slot.width * slot.height * 0.5f));
}

// The shapes are 16:9, 20:9 and 4:3, so the layout is tried on a wide phone and a squarer screen
// too.
INSTANTIATE_TEST_SUITE_P(Sizes, UIScreenshots,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(2400, 1080),
                                           std::make_pair(1280, 960)),
                         [](const auto& size) {
                           // Gives names such as 1280x720; GoogleTest allows letters, digits and
                           // underscores there.
                           return std::to_string(size.param.first) + "x" + std::to_string(size.param.second);
                         });

}  // namespace
}  // namespace sky
