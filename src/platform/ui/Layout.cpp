/*
 * Turns anchored rectangles into screen pixels, staying in canvas units until the last step.
 * pixelRect climbs from an object to its outermost canvas, starts from that canvas's placement,
 * then applies placeChild once per level down, each result being the parent of the next. layoutBox
 * resolves anchors in local units, while a placement's offset and scale carry the map to canvas
 * units. toPixels finally multiplies by the canvas scale and flips y.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

namespace sky::ui {

Box layoutBox(const RectLayout& l, const Box& parent) {
  const Vec2 psize = parent.size();
  const Vec2 a0 = parent.min + l.anchorMin * psize;
  const Vec2 a1 = parent.min + l.anchorMax * psize;
  const Vec2 size = (a1 - a0) + l.size;
  const Vec2 pivotAt = a0 + l.pivot * (a1 - a0) + l.position;
  const Vec2 min = pivotAt - l.pivot * size;
  return {min, min + size};
}

float canvasScale(float refW, float refH, float match, float screenW, float screenH) {
  // Written as negated comparisons so that NaN ends up here too, along with zero and negative
  // sizes.
  if (!(refW > 0) || !(refH > 0) || !(screenW > 0) || !(screenH > 0)) return 1.0f;
  // Blending the two scales in log space keeps 2x wider and 2x taller symmetrical.
  const float m = std::clamp(std::isfinite(match) ? match : 0.5f, 0.0f, 1.0f);
  // Twice the reference width at the reference height gives logs 1 and 0, so a match of 0.5 yields
  // 2^0.5, about 1.41.
  const float logW = std::log2(screenW / refW);
  const float logH = std::log2(screenH / refH);
  return std::exp2(logW + (logH - logW) * m);
}

float canvasScale(const Canvas& c, float screenW, float screenH) {
  const float s = canvasScale(c.referenceWidth, c.referenceHeight, c.matchWidthOrHeight, screenW, screenH);
  if (!c.showWholeReference || !(c.referenceWidth > 0) || !(c.referenceHeight > 0) || !(screenW > 0) || !(screenH > 0))
    return s;
  return std::min({s, screenW / c.referenceWidth, screenH / c.referenceHeight});
}

PixelRect toPixels(const Box& box, float scale, float screenH) {
  PixelRect r;
  r.x = box.min.x * scale;
  r.width = (box.max.x - box.min.x) * scale;
  r.height = (box.max.y - box.min.y) * scale;
  r.y = screenH - box.max.y * scale;
  return r;
}

Placement canvasPlacement(const Canvas& c, float screenW, float screenH) {
  const float s = canvasScale(c, screenW, screenH);
  Placement p;
  p.local = {Vec2(0.0f), Vec2(screenW / s, screenH / s)};
  return p;
}

Placement placeChild(const Placement& parent, const SceneObject& child) {
  const UIRect* r = child.get<UIRect>();
  Placement p;
  p.local = layoutBox(r ? r->layout() : RectLayout::stretch(), parent.local);
  const Vec3 ls = child.transform().localScale();
  const Vec2 scale(ls.x, ls.y);
  if (scale == Vec2(1.0f)) {
    p.offset = parent.offset;
    p.scale = parent.scale;
  } else {
    // Scaled about its own pivot, in the parent's units.
    const RectLayout l = r ? r->layout() : RectLayout::stretch();
    const Vec2 pivotAt = p.local.min + l.pivot * p.local.size();
    // Keeps the pivot where it was: with an identity parent, a pivot at 100 and scale 0.5, the
    // offset is 50, and 50 + 0.5 * 100 is 100 again.
    p.offset = parent.offset + parent.scale * (pivotAt - scale * pivotAt);
    p.scale = parent.scale * scale;
  }
  return p;
}

Canvas* rootCanvasOf(const SceneObject& o) {
  Canvas* found = nullptr;
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (Canvas* c = t->object().get<Canvas>()) found = c;
  return found;
}

PixelRect pixelRect(const SceneObject& o, float screenW, float screenH) {
  Canvas* canvas = rootCanvasOf(o);
  std::vector<const SceneObject*> chain;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    // The canvas's own object stays out of the chain, since canvasPlacement already supplies its
    // box.
    if (canvas && &t->object() == &canvas->object()) break;
    chain.push_back(&t->object());
  }
  Placement p;
  float scale = 1.0f;
  if (canvas) {
    p = canvasPlacement(*canvas, screenW, screenH);
    scale = canvasScale(*canvas, screenW, screenH);
  } else {
    p.local = {Vec2(0.0f), Vec2(screenW, screenH)};
  }
  // The chain was gathered from the object upwards, so it is walked backwards to place parents
  // first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = placeChild(p, **it);
  return toPixels(p.canvasBox(), scale, screenH);
}

}  // namespace sky::ui
