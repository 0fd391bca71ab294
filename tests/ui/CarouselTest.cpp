// The carousel row: its start and the fallback for a start index outside the row, the reports
// of the middle entry when a move ends, presses at the side and in the middle, drag with snap,
// the vertical row, and the sibling order that entries draw in.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/device/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Carousel.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/Widgets.h"

namespace sky::ui {
namespace {

// Records what the carousel tells it, in order, into a shared journal.
class JournalEntry : public CarouselEntry {
 public:
  static inline std::vector<std::pair<std::string, bool>> journal;
  void SetSelectState(bool isCenter) override { journal.emplace_back(object().name(), isCenter); }
};

const bool registered =
    registerComponent<JournalEntry>("JournalEntry", [](auto& t) { t.template base<CarouselEntry>(); });

class Carousel : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    JournalEntry::journal.clear();
    runtime().system<UIInput>()->setScreenSize(1280, 720);
  }

  // A carousel across the middle of a 1280x720 canvas with `count` entries 200 units wide.
  template <class View = CarouselView>
  View* makeRow(int count, int start, bool active = true) {
    SceneObject* canvas = runtime().create("Canvas");
    canvas->add<Canvas>();
    SceneObject* row = runtime().create("Row", canvas);
    row->setActive(false);
    auto* r = row->add<UIRect>();
    r->anchorMin = Vec2(0.0f, 0.5f);
    r->anchorMax = Vec2(1.0f, 0.5f);
    r->size = Vec2(0.0f, 300.0f);
    row->add<Image>()->color = Vec4(0.0f);  // catches drags between the entries
    auto* view = row->add<View>();
    view->spacing = 300.0f;
    view->startCenterIndex = start;
    for (int i = 0; i < count; ++i) {
      SceneObject* e = runtime().create("E" + std::to_string(i), row);
      e->add<UIRect>()->size = Vec2(200.0f, 200.0f);
      e->add<Image>();
      auto* b = e->add<Button>();
      b->addClickListener(*view, [this, i] { clicks.push_back(i); });
      e->add<JournalEntry>();
    }
    row->setActive(active);
    return view;
  }
  std::vector<int> clicks;
};

TEST_F(Carousel, StartsOnItsStartIndexOrLogsAndTakesTheMiddleEntry) {
  struct Case {
    int count, start, expected;
    bool logged;
  };
  for (const Case c : {Case{3, 0, 0, false}, Case{3, 2, 2, false}, Case{3, -1, 1, true}, Case{3, 3, 1, true},
                       Case{10, 10, 5, true}, Case{7, -1, 3, true}}) {
    log_.clear();
    JournalEntry::journal.clear();
    CarouselView* view = makeRow(c.count, c.start);
    frames(1);
    EXPECT_EQ(view->centerIndex(), c.expected) << c.count << " entries from " << c.start;
    EXPECT_EQ(log_.contains("start centre index " + std::to_string(c.start) + " is outside"), c.logged);
    // Every entry is told it is not in the middle, then the start entry that it is.
    ASSERT_EQ(JournalEntry::journal.size(), static_cast<std::size_t>(c.count + 1));
    for (int i = 0; i < c.count; ++i) EXPECT_FALSE(JournalEntry::journal[static_cast<std::size_t>(i)].second);
    EXPECT_EQ(JournalEntry::journal.back(), std::make_pair("E" + std::to_string(c.expected), true));
    runtime().destroy(&view->object().transform().parent()->object());
    frames(1);
  }
}

TEST_F(Carousel, AMoveReportsTheOldAndNewMiddleOnlyWhenItEnds) {
  CarouselView* view = makeRow(5, 0);
  frames(1);
  JournalEntry::journal.clear();
  view->CenterOn(3);
  frames(2);
  EXPECT_TRUE(JournalEntry::journal.empty());  // still gliding
  EXPECT_EQ(view->centerIndex(), 0);
  runFor(1.5);
  EXPECT_EQ(view->centerIndex(), 3);
  EXPECT_FLOAT_EQ(view->scrollPosition(), 3.0f);
  const std::vector<std::pair<std::string, bool>> expected = {{"E0", false}, {"E3", true}};
  EXPECT_EQ(JournalEntry::journal, expected);
  view->CenterOn(9);  // outside the row: ignored
  runFor(0.5);
  EXPECT_EQ(view->centerIndex(), 3);
}

TEST_F(Carousel, TheStartRoutineRunsAgainAroundANewCentre) {
  CarouselView* view = makeRow(7, 0);
  frames(1);
  view->startCenterIndex = 4;
  JournalEntry::journal.clear();
  view->StartCarousel();
  EXPECT_EQ(view->centerIndex(), 4);
  EXPECT_EQ(JournalEntry::journal.size(), 8u);
  EXPECT_EQ(JournalEntry::journal.back(), std::make_pair(std::string("E4"), true));
}

TEST_F(Carousel, APressAtTheSideCentresThatEntryAndOnlyTheMiddlePressGoesThrough) {
  CarouselView* view = makeRow(4, 1);
  frames(1);
  UIInput& ui = *runtime().system<UIInput>();
  EXPECT_TRUE(ui.pressButtonNamed("E2"));
  EXPECT_TRUE(clicks.empty());
  runFor(1.0);
  EXPECT_EQ(view->centerIndex(), 2);
  EXPECT_TRUE(ui.pressButtonNamed("E2"));
  EXPECT_EQ(clicks, std::vector<int>{2});
  // A tap on the screen: the entry to the left of the middle one (300 units left of centre).
  ui.pointerDown(0, Vec2(340, 360));
  ui.pointerUp(0, Vec2(340, 360));
  frames(1);
  EXPECT_EQ(clicks, std::vector<int>{2});
  runFor(1.0);
  EXPECT_EQ(view->centerIndex(), 1);
}

TEST_F(Carousel, ADragMovesTheRowAndSnapsToTheNearestEntryWithoutAClick) {
  CarouselView* view = makeRow(5, 2);
  frames(1);
  UIInput& ui = *runtime().system<UIInput>();
  // 1.4 entries to the left (an entry is 300 pixels at this size): the row follows the finger.
  ui.pointerDown(0, Vec2(640, 360));
  frames(1);
  ui.pointerMove(0, Vec2(500, 360));
  ui.pointerMove(0, Vec2(220, 360));
  frames(1);
  EXPECT_NEAR(view->scrollPosition(), 3.4f, 1e-4f);
  EXPECT_EQ(view->centerIndex(), 2);
  ui.pointerUp(0, Vec2(220, 360));
  runFor(1.0);
  EXPECT_EQ(view->centerIndex(), 3);
  EXPECT_TRUE(clicks.empty());
  // Dragged past the end it stops a little beyond the last entry and comes back to it.
  ui.pointerDown(0, Vec2(640, 360));
  ui.pointerMove(0, Vec2(20, 360));
  ui.pointerMove(0, Vec2(-3000, 360));
  frames(1);
  EXPECT_LE(view->scrollPosition(), 4.4f + 1e-4f);
  ui.pointerUp(0, Vec2(-3000, 360));
  runFor(1.0);
  EXPECT_EQ(view->centerIndex(), 4);
}

TEST_F(Carousel, ArrowKeysStepTheRowAndReturnPressesTheMiddleEntry) {
  CarouselView* view = makeRow(3, 0);
  frames(1);
  auto key = [&](int code) {
    runtime().device().pressKey(code);
    frames(1);
    runtime().device().releaseKey(code);
    runFor(1.0);
  };
  key(259);  // right
  EXPECT_EQ(view->centerIndex(), 1);
  key(259);
  key(259);  // already at the end
  EXPECT_EQ(view->centerIndex(), 2);
  key(258);  // left
  EXPECT_EQ(view->centerIndex(), 1);
  EXPECT_TRUE(clicks.empty());
  key(13);
  EXPECT_EQ(clicks, std::vector<int>{1});
}

TEST_F(Carousel, TheVerticalRowRunsDownwardsAndDragsUpAndDown) {
  auto* view = makeRow<VerticalCarouselView>(3, 0);
  frames(1);
  const auto entries = view->entries();
  EXPECT_FLOAT_EQ(entries[1]->object().get<UIRect>()->position.y, -300.0f);
  UIInput& ui = *runtime().system<UIInput>();
  ui.pointerDown(0, Vec2(640, 360));
  ui.pointerMove(0, Vec2(640, 380));
  ui.pointerMove(0, Vec2(640, 690));  // pulled up by 330 px: just over one entry
  ui.pointerUp(0, Vec2(640, 690));
  runFor(1.0);
  EXPECT_EQ(view->centerIndex(), 1);
}

TEST_F(Carousel, SiblingIndexMovesWithinTheParentAndClamps) {
  SceneObject* parent = runtime().create("P");
  std::vector<SceneObject*> kids;
  for (int i = 0; i < 4; ++i) kids.push_back(runtime().create("K" + std::to_string(i), parent));
  kids[0]->transform().setSiblingIndex(2);
  EXPECT_EQ(kids[0]->transform().siblingIndex(), 2);
  EXPECT_EQ(kids[1]->transform().siblingIndex(), 0);
  kids[3]->transform().setSiblingIndex(-5);
  EXPECT_EQ(kids[3]->transform().siblingIndex(), 0);
  kids[3]->transform().setSiblingIndex(99);
  EXPECT_EQ(kids[3]->transform().siblingIndex(), 3);
  EXPECT_EQ(parent->transform().siblingIndex(), 0);  // a root stays where it is
}

}  // namespace
}  // namespace sky::ui
