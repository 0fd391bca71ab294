#pragma once
// A row of entries laid along a curve with one of them in the middle: the player drags the row
// and it snaps to the nearest entry, or presses an entry at the side to bring it to the middle.
// The entries are the direct children of the carousel's object that carry a `CarouselEntry`;
// each is placed through its `UIRect` (position), its scale and its place among its siblings
// (drawing order), which the entry decides in `SetItemDepth`.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

namespace sky::ui {

class CarouselView;

// The base of what a carousel holds. Its hooks are the carousel's calls into the game.
class CarouselEntry : public DragHandler {
 public:
  // A press on the entry while it is not in the middle: by default it is brought there.
  virtual void onItemClick();
  // Run on the entry's first frame: nothing by default.
  virtual void onItemStart() {}
  // Run when the entry is created: nothing by default.
  virtual void onItemCreate() {}
  // Where the entry sits in depth: `depthCurveValue` is 1 in the middle and falls towards 0 at
  // the ends, `depthFactor` is the carousel's setting and `itemCount` the number of entries.
  virtual void SetItemDepth(float depthCurveValue, int depthFactor, float itemCount) {}
  // The entry became the middle one (true) or stopped being it (false).
  virtual void SetSelectState(bool isCenter) {}

  // The carousel this entry belongs to (its parent's), or null.
  CarouselView* carousel() const;
  // Its place in the carousel's row, or -1.
  int carouselIndex() const;

  // Drags on an entry move its carousel.
  void beginDrag(Vec2 point) override;
  void dragTo(Vec2 point) override;
  void endDrag(Vec2 point) override;

  void onCreate() override { onItemCreate(); }
  void onFirstFrame() override { onItemStart(); }
};

// The entries of a vertical carousel.
class VerticalCarouselEntry : public CarouselEntry {};

class CarouselView : public DragHandler {
 public:
  // The entry that the start routine brings to the middle; set by screens before it starts.
  int startCenterIndex = 0;
  bool vertical = false;
  // Canvas units from the middle entry to its neighbours, and how much closer each further
  // entry comes (1 = evenly spaced).
  float spacing = 300.0f;
  float outerSpacing = 0.8f;
  // How far the row bends away from the middle (canvas units at one entry out, growing with the
  // square of the distance) and how far the scale falls at one entry out and at most.
  float bend = 24.0f;
  float sideScale = 0.8f;
  float minScale = 0.55f;
  // Handed to the entries' `SetItemDepth`.
  int depthFactor = 1;
  // How quickly the row glides to its target (1/s; larger is snappier).
  float snapSpeed = 12.0f;
  // Restart around `startCenterIndex` each time the carousel is shown.
  bool restartOnShow = true;
  // The arrow keys (or a controller's pad) step the row and Return (or the controller's A)
  // presses the middle entry, while the carousel is shown.
  bool keyboard = true;

  // Lays the entries out anew around `startCenterIndex`: every entry is told it is not in the
  // middle, placed, and the start entry becomes the middle one. An index outside the row is
  // logged and the middle entry of the row is used instead.
  void StartCarousel();
  // Glides to the entry at `index` (ignored outside the row); the change of middle entry is
  // reported when the glide ends.
  void CenterOn(int index);
  void centerOn(const CarouselEntry& entry);
  // Steps the middle one entry towards the end (+1) or the start (-1).
  void Next() { CenterOn(targetIndex_ + 1); }
  void Previous() { CenterOn(targetIndex_ - 1); }
  // The current middle entry (the one last reported), its index, and the entries in order.
  CarouselEntry* centerEntry() const;
  int centerIndex() const { return centerIndex_; }
  int targetIndex() const { return targetIndex_; }
  float scrollPosition() const { return position_; }
  bool moving() const { return moving_ || dragging_; }
  std::vector<CarouselEntry*> entries() const;

  void beginDrag(Vec2 point) override;
  void dragTo(Vec2 point) override;
  void endDrag(Vec2 point) override;

  void onShow() override;
  void onFirstFrame() override;
  void onStep() override;

 private:
  void keys();
  void layOut();
  void place(CarouselEntry& e, float offset, float count) const;
  void finishMove();
  void gateClicks();
  float pixelsPerEntry() const;

  mutable std::vector<Ref<CarouselEntry>> entries_;
  mutable bool listed_ = false;
  float position_ = 0.0f;  // entry index in the middle, continuous while moving
  int targetIndex_ = 0;
  int centerIndex_ = -1;
  bool moving_ = false;
  bool dragging_ = false;
  bool startPending_ = false;
  Vec2 dragStart_{0.0f};
  float dragFrom_ = 0.0f;
};

// A carousel whose row runs from top to bottom.
class VerticalCarouselView : public CarouselView {
 public:
  VerticalCarouselView() { vertical = true; }
};

}  // namespace sky::ui
