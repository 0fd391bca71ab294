#pragma once
// A screen rectangle in pixels, origin at the top-left corner, y growing downwards.
#include "platform/core/Math.h"

namespace sky {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  float right() const { return x + width; }
  float bottom() const { return y + height; }
  Vec2 centre() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
  bool contains(const Vec2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

}  // namespace sky
