// Every screen of both lines, reached the way a player reaches it, laid out on a tablet (4:3), a
// phone (16:9) and a long phone (20:9): each button a finger can reach lies whole on the screen,
// apart from the others, with its own label inside it; no text runs off the screen; a popup's
// panel is solid and nothing beneath it takes a touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameInstances.h"
#include "classic/HuntEnd.h"
#include "frontend/CarouselItem.h"
#include "platform/core/Registry.h"
#include "platform/render/Font.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

// Walks the game's scenes by pressing buttons by name, then measures the live UI at three screen
// shapes. A test loads a scene with `open`, moves on with `press`, and calls `check` for the
// layout rules and `checkPopup` for the rules of a panel lying over other things. Each step starts
// from the state the step before it left, so the order of presses is part of the test. The checks
// change the screen size in the shared UIInput and put it back, so later presses happen at the
// size they found. One font serves the whole suite for measuring text.
struct Shape {
  const char* name;
  Vec2 size;
};
const Shape kShapes[] = {{"2048x1536", {2048, 1536}}, {"1280x720", {1280, 720}}, {"2400x1080", {2400, 1080}}};

// Counts only a shared area more than half a pixel deep on both axes, so neighbours that touch or
// round into each other pass. With `a` ending at x 100 and `b` starting at 99.6, w is 0.4 and they
// do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
  const float w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const float h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}
// Allows one pixel of rounding on every side.
bool inside(const Rect& in, const Rect& out) {
  return in.x >= out.x - 1.0f && in.y >= out.y - 1.0f && in.right() <= out.right() + 1.0f &&
         in.bottom() <= out.bottom() + 1.0f;
}
// Rectangles that do not meet give a zero width or height, never a negative one.
Rect clippedTo(const Rect& r, const Rect& clip) {
  const float x = std::max(r.x, clip.x), y = std::max(r.y, clip.y);
  return Rect{x, y, std::max(0.0f, std::min(r.right(), clip.right()) - x),
              std::max(0.0f, std::min(r.bottom(), clip.bottom()) - y)};
}
// The climb starts at `o` itself, so an object counts as under itself as well as under each
// ancestor.
bool under(const SceneObject& o, const SceneObject& top) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->object() == &top) return true;
  return false;
}

class ScreenLayout : public skytest::GameRuntimeTest {
 protected:
  // The atlas is built once for the suite, because the checks only read it to measure text.
  static void SetUpTestSuite() {
    font_ = new FontAtlas();
    std::string error;
    ASSERT_TRUE(font_->buildEmbedded(&error)) << error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  void open(const std::string& scene) {
    runtime().scenes().loadNow(scene);
    frames(3);
  }
  // The assertion leaves only this helper, not the test that called it: after a missing button the
  // later steps still run, so read the first failure in a log first.
  void press(const std::string& name, double settle = 0.6) {
    ASSERT_TRUE(runtime().system<ui::UIInput>()->pressButtonNamed(name)) << name;
    runFor(settle);
  }
  // Gives null when the scene has no such component; the cast relies on having asked `collect` for
  // exactly T's type.
  template <class T>
  T* first() {
    std::vector<Component*> found;
    runtime().collect(TypeInfo::of<T>(), found, false);
    return found.empty() ? nullptr : static_cast<T*>(found.front());
  }
  // The animals are all gathered before the first message goes out, so what a kill changes in the
  // scene cannot disturb the search.
  void downAll() {
    std::vector<SceneObject*> q;
    runtime().findAllWithTag("Animal", q);
    for (SceneObject* o : q) o->send("Damage", 1000.0f);
  }

  // The screen as it stands, at each shape; `where` names it in failures.
  void check(const std::string& where) {
    auto* ui = runtime().system<ui::UIInput>();
    const Vec2 before = ui->screenSize();
    for (const Shape& shape : kShapes) {
      // No frame runs between the shapes, so all three measure the same moment of the game.
      ui->setScreenSize(shape.size.x, shape.size.y);
      checkNow(where + " at " + shape.name, Rect{0.0f, 0.0f, shape.size.x, shape.size.y});
    }
    ui->setScreenSize(before.x, before.y);
  }

  void checkNow(const std::string& at, const Rect& screen) {
    auto* ui = runtime().system<ui::UIInput>();
    // Must outlive `reachable`, which holds pointers into it, and must not change while they are
    // in use.
    const std::vector<ui::Element> all = ui->layout();
    // The buttons a finger can reach: the top-most thing under the middle of what shows of them
    // is the button or a part of it.
    std::vector<const ui::Element*> reachable;
    for (const ui::Element& e : all) {
      const auto* b = e.object->get<ui::Button>();
      const Rect shows = e.visible();
      if (!b || !b->isLive() || shows.width < 0.5f || shows.height < 0.5f) continue;
      const SceneObject* top = ui->objectAt(shows.centre());
      if (top && under(*top, *e.object)) reachable.push_back(&e);
    }
    // Without this a screen with nothing to press would pass, since the button loops below would
    // have nothing to go through.
    EXPECT_FALSE(reachable.empty()) << at << ": no button to press";
    for (const ui::Element* b : reachable) {
      const std::string& name = b->object->name();
      // A button in a clipped row may reach past the screen as long as the part that shows does
      // not.
      EXPECT_TRUE(inside(b->rect, screen) || (b->clipped && inside(b->visible(), screen)))
          << at << ": '" << name << "' runs off the screen";
      for (const ui::Element* other : reachable) {
        // Both pointers lie in `all`, so comparing them takes each pair once and skips a button
        // against itself.
        if (other >= b) continue;
        // The cards of a carousel slide under each other; the carousel checks keep them apart.
        if (b->object->get<CarouselItem>() && other->object->get<CarouselItem>()) continue;
        // A button nested in another is bound to lie on it.
        if (under(*b->object, *other->object) || under(*other->object, *b->object)) continue;
        EXPECT_FALSE(overlaps(b->visible(), other->visible()))
            << at << ": '" << name << "' lies on '" << other->object->name() << "'";
      }
    }
    for (const ui::Element& e : all) {
      const auto* label = e.object->get<ui::Text>();
      if (!label || !label->isLive() || label->text.empty() || label->currentColor().w <= 0.01f) continue;
      // Measures the text as laid out, not the element's rectangle, which the text may overflow.
      const Rect ink = ui::textExtent(*font_, *label, e.rect, e.scale);
      if (e.clipped && !overlaps(ink, e.clip)) continue;  // slid out of its row: not shown
      EXPECT_TRUE(inside(e.clipped ? clippedTo(ink, e.clip) : ink, screen))
          << at << ": \"" << label->text << "\" runs off the screen";
      // A button's caption (its own or its direct child's) stays inside the button.
      const Transform* parent = e.object->transform().parent();
      // The label's own button wins over its parent's. A label nested deeper has no owner here and
      // is held only to the screen's edges.
      const SceneObject* owner = e.object->get<ui::Button>()                    ? e.object
                                 : parent && parent->object().get<ui::Button>() ? &parent->object()
                                                                                : nullptr;
      if (!owner) continue;
      for (const ui::Element* b : reachable) {
        // Compares the unclipped text with the unclipped button, so a caption in a half-hidden row
        // is still judged whole. Captions of buttons that cannot be reached are not compared.
        if (b->object == owner) {
          EXPECT_TRUE(inside(ink, b->rect)) << at << ": \"" << label->text << "\" runs past '" << owner->name() << "'";
        }
      }
    }
  }

  // A popup as a player meets it: its panel is solid, a dimming cover lies over the whole screen
  // beneath it, and no button outside the popup takes a touch anywhere.
  void checkPopup(const std::string& where, const std::string& popupName, const std::string& panelName = "") {
    SceneObject* popup = runtime().find(popupName);
    ASSERT_NE(popup, nullptr) << where << ": no " << popupName;
    // With no panel name given, the popup object must itself carry the solid image.
    SceneObject* panel = panelName.empty() ? popup : runtime().find(panelName);
    ASSERT_NE(panel, nullptr) << where << ": no " << panelName;
    auto* ui = runtime().system<ui::UIInput>();
    const Vec2 before = ui->screenSize();
    for (const Shape& shape : kShapes) {
      ui->setScreenSize(shape.size.x, shape.size.y);
      const std::string at = where + " at " + shape.name;
      // Stays null when the panel is absent from the layout or has no image; both fail below.
      const ui::Image* solid = nullptr;
      // Draw order: what comes after the popup lies over it (a coin count kept in view).
      std::vector<const SceneObject*> order;
      for (const ui::Element& e : ui->layout()) {
        order.push_back(e.object);
        if (e.object == panel) solid = e.object->get<ui::Image>();
      }
      // An object absent from the layout gets the index past the end, so it counts as drawn after
      // everything listed.
      const auto drawnAt = [&](const SceneObject* o) {
        return std::find(order.begin(), order.end(), o) - order.begin();
      };
      ASSERT_NE(solid, nullptr) << at << ": " << panel->name() << " has no panel";
      EXPECT_GE(solid->currentColor().w, 0.999f) << at << ": " << panel->name() << " is see-through";
      // A grid of touches over the screen finds the popup or its cover, never what lies beneath.
      std::vector<std::string> beneath;
      int uncovered = 0;
      // Both fractions run from 0.02 to 0.98 in 17 steps, 289 touches in all. At 1280x720 they
      // stand 76.8 pixels apart across and 43.2 down, so a smaller gap in the cover can fall
      // between them.
      for (float fx = 0.02f; fx < 1.0f; fx += 0.06f)
        for (float fy = 0.02f; fy < 1.0f; fy += 0.06f) {
          const Vec2 p(fx * shape.size.x, fy * shape.size.y);
          const SceneObject* top = ui->objectAt(p);
          // A point fails when nothing is there, or when its top object is outside the popup and
          // drawn before it. A cover therefore has to belong to the popup or come later in the
          // draw order.
          if (!top || (!under(*top, *popup) && drawnAt(top) < drawnAt(popup))) ++uncovered;
          // Asked separately from the cover: a widget drawn over the popup passes the draw-order
          // test but must still not take a touch.
          const ui::Selectable* w = ui->widgetAt(p);
          // Each name is kept once, so a wide button hit by many grid points gives one failure.
          if (w && !under(w->object(), *popup) &&
              std::find(beneath.begin(), beneath.end(), w->object().name()) == beneath.end())
            beneath.push_back(w->object().name());
        }
      EXPECT_EQ(uncovered, 0) << at << ": " << popupName << " leaves what lies beneath undimmed";
      for (const std::string& name : beneath)
        ADD_FAILURE() << at << ": '" << name << "' takes a touch beside " << popupName;
    }
    ui->setScreenSize(before.x, before.y);
  }

  static FontAtlas* font_;
};
FontAtlas* ScreenLayout::font_ = nullptr;

// ---------------------------------------------------------------- the bird line's menus

TEST_F(ScreenLayout, TheBirdMenusFromTheMainMenuToTheLevels) {
  open("MainMenu");
  runFor(0.5);
  check("main menu");
  press("Quit");
  check("exit popup");
  checkPopup("exit popup", "Exit Popup", "Panel");
  press("No");
  press("Settings");
  check("menu settings");
  press("MoreSettings");
  check("settings screen");
  checkPopup("settings screen", "Settings Panel");
  press("SettingsControls");
  check("settings' controls page");
  checkPopup("settings' controls page", "Controls Panel");
  // Closes the pages in the reverse of the order they were opened, so that the environment cards
  // can be pressed again.
  press("ControlsBack");
  press("SettingsClose");
  press("Back");
  press("Environment 1");
  check("bird selection");
  press("Crow");
  check("level selection");
}

TEST_F(ScreenLayout, TheShopItsTabsAndItsPopups) {
  open("MainMenu");
  runFor(0.5);
  press("Shop");
  check("shop");
  for (const char* tab : {"PrimaryTab", "GrenadeTab", "SecondaryTab"}) {
    press(tab);
    check(std::string("shop on ") + tab);
  }
  // The loop ended on the secondary tab; the AK47 is an item of the primary one.
  press("PrimaryTab");
  press("PrimaryItems AK47");
  check("shop on the AK47");
  checkPopup("shop", "Shop");
  press("BuyAK47");
  check("buy confirmation");
  checkPopup("buy confirmation", "BuyPrimaryPopup", "BuyPrimaryPopup Panel");
  // Leads to the coin warning only while the starting balance is below the AK47's price.
  press("BuyPrimaryYes");
  check("not enough coins");
  checkPopup("not enough coins", "NotEnoughCoins", "NotEnoughCoins Panel");
  press("NotEnoughFreeCash");
  check("free cash from the shop");
  checkPopup("free cash from the shop", "FreeCash");
}

TEST_F(ScreenLayout, DailyRewardAndFreeCashWithTheirPopups) {
  open("MainMenu");
  runFor(0.5);
  press("Daily Reward");
  check("daily reward");
  checkPopup("daily reward", "DailyReward");
  press("DailyRewardBack");
  press("FreeCashButton");
  check("free cash");
  checkPopup("free cash", "FreeCash");
  press("WatchButton");
  check("free cash video dialog");
  checkPopup("free cash video dialog", "WatchDialog", "WatchDialog Panel");
}

// On a phone every button of the settings screen, on both its pages, is at least 9 mm across and
// 2.5 mm clear of the next, as the hunt's touch buttons are: a 6.1-inch screen (its diagonal) at
// 1280x720, 2400x1080 and 1280x960.
TEST_F(ScreenLayout, TheSettingsButtonsAreFingerSizedOnAPhone) {
  constexpr float kPhoneInches = 6.1f, kMmPerInch = 25.4f;
  open("MainMenu");
  press("Settings");
  press("MoreSettings");
  auto* ui = runtime().system<ui::UIInput>();
  for (const char* page : {"first page", "controls page"}) {
    // Pressed once, after the first page has been measured at every size, and so at the last size
    // set, 1280x960.
    if (std::string(page) == "controls page") press("SettingsControls");
    for (const Vec2 screen : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(1280, 960)}) {
      ui->setScreenSize(screen.x, screen.y);
      const std::string at =
          std::string(page) + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
      // The diagonal in pixels over the diagonal in millimetres. At 1280x720 that is 1468.6 /
      // 154.94, about 9.48 pixels per millimetre, so 9 mm needs about 85 pixels and 2.5 mm about
      // 24.
      const float pxPerMm = glm::length(screen) / (kPhoneInches * kMmPerInch);
      std::vector<ui::Element> buttons;
      for (const ui::Element& e : ui->layout()) {
        const auto* b = e.object->get<ui::Button>();
        const SceneObject* top = b && b->isLive() ? ui->objectAt(e.rect.centre()) : nullptr;
        if (top && under(*top, *e.object)) buttons.push_back(e);
      }
      // Keeps the size checks from passing on a page whose buttons are missing or covered.
      ASSERT_GE(buttons.size(), 6u) << at;
      for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Rect& a = buttons[i].rect;
        const std::string& name = buttons[i].object->name();
        EXPECT_GE(std::min(a.width, a.height) / pxPerMm, 9.0f) << at << ": " << name;
        for (std::size_t k = i + 1; k < buttons.size(); ++k) {
          const Rect& b = buttons[k].rect;
          // Negative when the two share a stretch of that axis. Being clear on one axis is enough,
          // so the larger gap counts: side by side with gapX 30 and gapY -80, the distance is 30
          // pixels, about 3.2 mm at 1280x720.
          const float gapX = std::max(b.x - a.right(), a.x - b.right());
          const float gapY = std::max(b.y - a.bottom(), a.y - b.bottom());
          EXPECT_GE(std::max(gapX, gapY) / pxPerMm, 2.5f) << at << ": " << name << " / " << buttons[k].object->name();
        }
      }
    }
  }
}

// ---------------------------------------------------------------- the bird hunt

TEST_F(ScreenLayout, TheBirdHuntAndEveryScreenThatEndsOrPausesIt) {
  // Chosen before the scene loads, since this test skips the menus where a player would pick the
  // hunt.
  DataCentre::EnvID = 1;
  DataCentre::BirdID_Env01 = 1;
  DataCentre::CurrentLevel = 0;
  open("Testing");
  check("hunt display");
  press("PauseButton");
  check("pause");
  checkPopup("pause", "Pause");
  press("PauseSettings");
  check("settings over the pause");
  press("SettingsControls");
  check("controls page over the pause");
  press("ControlsBack");
  press("SettingsClose");
  // The hunt has to be running again before the birds are downed, or the completion would not
  // follow.
  press("ResumeButton");
  downAll();
  runFor(3.0);
  ASSERT_NE(runtime().find("LevelComplete"), nullptr);
  check("level complete");
  checkPopup("level complete", "LevelComplete");
  press("CompleteRestart", 1.0);
  // Nothing is downed this time, so the level's clock runs out.
  runFor(61.0);
  ASSERT_NE(runtime().find("ExtraTime"), nullptr);
  check("extra time");
  checkPopup("extra time", "ExtraTime");
  press("SkipButton");
  ASSERT_NE(runtime().find("LevelFailed"), nullptr);
  check("level failed");
  checkPopup("level failed", "LevelFailed");
}

// ---------------------------------------------------------------- the classic line

TEST_F(ScreenLayout, TheClassicMenusFromTheMenuToTheWeaponScreen) {
  open("Menu");
  check("classic menu");
  press("TipsButton");
  check("hunting tips");
  checkPopup("hunting tips", "Hunting Tips", "Hunting Tips Panel");
  press("TipsClose");
  press("ExitButton");
  check("classic exit");
  checkPopup("classic exit", "Exit Panel", "Exit Panel Panel");
  press("ExitNo");
  press("ClassicSettings");
  check("classic settings");
  press("SettingsControls");
  check("classic settings' controls page");
  press("ControlsBack");
  press("SettingsClose");
  for (const char* scene : {"AnimalSelection", "EnvoirnmentSelection", "DayLevelSelection", "NightLevelSelection"}) {
    open(scene);
    check(scene);
  }
  open("LevelSelection");
  check("day or night");
  press("DayButton");
  check("day levels");
  // Loaded afresh, because the day button has already led away from the choice.
  open("LevelSelection");
  press("NightButton");
  check("night levels");
  open("WeaponSelection");
  check("weapon screen");
  press("NextWeapon");
  check("weapon screen on the AK47");
  // Like the shop's purchase, this needs a balance below the gun's price.
  press("BuyGun2");
  check("not enough coins for a gun");
  checkPopup("not enough coins for a gun", "Not Enough Coins", "Not Enough Coins Panel");
}

TEST_F(ScreenLayout, TheClassicHuntsAndTheirEndScreens) {
  for (const char* scene : {"ClassicHunt", "Forest"}) {
    open(scene);
    check(std::string(scene) + " display");
    press("PauseButton");
    check(std::string(scene) + " pause");
    const std::string pause = std::string(scene) == "Forest" ? "Forest Pause" : "Classic Pause";
    checkPopup(std::string(scene) + " pause", pause, pause + " Card");
  }
  // The loop leaves its last hunt paused; loading a scene anew gives a running one.
  open("ClassicHunt");
  downAll();
  runFor(3.0);
  check("classic level complete");
  checkPopup("classic level complete", "Classic Complete", "Classic Complete Card");
  open("ClassicHunt");
  // Fetched after the load, as the component belongs to the scene just opened.
  auto* end = first<GameOverLevelCompleted>();
  ASSERT_NE(end, nullptr);
  // Cuts the clock short to bring up the time-up screen without playing out the level.
  end->totalTime = 0.5f;
  frames(3);
  check("classic time up");
  checkPopup("classic time up", "Classic Time Up", "Classic Time Up Card");
  // Called on the component directly, so this step does not show that a button leads here.
  end->Skip();
  frames(2);
  check("classic game over");
  checkPopup("classic game over", "Classic Game Over", "Classic Game Over Card");
}

}  // namespace
