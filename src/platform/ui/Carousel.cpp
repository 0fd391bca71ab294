/*
 * Shows a row of entries around one fractional position and keeps one entry selected as the
 * centre. Clicks and drags on an entry are passed to the view on its parent, which changes the
 * position or the target index. Each step then glides the position towards the target, lays the
 * row out again from it, and moves the selection once the glide lands. The selected centre
 * therefore lags behind the target while the row moves.
 */
#include "platform/ui/Carousel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UIRect.h"

namespace sky::ui {

// ---------------------------------------------------------------- entries

CarouselView* CarouselEntry::carousel() const {
  // Only the direct parent is looked at, so an entry nested deeper finds no view and its clicks
  // and drags do nothing.
  Transform* p = transform().parent();
  return p ? p->object().get<CarouselView>() : nullptr;
}

// The place in the row, not among the siblings; -1 without a view or when the view's list does not
// hold this entry.
int CarouselEntry::carouselIndex() const {
  CarouselView* c = carousel();
  if (!c) return -1;
  const auto all = c->entries();
  auto it = std::find(all.begin(), all.end(), this);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

void CarouselEntry::onItemClick() {
  if (CarouselView* c = carousel()) c->centerOn(*this);
}

void CarouselEntry::beginDrag(Vec2 point) {
  if (CarouselView* c = carousel()) c->beginDrag(point);
}
void CarouselEntry::dragTo(Vec2 point) {
  if (CarouselView* c = carousel()) c->dragTo(point);
}
void CarouselEntry::endDrag(Vec2 point) {
  if (CarouselView* c = carousel()) c->endDrag(point);
}

// ---------------------------------------------------------------- the row

std::vector<CarouselEntry*> CarouselView::entries() const {
  // Taken once, in the order of the scene: entries change places among their siblings to be
  // drawn in depth order, but keep their place in the row.
  if (!listed_) {
    listed_ = true;
    for (Transform* t : transform().children())
      if (auto* e = t->object().get<CarouselEntry>()) entries_.emplace_back(e);
  }
  std::vector<CarouselEntry*> out;
  // A reference that no longer resolves is skipped and later entries move down: of three with the
  // second gone, the third becomes index 1. Indices kept across calls are therefore checked
  // against the size again.
  for (const auto& e : entries_)
    if (CarouselEntry* en = e.get()) out.push_back(en);
  return out;
}

// Null between a start's reset and its first finishMove(), and when the row has shrunk below the
// stored index.
CarouselEntry* CarouselView::centerEntry() const {
  const auto all = entries();
  if (centerIndex_ < 0 || centerIndex_ >= static_cast<int>(all.size())) return nullptr;
  return all[static_cast<std::size_t>(centerIndex_)];
}

void CarouselView::onShow() {
  if (restartOnShow) startPending_ = true;
}

void CarouselView::onFirstFrame() {
  // Screens set the start index when they are shown, which may come after this carousel's own
  // show in the same frame: the start waits for this point, when every show has run.
  startPending_ = false;
  StartCarousel();
}

void CarouselView::StartCarousel() {
  startPending_ = false;
  const auto all = entries();
  const int count = static_cast<int>(all.size());
  int start = startCenterIndex;
  if (count > 0 && (start < 0 || start >= count)) {
    const int middle = count / 2;
    Log::error("Carousel '" + name() + "': start centre index " + std::to_string(start) + " is outside 0.." +
               std::to_string(count - 1) + "; starting on the middle item " + std::to_string(middle));
    start = middle;
  }
  // Every entry is deselected, not just the old centre, so the row begins with no selection
  // whatever state the entries were in.
  for (CarouselEntry* e : all) e->SetSelectState(false);
  gateClicks();
  // In an empty row a negative start skips the correction above, so it is raised to 0 here.
  position_ = static_cast<float>(std::max(start, 0));
  targetIndex_ = std::max(start, 0);
  // With no centre recorded, finishMove() selects the start entry even if it was the centre
  // before; otherwise it would return early and leave nothing selected.
  centerIndex_ = -1;
  moving_ = dragging_ = false;
  layOut();
  if (count > 0) finishMove();
}

// A press on an entry at the side brings it to the middle and starts nothing; the middle
// entry's press goes through to its own handlers.
void CarouselView::gateClicks() {
  for (CarouselEntry* e : entries()) {
    Button* b = e->object().get<Button>();
    if (!b) continue;
    // The button holds on to the gate, so it captures references that are checked on each press
    // instead of raw pointers.
    Ref<CarouselEntry> entry(e);
    Ref<CarouselView> self(this);
    b->setClickGate(*this, [entry, self] {
      CarouselEntry* en = entry.get();
      CarouselView* c = self.get();
      if (!en || !c) return false;
      // During a glide even the middle entry's press is taken as a request to centre, because the
      // selection has not settled yet.
      if (c->moving() || c->centerEntry() != en) {
        en->onItemClick();
        return true;
      }
      return false;
    });
  }
}

// Only sets the target; onStep() does the moving. An index outside the row is ignored, and a
// target set during a drag is replaced when the drag ends.
void CarouselView::CenterOn(int index) {
  const int count = static_cast<int>(entries().size());
  if (index < 0 || index >= count) return;
  targetIndex_ = index;
  moving_ = true;
}

void CarouselView::centerOn(const CarouselEntry& entry) {
  const int i = entry.carouselIndex();
  if (i >= 0) CenterOn(i);
}

// The window's codes of the arrow keys (a controller's pad sends the same).
constexpr int kKeyUp = 256, kKeyDown = 257, kKeyLeft = 258, kKeyRight = 259;

void CarouselView::keys() {
  const Device& d = rt().device();
  if (d.keyDown(vertical ? kKeyUp : kKeyLeft)) Previous();
  if (d.keyDown(vertical ? kKeyDown : kKeyRight)) Next();
  if (d.keyDown(Key::Return) && !moving())
    if (CarouselEntry* e = centerEntry())
      if (Button* b = e->object().get<Button>()) b->press();
}

void CarouselView::onStep() {
  if (startPending_) StartCarousel();
  if (keyboard) keys();
  if (!moving_ || dragging_) return;
  // The share covered depends on elapsed time: with snapSpeed 10, one step of 0.1 s covers about
  // 63% of the gap, and two of 0.05 s cover the same.
  const float target = static_cast<float>(targetIndex_);
  const float dt = rt().time().realDelta;
  // An exponential glide, the same at any frame rate, that lands exactly once close enough.
  position_ += (target - position_) * (1.0f - std::exp(-snapSpeed * dt));
  // The glide alone only creeps closer, so without this snap the row would stay in its moving
  // state.
  if (std::fabs(target - position_) < 0.002f) {
    position_ = target;
    moving_ = false;
  }
  layOut();
  if (!moving_) finishMove();
}

void CarouselView::finishMove() {
  const auto all = entries();
  // Landing on the current centre, as after a short drag, changes no selection.
  if (targetIndex_ == centerIndex_ || targetIndex_ < 0 || targetIndex_ >= static_cast<int>(all.size())) return;
  // Must come before centerIndex_ changes, since centerEntry() reads it.
  if (CarouselEntry* old = centerEntry()) old->SetSelectState(false);
  centerIndex_ = targetIndex_;
  all[static_cast<std::size_t>(centerIndex_)]->SetSelectState(true);
}

void CarouselView::layOut() {
  const auto all = entries();
  const float count = static_cast<float>(all.size());
  // Far entries first and the middle one last, so that each takes its drawing place over the
  // ones further out.
  std::vector<std::pair<float, CarouselEntry*>> order;
  // Offsets are in entries from the middle: four entries at position 1 get -1, 0, 1, 2 and are
  // placed in the order 2, -1, 1, 0.
  for (std::size_t i = 0; i < all.size(); ++i) order.emplace_back(static_cast<float>(i) - position_, all[i]);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return std::fabs(a.first) > std::fabs(b.first); });
  for (const auto& [offset, e] : order) place(*e, offset, count);
}

void CarouselView::place(CarouselEntry& e, float offset, float count) const {
  const float d = std::fabs(offset);
  // The first entry out is a full spacing away and further ones are outerSpacing of that apart:
  // with spacing 200 and outerSpacing 0.5, offset 2 lands at 300 and offset -1 at -200.
  const float along = (d <= 1.0f ? d : 1.0f + (d - 1.0f) * outerSpacing) * spacing * (offset < 0 ? -1.0f : 1.0f);
  const float across = -bend * d * d;
  if (auto* r = e.object().get<UIRect>()) r->position = vertical ? Vec2(across, -along) : Vec2(along, across);
  // Shrinks linearly down to minScale: with sideScale 0.8, distance 1 gives 0.8 and distance 2
  // gives 0.6.
  const float s = std::max(minScale, 1.0f - (1.0f - sideScale) * d);
  e.transform().setLocalScale(Vec3(s, s, 1.0f));
  // 1 in the middle, falling with distance: two entries out in a row of five gives 0.6.
  const float depth = count > 0 ? std::clamp(1.0f - d / count, 0.0f, 1.0f) : 1.0f;
  e.SetItemDepth(depth, depthFactor, count);
}

float CarouselView::pixelsPerEntry() const {
  const UIInput* ui = rt().system<UIInput>();
  const Canvas* canvas = rootCanvasOf(object());
  const float scale = ui && canvas ? canvasScale(*canvas, ui->screenSize().x, ui->screenSize().y) : 1.0f;
  // Converts the spacing to screen pixels; the floor of 1 keeps dragTo() from dividing by zero.
  return std::max(1.0f, spacing * scale * transform().worldScale().x);
}

void CarouselView::beginDrag(Vec2 point) {
  // Holds the glide in onStep() until the drag ends, and the drag goes on from wherever the row
  // was at that moment.
  dragging_ = true;
  dragStart_ = point;
  dragFrom_ = position_;
}

void CarouselView::dragTo(Vec2 point) {
  if (!dragging_) return;
  // Moving left raises the position: 150 pixels left at 300 per entry adds 0.5.
  const float moved = vertical ? (point.y - dragStart_.y) : -(point.x - dragStart_.x);
  const float last = std::max(0.0f, static_cast<float>(entries().size()) - 1.0f);
  // The row may be pulled 0.4 past either end, less than half an entry, so rounding on release
  // still gives the end entry.
  position_ = std::clamp(dragFrom_ + moved / pixelsPerEntry(), -0.4f, last + 0.4f);
  layOut();
}

void CarouselView::endDrag(Vec2 point) {
  if (!dragging_) return;
  dragTo(point);
  dragging_ = false;
  const int last = std::max(0, static_cast<int>(entries().size()) - 1);
  // Rounds to the nearest entry, so 1.4 settles on 1 and 1.5 on 2; an empty row gives 0, which
  // finishMove() rejects.
  targetIndex_ = std::clamp(static_cast<int>(std::lround(position_)), 0, last);
  moving_ = true;
}

namespace {

// The chain runs left to right and stops at the first false, so each base is registered before the
// types that name it.
const bool registered =
    registerAbstract<DragHandler>("DragHandler", [](auto&) {}) &&
    registerAbstract<CarouselEntry>("CarouselEntry", [](auto& t) { t.template base<DragHandler>(); }) &&
    registerAbstract<VerticalCarouselEntry>("VerticalCarouselEntry",
                                            [](auto& t) { t.template base<CarouselEntry>(); }) &&
    registerComponent<CarouselView>("CarouselView",
                                    [](auto& t) {
                                      t.template base<DragHandler>()
                                          .field("startCenterIndex", &CarouselView::startCenterIndex)
                                          .field("vertical", &CarouselView::vertical)
                                          .field("spacing", &CarouselView::spacing)
                                          .field("outerSpacing", &CarouselView::outerSpacing)
                                          .field("bend", &CarouselView::bend)
                                          .field("sideScale", &CarouselView::sideScale)
                                          .field("minScale", &CarouselView::minScale)
                                          .field("depthFactor", &CarouselView::depthFactor)
                                          .field("snapSpeed", &CarouselView::snapSpeed)
                                          .field("restartOnShow", &CarouselView::restartOnShow)
                                          .field("keyboard", &CarouselView::keyboard)
                                          .op("StartCarousel", &CarouselView::StartCarousel)
                                          .op("CenterOn", &CarouselView::CenterOn)
                                          .op("Next", &CarouselView::Next)
                                          .op("Previous", &CarouselView::Previous);
                                    }) &&
    registerComponent<VerticalCarouselView>("VerticalCarouselView", [](auto& t) { t.template base<CarouselView>(); });

}  // namespace
}  // namespace sky::ui
