/*
 * Holds small, mostly independent scene components. Those that move or play something work from
 * onStep(), while the release icons are settled once on the first frame and the panel helpers act
 * when their operation is called. Objects and components are reached through references checked
 * for null, so an unset one makes the step do nothing. The static block at the end registers the
 * types, with the fields and operations a scene can name.
 */
#include "presentation/Decoration.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <glm/gtc/noise.hpp>

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/render/PointLight.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/Canvas.h"

namespace sky {

namespace {
// The build index of the third environment's hunt, the one scene where the canvas goes through
// the camera.
constexpr int kCameraCanvasScene = 4;

// Runs every frame from its callers; the isPlaying test keeps the cross-fade from being started
// afresh each time.
void loopClip(Component& c, const std::string& clip, float fade) {
  ClipPlayer* player = c.object().get<ClipPlayer>();
  if (player && !clip.empty() && !player->isPlaying(clip)) player->crossFade(clip, fade);
}
}  // namespace

// Maps -1..1 onto 0..1: noise -0.5 gives 0.25, and 0 gives 0.5.
float noise01(float x, float y) { return 0.5f + 0.5f * glm::perlin(glm::vec2(x, y)); }

// Despite its name this is no intensity: it picks the row of the noise plane that this light walks
// along, so that lights do not flicker in step.
void Lightflicker::onFirstFrame() { randomintensity = Random::range(0.0f, 6.0f); }

void Lightflicker::onStep() {
  mylight = object().get<PointLight>();
  PointLight* light = mylight.get();
  if (!light) return;
  // Perlin noise can pass its nominal range slightly; the clamp keeps the light within its two
  // limits.
  const float n = std::clamp(noise01(randomintensity, static_cast<float>(rt().time().realTime)), 0.0f, 1.0f);
  // With the default limits 0.5 and 2.5, n = 0.25 gives 0.5 + 2 * 0.25 = 1.0.
  light->intensity = minFlickerIntensity + (maxFlickerIntensity - minFlickerIntensity) * n;
}

void MainMenuFox::onFirstFrame() {
  if (ClipPlayer* player = object().get<ClipPlayer>(); player && !animationName.empty())
    player->crossFade(animationName, 0.3f);
}
void MainMenuFox::onStep() { loopClip(*this, animationName, 0.3f); }
void TestAnimations::onStep() { loopClip(*this, animName, 0.5f); }

std::optional<std::int64_t> localMidnight(int year, int month, int day) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // The signs are tested on the ints, since the casts to unsigned above lose them; ok() turns away
  // days the month does not have. This must come before mktime, which would roll 31 February over
  // into March.
  if (month < 1 || day < 1 || year < 1 || year > 9999 || !date.ok()) return std::nullopt;
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 1 January 2000 becomes 100, 0, 1.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_isdst = -1;  // whatever the local clock keeps on that day
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(t);
}

void MarketingScript::onFirstFrame() {
  const std::optional<std::int64_t> midnight = localMidnight(Year, Month, Day);
  if (!midnight) return;  // not a date: nothing is shown
  releaseDate = *midnight;
  // Looked at once: icons stay as the scene set them before the date, and a menu left open over
  // midnight does not bring them up.
  if (releaseDate > Clock::nowSeconds()) return;
  for (const ObjectRef& icon : marketingICONS)
    if (SceneObject* o = icon.get()) o->setActive(true);
}

void MenuCameraRotate::onFirstFrame() { rt().device().setSleepTimeout(SleepTimeout::Never); }

void MenuCameraRotate::onStep() {
  Transform& t = transform();
  // Multiplying on the right turns about the object's own y axis. At 7 degrees a second of game
  // time a full turn takes about 51 seconds.
  t.setRotation(t.rotation() * glm::angleAxis(glm::radians(7.0f * rt().time().gameDelta), Vec3(0, 1, 0)));
}

// Keeps a camera the scene gave; otherwise looks again each frame until there is a main one.
void MyUICameraSettings::takeMainCamera() {
  if (!cam) cam = ViewCamera::main();
}

void MyUICameraSettings::onFirstFrame() {
  takeMainCamera();
  // Goes from 1 to 2 as the main menu is switched on; with any other value in the scene the menu
  // is left alone.
  if (ab != 1) return;
  ab = 2;
  if (SceneObject* m = mainMenu.get()) m->setActive(true);
}

void MyUICameraSettings::onStep() {
  takeMainCamera();
  ui::Canvas* canvas = object().get<ui::Canvas>();
  if (!canvas) return;
  if (rt().scenes().activeIndex() != kCameraCanvasScene) {
    canvas->drawAsOverlay();
    return;
  }
  // With no camera yet, the canvas keeps the mode it had.
  if (ViewCamera* c = cam.get()) canvas->drawThroughCamera(&c->object());
}

void VerticalScrolling::OpenPanel() {
  // Two empty references compare equal as well, so nothing happens then. The current item is not
  // hidden here.
  if (currentitem.get() == selecteditem.get()) return;
  if (SceneObject* s = selecteditem.get()) s->setActive(true);
}

void PanelCloser::ClosePanel() {
  if (SceneObject* p = panel.get()) p->setActive(false);
}

// Runs during static initialisation; the returned bool exists just to give the lambda a variable
// to initialise.
static const bool registered = [] {
  registerComponent<Lightflicker>("Lightflicker", [](auto& t) {
    t.field("minFlickerIntensity", &Lightflicker::minFlickerIntensity)
        .field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity)
        .field("mylight", &Lightflicker::mylight)
        .field("randomintensity", &Lightflicker::randomintensity);
  });
  registerComponent<MainMenuFox>("MainMenuFox", [](auto& t) { t.field("animationName", &MainMenuFox::animationName); });
  registerComponent<TestAnimations>("TestAnimations", [](auto& t) { t.field("animName", &TestAnimations::animName); });
  // releaseDate is left out because the first frame works it out from the three numbers.
  registerComponent<MarketingScript>("MarketingScript", [](auto& t) {
    t.field("marketingICONS", &MarketingScript::marketingICONS)
        .field("Day", &MarketingScript::Day)
        .field("Month", &MarketingScript::Month)
        .field("Year", &MarketingScript::Year);
  });
  registerComponent<MenuCameraRotate>("MenuCameraRotate", [](auto&) {});
  registerComponent<MyUICameraSettings>("MyUICameraSettings", [](auto& t) {
    t.field("cam", &MyUICameraSettings::cam)
        .field("ab", &MyUICameraSettings::ab)
        .field("mainMenu", &MyUICameraSettings::mainMenu);
  });
  registerComponent<VerticalScrolling>("VerticalScrolling", [](auto& t) {
    t.field("currentitem", &VerticalScrolling::currentitem)
        .field("selecteditem", &VerticalScrolling::selecteditem)
        .op("OpenPanel", &VerticalScrolling::OpenPanel);
  });
  registerComponent<PanelCloser>(
      "PanelCloser", [](auto& t) { t.field("panel", &PanelCloser::panel).op("ClosePanel", &PanelCloser::ClosePanel); });
  registerComponent<DrawGizmoz>("DrawGizmoz", [](auto&) {});
  registerComponent<DrawGizmozSmall>("DrawGizmozSmall", [](auto&) {});
  registerComponent<AnalyticsChecker>("AnalyticsChecker", [](auto&) {});
  registerComponent<QuitPopupScript>("QuitPopupScript", [](auto&) {});
  registerComponent<ReferencedFrom>("ReferencedFrom", [](auto&) {});
  return true;
}();

}  // namespace sky
