#pragma once
// The layout of an interface object in its parent's rectangle (see Layout.h). An interface
// object without one fills its parent.
#include "platform/core/Component.h"
#include "platform/ui/Layout.h"

namespace sky::ui {

class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 position{0.0f};
  Vec2 size{100.0f};
  // Its children are drawn and take the pointer only inside this rectangle (a carousel's row
  // slides under its edge instead of under the arrows beside it); a child that would show less
  // than three tenths of its width there is not shown at all.
  bool clipChildren = false;

  RectLayout layout() const { return {anchorMin, anchorMax, pivot, position, size}; }
  void setLayout(const RectLayout& l) {
    anchorMin = l.anchorMin;
    anchorMax = l.anchorMax;
    pivot = l.pivot;
    position = l.position;
    size = l.size;
  }
};

}  // namespace sky::ui
