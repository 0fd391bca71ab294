/*
 * Paints the interface from the flat element list of `UIInput::layout`, and offers pointer events
 * to the ads and touch controls ahead of the widgets. `drawInterface` hands the elements to
 * `drawElement`, which reads the state of buttons on the object and its ancestors, then paints
 * pictures, slider or scrollbar parts, and text. Pictures are looked up by name in one shared map
 * that `setInterfaceTexture` fills; a name missing there is built from renderer primitives
 * instead. Later drawing covers earlier drawing, so the order of the calls is the stacking order.
 * `handleOverlayPointer` must agree with that order, so a new press is offered to the ads before
 * the touch controls.
 */
#include "platform/ui/UIDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include "platform/ads/AdCard.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"

namespace sky::ui {
namespace {

// Built on the first call, so it can be used however early a picture is named. The transparent
// `std::less<>` lets `find` take a string_view without making a string for each lookup.
std::map<std::string, TextureId, std::less<>>& textures() {
  static std::map<std::string, TextureId, std::less<>> named;
  return named;
}

// Returns kNoTexture for an unknown name, which tells `drawSprite` to fall back to a shape. The
// empty name is answered before the lookup, so it stays a plain rectangle even if a picture was
// set under it.
TextureId textureNamed(std::string_view name) {
  if (name.empty()) return kNoTexture;
  auto& all = textures();
  auto it = all.find(name);
  return it == all.end() ? kNoTexture : it->second;
}

// Keep this in step with the branches of `drawSprite`: `isBuiltInSprite` answers from this list
// alone. The size is written out, so a new name needs a larger count, and a count too large would
// leave empty entries at the end.
constexpr std::array<std::string_view, 22> kSprites = {
    "",     "rounded",   "panel",      "button",   "circle",    "ring", "crosshair", "pause",
    "play", "arrowLeft", "arrowRight", "arrowUp",  "arrowDown", "star", "heart",     "lock",
    "coin", "check",     "cross",      "gradient", "vignette",  "scope"};

// ---------------------------------------------------------------- shapes

// Fills a polygon (convex or not, points in order) with one-pixel rows, even-odd.
void fillPolygon(Renderer& r, const std::vector<Vec2>& pts, const Vec4& colour) {
  // Fewer than three points enclose no area, and the reads of `pts[0]` below need at least one.
  if (pts.size() < 3) return;
  float top = pts[0].y, bottom = pts[0].y;
  for (const Vec2& p : pts) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  std::vector<float> xs;
  for (float y = std::floor(top); y < bottom; y += 1.0f) {
    // Rows are tested through their middle: the row at y = 10 uses 10.5, so a row is filled when
    // the shape covers its centre line.
    const float sy = y + 0.5f;
    xs.clear();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
      // Skips edges that do not cross the row, including level ones, which would divide by zero
      // below. Counting an end exactly on the row as one side only gives a shared corner one
      // crossing where the outline passes through and none or two at a tip, so the number of
      // crossings stays even.
      if ((a.y <= sy) == (b.y <= sy)) continue;
      // The crossing by linear interpolation: from (0, 0) to (10, 20) at sy = 5.5 it is 5.5 / 20 *
      // 10 = 2.75.
      xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    // Sorted crossings pair up as enter and leave. A row through two points of a star has four,
    // which gives two spans with the gap between them left open.
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) r.drawRect({xs[i], y, xs[i + 1] - xs[i], 1.0f}, colour);
  }
}

// A straight stroke `thickness` wide from `a` to `b`.
void strokeLine(Renderer& r, Vec2 a, Vec2 b, float thickness, const Vec4& colour) {
  const Vec2 d = b - a;
  const float len = glm::length(d);
  // A stroke without length has no direction, and the normal below would divide by zero; nothing
  // is drawn, not even the round ends.
  if (len <= 0.0f) return;
  // The normal scaled to half the thickness: a level stroke 4 thick gives (0, 2), so the corners
  // lie 2 pixels to either side of the line.
  const Vec2 n = Vec2(-d.y, d.x) / len * (thickness * 0.5f);
  fillPolygon(r, {a + n, b + n, b - n, a - n}, colour);
  r.drawCircle(a, thickness * 0.5f, colour);
  r.drawCircle(b, thickness * 0.5f, colour);
}

// A triangle pointing along `dir` (unit, screen axes) inside the square of side 2*`h` at `c`.
void arrow(Renderer& r, Vec2 c, float h, Vec2 dir, const Vec4& colour) {
  // A quarter turn of `dir`. With h = 10 pointing right, the tip is at (8, 0) and the base corners
  // are at (-6, 8) and (-6, -8) from the centre.
  const Vec2 side(-dir.y, dir.x);
  fillPolygon(r, {c + dir * h * 0.8f, c - dir * h * 0.6f + side * h * 0.8f, c - dir * h * 0.6f - side * h * 0.8f},
              colour);
}

// A picture set under the name wins over the built-in shape and is stretched to the box. Most
// icons are measured from `half`, half the shorter side, so they keep their proportions in a wide
// box, while rectangles, gradients and the vignette fill it.
void drawSprite(Renderer& r, std::string_view name, const Rect& box, const Vec4& c, float scale) {
  if (c.w <= 0.0f || box.width <= 0.0f || box.height <= 0.0f) return;
  if (const TextureId t = textureNamed(name); t != kNoTexture) {
    r.drawImage(t, box, c);
    return;
  }
  const Vec2 mid = box.centre();
  const float half = std::min(box.width, box.height) * 0.5f;
  const Vec4 darker(Vec3(c) * 0.72f, c.w);
  if (name.empty()) {
    r.drawRect(box, c);
  } else if (name == "circle") {
    r.drawCircle(mid, half, c);
  } else if (name == "ring") {
    // The line is 16% of the radius but at least 2 pixels: a radius of 50 gives 8, a radius of 10
    // gives 2 instead of 1.6.
    r.drawCircle(mid, half, c, std::max(2.0f, half * 0.16f));
  } else if (name == "crosshair") {
    // The arms stop short of the middle to leave the aim point open: with half = 50 they are 6
    // thick, 35 long and start 15 from the centre, around a small dot.
    const float t = std::max(2.0f, half * 0.12f), gap = half * 0.3f;
    r.drawRect({mid.x - half, mid.y - t * 0.5f, half - gap, t}, c);
    r.drawRect({mid.x + gap, mid.y - t * 0.5f, half - gap, t}, c);
    r.drawRect({mid.x - t * 0.5f, mid.y - half, t, half - gap}, c);
    r.drawRect({mid.x - t * 0.5f, mid.y + gap, t, half - gap}, c);
    r.drawCircle(mid, t * 0.6f, c);
  } else if (name == "pause") {
    // The offsets below depend on this width: with half = 100 the bars run from -62 to -18 and
    // from 18 to 62, so they sit evenly about the middle.
    const float bw = half * 0.44f, bh = half * 1.4f;
    r.drawRoundedRect({mid.x - half * 0.62f, mid.y - bh * 0.5f, bw, bh}, bw * 0.2f, c);
    r.drawRoundedRect({mid.x + half * 0.18f, mid.y - bh * 0.5f, bw, bh}, bw * 0.2f, c);
  } else if (name == "play" || name == "arrowRight") {
    // The triangle's centre of mass lies about 0.13 of `half` behind its middle, so a shift of 0.1
    // forward makes it look centred. The other arrows shift along their own directions for the
    // same reason.
    arrow(r, mid + Vec2(half * 0.1f, 0.0f), half, Vec2(1.0f, 0.0f), c);
  } else if (name == "arrowLeft") {
    arrow(r, mid - Vec2(half * 0.1f, 0.0f), half, Vec2(-1.0f, 0.0f), c);
  } else if (name == "arrowUp") {
    arrow(r, mid - Vec2(0.0f, half * 0.1f), half, Vec2(0.0f, -1.0f), c);
  } else if (name == "arrowDown") {
    arrow(r, mid + Vec2(0.0f, half * 0.1f), half, Vec2(0.0f, 1.0f), c);
  } else if (name == "star") {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
      // Ten corners 36 degrees apart, starting straight up because y grows downwards; even ones
      // are tips and odd ones notches.
      const float a = glm::radians(-90.0f + 36.0f * static_cast<float>(i));
      const float rad = (i % 2 == 0 ? 1.0f : 0.42f) * half;
      // The lower tips reach only 0.81 of the radius down while the top one reaches 1 up, so the
      // star is moved down by 0.08 to balance it in the box.
      pts.push_back(mid + Vec2(std::cos(a), std::sin(a)) * rad + Vec2(0.0f, half * 0.08f));
    }
    fillPolygon(r, pts, c);
  } else if (name == "heart") {
    const float lobe = half * 0.5f;
    r.drawCircle(mid + Vec2(-lobe * 0.9f, -half * 0.3f), lobe, c);
    r.drawCircle(mid + Vec2(lobe * 0.9f, -half * 0.3f), lobe, c);
    fillPolygon(r,
                {mid + Vec2(-half * 0.93f, -half * 0.16f), mid + Vec2(half * 0.93f, -half * 0.16f),
                 mid + Vec2(0.0f, half * 0.85f)},
                c);
  } else if (name == "lock") {
    const Rect body{mid.x - half * 0.7f, mid.y - half * 0.1f, half * 1.4f, half * 1.0f};
    // Clipping at the body's top edge leaves the upper half of the ring as the shackle. The extra
    // pixel lets it run into the body without a seam, and the clip must be popped before the body
    // is drawn.
    r.pushClip({box.x, box.y, box.width, body.y - box.y + 1.0f});
    r.drawCircle(Vec2(mid.x, body.y), half * 0.5f, c, std::max(2.0f, half * 0.16f));
    r.popClip();
    r.drawRect({mid.x - half * 0.5f, body.y - 1.0f, std::max(2.0f, half * 0.16f), 2.0f}, c);
    r.drawRoundedRect(body, half * 0.15f, c);
    r.drawCircle(Vec2(mid.x, body.y + body.height * 0.45f), half * 0.13f, darker);
  } else if (name == "coin") {
    r.drawCircle(mid, half, c);
    r.drawCircle(mid, half * 0.72f, darker, std::max(1.5f, half * 0.1f));
  } else if (name == "check") {
    const float t = std::max(2.0f, half * 0.24f);
    strokeLine(r, mid + Vec2(-half * 0.62f, 0.0f), mid + Vec2(-half * 0.18f, half * 0.45f), t, c);
    strokeLine(r, mid + Vec2(-half * 0.18f, half * 0.45f), mid + Vec2(half * 0.66f, -half * 0.5f), t, c);
  } else if (name == "scope") {
    // Dark all round a round window as wide as the screen is high, with fine cross hairs.
    const float rr = half, t = std::max(1.5f, half * 0.006f);
    r.drawRect({box.x, box.y, mid.x - rr - box.x, box.height}, c);
    r.drawRect({mid.x + rr, box.y, box.x + box.width - mid.x - rr, box.height}, c);
    // The corners of the square between the side strips lie 1.414 radii from the middle, so an
    // outer radius of 1.45 leaves no open spot there.
    r.drawCircle(mid, rr * 1.45f, c, rr * 0.45f);
    r.drawRect({mid.x - rr, mid.y - t * 0.5f, rr * 2.0f, t}, c);
    r.drawRect({mid.x - t * 0.5f, mid.y - rr, t, rr * 2.0f}, c);
    r.drawCircle(mid, t * 1.5f, Vec4(0.9f, 0.1f, 0.1f, c.w));
  } else if (name == "cross") {
    const float t = std::max(2.0f, half * 0.22f), k = half * 0.55f;
    strokeLine(r, mid + Vec2(-k, -k), mid + Vec2(k, k), t, c);
    strokeLine(r, mid + Vec2(-k, k), mid + Vec2(k, -k), t, c);
  } else if (name == "gradient") {
    r.drawGradient(box, c, Vec4(Vec3(c), 0.0f));
  } else if (name == "vignette") {
    const float ex = box.width * 0.22f, ey = box.height * 0.22f;
    // The same colour with no alpha, so the fade changes only opacity and not hue. The four bands
    // overlap in the corners, which therefore come out densest.
    const Vec4 clear(Vec3(c), 0.0f);
    r.drawGradient({box.x, box.y, box.width, ey}, c, clear);
    r.drawGradient({box.x, box.bottom() - ey, box.width, ey}, clear, c);
    r.drawGradient({box.x, box.y, ex, box.height}, c, clear, true);
    r.drawGradient({box.right() - ex, box.y, ex, box.height}, clear, c, true);
  } else {
    // "rounded", "panel", "button", and any picture this build does not have.
    r.drawRoundedRect(box, std::min(half * 0.5f, 14.0f * scale), c);
  }
}

// ---------------------------------------------------------------- widgets

// How a button shows its state on its own picture, and what it does to the pictures on it.
struct Look {
  Vec3 tint{1.0f};     // the button's own graphic
  float alpha = 1.0f;  // the button's own graphic
  // Comes from a switched-off button higher up the tree, not from one on this object, and also
  // dims slider and scrollbar parts.
  float childAlpha = 1.0f;
};

const Button* activeButton(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* b = dynamic_cast<const Button*>(c.get()); b && b->isLive()) return b;
  return nullptr;
}

Look lookOf(const SceneObject& o) {
  Look look;
  if (const Button* b = activeButton(o)) {
    // Being switched off comes before being held. A switched-off button that does not fade still
    // goes on to the held test.
    if (!b->canInteract() && b->fadeWhenOff) {
      look.tint = Vec3(0.6f);
      look.alpha = 0.6f;
    } else if (b->held()) {
      look.tint = Vec3(0.72f);
    }
  }
  // Labels and icons on a switched-off button fade with it.
  for (const Transform* t = o.transform().parent(); t; t = t->parent())
    if (const Button* b = activeButton(t->object()); b && !b->canInteract() && b->fadeWhenOff) {
      // The nearest fading ancestor settles it, so nested switched-off buttons do not multiply:
      // two still give 0.55, not 0.3.
      look.childAlpha = 0.55f;
      break;
    }
  return look;
}

// `own` says whether the object's own button look applies; the ancestors' fade applies either way.
// A graphic of alpha 0.8 on a switched-off, fading button inside another such button ends at 0.8 *
// 0.6 * 0.55 = 0.264.
Vec4 shade(const Graphic& g, const Look& look, bool own) {
  Vec4 c = g.currentColor();
  if (own) {
    c = Vec4(Vec3(c) * look.tint, c.w * look.alpha);
  }
  c.w *= look.childAlpha;
  return c;
}

TextStyle textStyle(const Text& t, float scale) {
  TextStyle s;
  // The floor of 1 is applied before scaling, so a font size of 0 or less at scale 2 is drawn at
  // size 2.
  s.size = static_cast<float>(std::max(1, t.fontSize)) * scale;
  s.wrap = t.wrap;
  // Splits the nine anchor positions into a horizontal and a vertical part. There is no default
  // branch, so a value outside the enum would keep the defaults of `TextStyle`.
  switch (t.alignment) {
    case TextAlignment::TopLeft:
      s.align = TextAlign::Left;
      s.verticalAlign = TextVerticalAlign::Top;
      break;
    case TextAlignment::Top:
      s.align = TextAlign::Centre;
      s.verticalAlign = TextVerticalAlign::Top;
      break;
    case TextAlignment::TopRight:
      s.align = TextAlign::Right;
      s.verticalAlign = TextVerticalAlign::Top;
      break;
    case TextAlignment::Left:
      s.align = TextAlign::Left;
      s.verticalAlign = TextVerticalAlign::Middle;
      break;
    case TextAlignment::Centre:
      s.align = TextAlign::Centre;
      s.verticalAlign = TextVerticalAlign::Middle;
      break;
    case TextAlignment::Right:
      s.align = TextAlign::Right;
      s.verticalAlign = TextVerticalAlign::Middle;
      break;
    case TextAlignment::BottomLeft:
      s.align = TextAlign::Left;
      s.verticalAlign = TextVerticalAlign::Bottom;
      break;
    case TextAlignment::Bottom:
      s.align = TextAlign::Centre;
      s.verticalAlign = TextVerticalAlign::Bottom;
      break;
    case TextAlignment::BottomRight:
      s.align = TextAlign::Right;
      s.verticalAlign = TextVerticalAlign::Bottom;
      break;
  }
  return s;
}

void drawSlider(Renderer& r, const Slider& sl, const Rect& box, float scale, float alpha) {
  // Half the box height, held between 4 and 22 reference units: at scale 1 a box 30 high gives 15,
  // and one 100 high gives 22.
  const float handleR = std::clamp(box.height * 0.5f, 4.0f * scale, 22.0f * scale);
  const float trackH = std::max(4.0f * scale, box.height * 0.28f);
  // The track is inset by the handle's radius at both ends, so the handle stays inside the box at
  // 0 and at 1. A box 200 wide with radius 15 leaves 170 of track; a box narrower than the handle
  // leaves none instead of a negative width.
  const Rect track{box.x + handleR, box.centre().y - trackH * 0.5f, std::max(0.0f, box.width - 2.0f * handleR), trackH};
  const float t = sl.normalizedValue();
  r.drawRoundedRect(track, trackH * 0.5f, Vec4(0.0f, 0.0f, 0.0f, 0.45f * alpha));
  r.drawRoundedRect({track.x, track.y, track.width * t, track.height}, trackH * 0.5f, Vec4(0.98f, 0.74f, 0.2f, alpha));
  const Vec2 handle(track.x + track.width * t, track.y + trackH * 0.5f);
  r.drawCircle(handle, handleR, Vec4(1.0f, 1.0f, 1.0f, alpha));
  r.drawCircle(handle, handleR, Vec4(0.2f, 0.2f, 0.25f, 0.6f * alpha), std::max(1.5f, 2.0f * scale));
}

void drawScrollbar(Renderer& r, const Scrollbar& sb, const Rect& box, float alpha) {
  // At least a twentieth of the bar, so the handle of a very long list does not shrink to nothing.
  const float size = std::clamp(sb.size, 0.05f, 1.0f);
  const float v = std::clamp(sb.value, 0.0f, 1.0f);
  // The direction comes from the box's shape; a square counts as horizontal.
  const bool horizontal = box.width >= box.height;
  const float thick = horizontal ? box.height : box.width;
  r.drawRoundedRect(box, thick * 0.5f, Vec4(0.0f, 0.0f, 0.0f, 0.35f * alpha));
  Rect handle = box;
  if (horizontal) {
    handle.width = box.width * size;
    // The handle travels over what it does not cover itself: a bar 200 wide with size 0.25 has a
    // handle of 50, which at value 0.5 starts 75 from the left.
    handle.x = box.x + (box.width - handle.width) * v;
  } else {
    // Value 1 is the top, as a list scrolled to its start.
    handle.height = box.height * size;
    handle.y = box.y + (box.height - handle.height) * (1.0f - v);
  }
  r.drawRoundedRect(handle, thick * 0.5f, Vec4(1.0f, 1.0f, 1.0f, 0.8f * alpha));
}

void drawElement(Renderer& r, const Element& e, Vec2 screen) {
  const Rect box = e.rect;
  if (box.width <= 0.0f || box.height <= 0.0f) return;
  if (box.right() < 0.0f || box.bottom() < 0.0f || box.x > screen.x || box.y > screen.y) {
    // Off screen, except text that may spill into view from a tiny box.
    bool text = false;
    for (const auto& c : e.object->components()) text = text || dynamic_cast<const Text*>(c.get());
    if (!text) return;
  }
  const SceneObject& o = *e.object;
  const Look look = lookOf(o);
  const float s = e.scale;
  // Pictures first, then the widgets' own parts, then text over both.
  for (const auto& c : o.components()) {
    if (!c->isLive()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()))
      drawSprite(r, img->sprite, box, shade(*img, look, true), s);
    else if (auto* raw = dynamic_cast<const RawImage*>(c.get()))
      drawSprite(r, raw->texture, box, shade(*raw, look, true), s);
  }
  for (const auto& c : o.components()) {
    if (!c->isLive()) continue;
    auto* sel = dynamic_cast<const Selectable*>(c.get());
    if (!sel) continue;
    // Sliders and scrollbars dim to half when off, without regard to a fade setting, and again
    // under a switched-off button: 0.5 * 0.55 = 0.275. Buttons pass through here undrawn, as their
    // state shows in their shaded pictures.
    const float alpha = (sel->canInteract() ? 1.0f : 0.5f) * look.childAlpha;
    if (auto* sl = dynamic_cast<const Slider*>(sel))
      drawSlider(r, *sl, box, s, alpha);
    else if (auto* sb = dynamic_cast<const Scrollbar*>(sel))
      drawScrollbar(r, *sb, box, alpha);
  }
  for (const auto& c : o.components()) {
    if (!c->isLive()) continue;
    auto* t = dynamic_cast<const Text*>(c.get());
    if (!t || t->text.empty()) continue;
    // Text on the same object as a button takes its tint and fade too; a label on a child object
    // takes just the ancestors' fade.
    const Vec4 colour = shade(*t, look, true);
    if (colour.w <= 0.0f) continue;
    r.drawText(t->text, box, textStyle(*t, s), colour);
  }
}

}  // namespace

void setInterfaceTexture(std::string_view name, TextureId texture) {
  if (texture == kNoTexture) {
    // Forgetting a name that was not set does nothing. Afterwards the name draws its built-in
    // shape or the rounded rectangle again.
    if (auto it = textures().find(name); it != textures().end()) textures().erase(it);
    return;
  }
  // Replaces an earlier id of the same name. The map stores plain ids and releases no texture,
  // neither here nor on erase.
  textures()[std::string(name)] = texture;
}

// Asks about the fixed list alone; a name set through `setInterfaceTexture` does not count.
bool isBuiltInSprite(std::string_view name) {
  return std::find(kSprites.begin(), kSprites.end(), name) != kSprites.end();
}

void drawInterface(Renderer& r, UIInput& ui, float realTime) {
  const Vec2 screen = ui.screenSize();
  // Banners take their slots on the screen the interface is laid out on.
  AdNetwork::setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
  for (const Element& e : ui.layout()) drawElement(r, e, screen);
  // Without a current runtime, or a touch subsystem in it, this layer is skipped and the ads are
  // still drawn.
  if (Runtime* rt = Runtime::currentOrNull())
    if (const TouchControls* touch = rt->system<TouchControls>()) drawTouchControls(r, *touch, screen);
  drawBanners(r, AdNetwork::banners(), screen);
  if (const std::optional<ShowingAd> ad = AdNetwork::showing()) drawAdCard(r, *ad, screen, realTime);
}

void drawInterface(Renderer& r, UIInput& ui) {
  const Runtime* rt = Runtime::currentOrNull();
  // Without a runtime the time stays 0, so the ad card's animations stand still.
  drawInterface(r, ui, rt ? static_cast<float>(rt->time().realTime) : 0.0f);
}

bool handleOverlayPointer(UIInput& ui, PointerKind kind, int id, Vec2 point) {
  const Vec2 screen = ui.screenSize();
  TouchControls* touch = nullptr;
  if (Runtime* rt = Runtime::currentOrNull()) touch = rt->system<TouchControls>();
  if (kind == PointerKind::Cancel) {
    // A cancel goes to both overlays whatever either answers, so neither is left with a hold.
    adPointer(kind, id, point, screen);
    if (touch) touch->pointer(ui, kind, id, point);
    return false;
  }
  // A pointer the touch controls hold keeps going to them, even once an ad covers them, so a
  // held button is always let go.
  if (kind != PointerKind::Down && touch && touch->pointer(ui, kind, id, point)) return true;
  // A press with an id that is still held means the earlier hold must end. This runs before the ad
  // is asked, because an ad that took the press would return first and leave the old control held.
  if (kind == PointerKind::Down && touch) touch->pointer(ui, PointerKind::Up, id, point);  // its release was lost
  if (adPointer(kind, id, point, screen)) return true;
  // Moves and releases were already offered to the touch controls above, so just a fresh press the
  // ads declined is left for them.
  if (kind == PointerKind::Down && touch) return touch->pointer(ui, kind, id, point);
  return false;
}

}  // namespace sky::ui
