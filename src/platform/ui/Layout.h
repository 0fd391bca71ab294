#pragma once
// Interface layout: rectangles anchored in their parent's rectangle, laid out on a canvas's
// reference resolution and scaled to the real screen. Pure arithmetic, so drawing and pointer
// hit tests agree to the pixel with or without a window.
#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace sky {
class SceneObject;
}

namespace sky::ui {

class Canvas;

// A rectangle in canvas units, y up (origin at the bottom-left of the canvas).
struct Box {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 size() const { return max - min; }
};

// A rectangle in screen pixels (the renderer's rectangle: origin top-left, y growing downwards).
using PixelRect = Rect;

// Where a rectangle sits in its parent's rectangle.
struct RectLayout {
  Vec2 anchorMin{0.5f};  // corner of the anchor area, 0..1 of the parent
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};     // point of the rectangle placed at `position`, 0..1 of its own size
  Vec2 position{0.0f};  // offset of the pivot from its anchored spot, canvas units
  Vec2 size{100.0f};    // added to the anchor area's size (the whole size when both anchors meet)
  // Fills the parent exactly.
  static RectLayout stretch() { return {Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f)}; }
};

// The rectangle `layout` gives inside `parent` (same units as the parent).
Box layoutBox(const RectLayout& layout, const Box& parent);
// Canvas units to screen pixels: the reference resolution scaled to the screen, matched on
// width (0), height (1) or in between, the way the canvas asks.
float canvasScale(float referenceWidth, float referenceHeight, float matchWidthOrHeight, float screenWidth,
                  float screenHeight);
// A canvas's own scale: as above, and no larger than shows its whole reference rectangle when it
// asks for that.
float canvasScale(const Canvas& canvas, float screenWidth, float screenHeight);
// A canvas-unit box on a canvas of scale `scale` drawn on a screen `screenHeight` pixels high.
PixelRect toPixels(const Box& box, float scale, float screenHeight);

// How an object is placed: its own box in its local units and the map from those units to
// canvas units (an object's scale shrinks or grows it and its children about its pivot).
struct Placement {
  Box local;
  Vec2 offset{0.0f};
  Vec2 scale{1.0f};
  Box canvasBox() const {
    const Vec2 a = offset + scale * local.min, b = offset + scale * local.max;
    return {glm::min(a, b), glm::max(a, b)};  // a mirrored object keeps a proper box
  }
};
// The placement of a canvas's root on a screen of this size.
Placement canvasPlacement(const Canvas& canvas, float screenWidth, float screenHeight);
// The placement of `child` inside a placed parent.
Placement placeChild(const Placement& parent, const SceneObject& child);

// The outermost canvas above `o` (or `o` itself), or null when it is on none.
Canvas* rootCanvasOf(const SceneObject& o);
// The screen rectangle of an interface object on a screen of this size. Objects without a
// `UIRect` fill their parent; an object on no canvas is laid out on the bare screen at scale 1.
PixelRect pixelRect(const SceneObject& o, float screenWidth, float screenHeight);

}  // namespace sky::ui
