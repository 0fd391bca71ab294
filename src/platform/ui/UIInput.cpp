/*
 * Flattens the active canvases into a back-to-front element list, hit-tests pointers against it,
 * and turns them into button, slider, scrollbar and drag calls. Pointer events are first queued,
 * then handled in arrival order in `frameBegin`. A press records in `captured_`, under its pointer
 * id, the widget and drag handler it hit; later moves and the release go to those, wherever the
 * pointer has gone since. The functions that take a button's name bypass both queue and captures
 * and act at once.
 */
#include "platform/ui/UIInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ads/AdNetwork.h"
#include "platform/device/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/Widgets.h"

namespace sky::ui {
namespace {

// Initialising this constant is what registers the callback that adds a `UIInput` to a runtime.
const bool registered = Runtime::registerSystem([](Runtime& r) { r.addSystem(std::make_unique<UIInput>()); });

// A live Selectable stops the pointer even if its graphics do not take pointers; other objects let
// it through to what lies below unless a graphic asks for it.
bool takesPointer(const SceneObject& o) {
  for (const auto& c : o.components()) {
    if (!c->isLive()) continue;
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->takesPointer) return true;
    if (dynamic_cast<const Selectable*>(c.get())) return true;
  }
  return false;
}

PixelRect overlap(const PixelRect& a, const PixelRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
  // Rectangles that do not meet give a size of 0 instead of a negative one: spans 0 to 10 and 20
  // to 30 would otherwise give -10.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The least part of its width a child of a clipping parent shows, or it is not shown at all.
constexpr float kLeastShown = 0.3f;

// What a walk down the tree hands on to the children.
struct Frame {
  Canvas* canvas;
  float canvasScale;
  float screenH;
  // Keeps "no clipping" apart from an empty clip, which hides everything.
  bool clipped;
  PixelRect clip;
};

// Adds the parent before its children and siblings in order, so later entries lie on top. `Frame`
// is passed by value, so clipping set up in one branch does not leak into another.
void walk(SceneObject& o, const Placement& p, Frame f, std::vector<Element>& out) {
  const PixelRect rect = toPixels(p.canvasBox(), f.canvasScale, f.screenH);
  // The smaller axis, without its sign, so text fits a stretched object and a mirrored one keeps a
  // positive size: scale (-2, 1) on a canvas at 1.5 gives 1.5.
  const float own = std::min(std::fabs(p.scale.x), std::fabs(p.scale.y));
  // Added before the object's own clip takes effect: `clipChildren` cuts the children, not the
  // object itself.
  out.push_back({&o, f.canvas, rect, f.canvasScale * own, f.clipped, f.clip});
  const UIRect* r = o.get<UIRect>();
  const bool clips = r && r->clipChildren;
  if (clips) {
    // Nested clips intersect, so a child cannot show outside an outer clip.
    f.clip = f.clipped ? overlap(f.clip, rect) : rect;
    f.clipped = true;
  }
  for (Transform* child : o.transform().children()) {
    SceneObject& c = child->object();
    if (!c.activeInScene()) continue;
    const Placement cp = placeChild(p, c);
    Frame cf = f;
    // A child cut down to a sliver at the edge is left out whole (a card at the end of a row).
    if (clips) {
      const PixelRect cr = toPixels(cp.canvasBox(), f.canvasScale, f.screenH);
      // A child 100 wide with 25 showing falls below 30 and gets an empty clip, which its own
      // children inherit; with 40 showing it is just cut. The element stays in the list, and only
      // widths are compared.
      if (cr.width > 0.0f && overlap(cr, f.clip).width < kLeastShown * cr.width) cf.clip = PixelRect{};
    }
    walk(c, cp, cf, out);
  }
}

}  // namespace

PixelRect Element::visible() const { return clipped ? overlap(rect, clip) : rect; }

void UIInput::setScreenSize(float width, float height) {
  // A size of zero or less is ignored and the last usable one kept, so scales are not computed
  // from an empty screen.
  if (width > 0 && height > 0) screen_ = Vec2(width, height);
}

std::vector<Element> UIInput::layout() const {
  std::vector<Canvas*> roots;
  // A canvas inside another is reached by the walk from its root; starting from it as well would
  // list its elements twice.
  for (Canvas* c : rt().findAll<Canvas>())
    if (c->isLive() && rootCanvasOf(c->object()) == c) roots.push_back(c);
  // Stable, so canvases with equal `sortOrder` keep the order in which they were found.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  std::vector<Element> out;
  for (Canvas* c : roots)
    walk(c->object(), canvasPlacement(*c, screen_.x, screen_.y),
         {c, canvasScale(*c, screen_.x, screen_.y), screen_.y, false, PixelRect{}}, out);
  return out;
}

SceneObject* UIInput::objectAt(Vec2 point) const {
  const std::vector<Element> all = layout();
  // Backwards through the list, so the topmost element that takes pointers wins. The layout is
  // rebuilt for the call, so hits follow the current positions.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->shows(point) && takesPointer(*it->object)) return it->object;
  return nullptr;
}

// The first live Selectable from the hit object upwards decides. If it is switched off the answer
// is null, and the search does not go on to an enabled one further up.
Selectable* UIInput::widgetAt(Vec2 point) const {
  SceneObject* top = objectAt(point);
  if (!top) return nullptr;
  // A label or icon on a button passes the hit to the button.
  for (Transform* t = &top->transform(); t; t = t->parent())
    for (const auto& c : t->object().components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isLive()) return s->canInteract() ? s : nullptr;
  return nullptr;
}

namespace {
// A widget named in a script line.
std::string scriptName(const SceneObject& o) { return '"' + o.name() + '"'; }
}  // namespace

void UIInput::pointerDown(int id, Vec2 point) { queue_.push_back({Event::Down, id, point}); }
void UIInput::pointerMove(int id, Vec2 point) { queue_.push_back({Event::Move, id, point}); }
void UIInput::pointerUp(int id, Vec2 point) { queue_.push_back({Event::Up, id, point}); }
// Applies to every captured pointer, so the id and point are placeholders that `handle` does not
// read. Sharing the queue keeps it in order with earlier presses.
void UIInput::cancelPointers() { queue_.push_back({Event::Cancel, 0, Vec2(0.0f)}); }

void UIInput::frameBegin() {
  // Taken out first, so an event queued by a handler waits for the next frame and does not grow
  // the list being walked.
  auto events = std::move(queue_);
  queue_.clear();
  for (const Event& e : events) handle(e);
}

void UIInput::drag(Selectable& w, Vec2 point) const {
  const PixelRect r = pixelRect(w.object(), screen_.x, screen_.y);
  // The fraction across the width: x = 150 on a rectangle from 100 to 300 gives 0.25. Points
  // outside give values below 0 or above 1, and a rectangle without width gives 0.
  const float t = r.width > 0 ? (point.x - r.x) / r.width : 0.0f;
  if (auto* s = dynamic_cast<Slider*>(&w))
    s->setNormalizedValue(t);
  else if (auto* b = dynamic_cast<Scrollbar*>(&w))
    b->setValue(t);
}

// A pointer that moves this far (in pixels) from where it went down drags instead of clicking.
constexpr float kDragStartPixels = 10.0f;

// Starts from the same top object as `widgetAt`, so a press on a button inside a draggable list
// finds both; `move` then decides between click and drag.
DragHandler* UIInput::dragHandlerAt(Vec2 point) const {
  SceneObject* top = objectAt(point);
  for (Transform* t = top ? &top->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->object().components())
      if (auto* d = dynamic_cast<DragHandler*>(c.get()); d && d->isLive()) return d;
  return nullptr;
}

void UIInput::down(const Event& e) {
  if (auto old = captured_.find(e.id); old != captured_.end()) {  // a lost release: end the old hold first
    // Let go without `press`, so a lost release does not count as a click.
    if (auto* b = dynamic_cast<Button*>(old->second.widget.get())) b->pointerUp();
    if (old->second.dragging && old->second.dragger) old->second.dragger->endDrag(old->second.start);
    captured_.erase(old);
  }
  // A full-screen ad covers the interface: a touch on it never reaches what lies underneath.
  if (AdNetwork::showing()) return;
  Selectable* w = widgetAt(e.point);
  DragHandler* d = dragHandlerAt(e.point);
  if (!w && !d) return;
  // Kept as Refs and checked on later use, since the widget may be gone by then. Recorded before
  // the button's press handlers run.
  captured_[e.id] = {Ref<Selectable>(w), Ref<DragHandler>(d), e.point, false};
  if (auto* b = dynamic_cast<Button*>(w)) {
    b->pointerDown();
    if (onPointerAction) onPointerAction("down " + scriptName(b->object()));
  } else if (w) {
    // A slider or scrollbar jumps to the pressed point at once, without waiting for a move.
    drag(*w, e.point);
  }
}

void UIInput::move(const Event& e) {
  auto it = captured_.find(e.id);
  if (it == captured_.end()) return;
  Capture& cap = it->second;
  Selectable* w = cap.widget.get();
  auto* b = dynamic_cast<Button*>(w);
  if (w && !b) {  // sliders and scrollbars follow the pointer themselves
    if (w->canInteract()) drag(*w, e.point);
    // Returns even when the widget is switched off, so moving on a slider does not drag the list
    // around it.
    return;
  }
  DragHandler* d = cap.dragger.get();
  if (!d) return;
  if (!cap.dragging) {
    // Straight-line distance: 6 across and 7 down is about 9.2 and may still click; 6 and 8 is 10
    // and starts the drag.
    if (glm::length(e.point - cap.start) < kDragStartPixels) return;
    cap.dragging = true;
    if (b) b->pointerUp();  // the button under a drag is let go, never clicked
    // Begins at the press point and then moves to the current one below, so the first 10 pixels
    // are not lost.
    d->beginDrag(cap.start);
  }
  d->dragTo(e.point);
}

void UIInput::up(const Event& e) {
  auto it = captured_.find(e.id);
  if (it == captured_.end()) return;
  // Copied and erased before the handlers are called, so one that changes `captured_` cannot upset
  // this entry.
  const Capture cap = it->second;
  captured_.erase(it);
  if (cap.dragging) {
    if (DragHandler* d = cap.dragger.get()) d->endDrag(e.point);
    return;
  }
  if (auto* sl = dynamic_cast<Slider*>(cap.widget.get()); sl && onPointerAction) {
    char v[32];
    // Nine significant digits are enough to read a float back exactly.
    std::snprintf(v, sizeof v, "%.9g", static_cast<double>(sl->value));
    onPointerAction("call " + scriptName(sl->object()) + " SetValue " + v);
  }
  auto* b = dynamic_cast<Button*>(cap.widget.get());
  if (!b) return;
  // The release comes before the click. Sliding off the button, or its being switched off
  // meanwhile, makes `widgetAt` below give something else, and then `press` is not called.
  b->pointerUp();
  if (onPointerAction) onPointerAction("up " + scriptName(b->object()));
  // A click is a release over the button it went down on.
  if (widgetAt(e.point) == b && b->press() && onPointerAction) onPointerAction("press " + scriptName(b->object()));
}

void UIInput::handle(const Event& e) {
  switch (e.kind) {
    case Event::Down:
      return down(e);
    case Event::Move:
      return move(e);
    case Event::Up:
      return up(e);
    case Event::Cancel: {
      // Emptied before the callbacks run, as the queue is. Buttons are released without a click,
      // and drags end at the point where they started.
      auto all = std::move(captured_);
      captured_.clear();
      for (auto& [id, cap] : all) {
        if (auto* b = dynamic_cast<Button*>(cap.widget.get())) b->pointerUp();
        if (cap.dragging && cap.dragger) cap.dragger->endDrag(cap.start);
      }
      return;
    }
  }
}

Button* UIInput::findButton(std::string_view name) const {
  std::vector<Button*> named;
  for (Button* b : rt().findAll<Button>())
    if (b->isLive() && b->object().name() == name) named.push_back(b);
  // The layout is built only when the name is shared.
  if (named.size() <= 1) return named.empty() ? nullptr : named.front();
  // Several screens may share a name: take the one drawn on top, interactable ones first.
  const std::vector<Element> all = layout();
  Button* best = nullptr;
  // The list runs back to front, so a later match replaces an earlier one, except that a
  // switched-off button does not replace an enabled one. If no match is in the layout, the first
  // one found is returned.
  for (const Element& e : all)
    for (Button* b : named)
      if (&b->object() == e.object && (!best || b->canInteract() || !best->canInteract())) best = b;
  return best ? best : named.front();
}

bool UIInput::pointerDownOnNamed(std::string_view name) {
  Button* b = findButton(name);
  if (!b) {
    Log::warning("UI: no active button named '" + std::string(name) + "'");
    return false;
  }
  // The result is the button's own answer, so false can also come from a button that was found.
  return b->pointerDown();
}

bool UIInput::pointerUpOnNamed(std::string_view name) {
  Button* b = findButton(name);
  if (!b) {
    Log::warning("UI: no active button named '" + std::string(name) + "'");
    return false;
  }
  b->pointerUp();
  // True means the button was found, whatever its state.
  return true;
}

bool UIInput::pressButtonNamed(std::string_view name) {
  Button* b = findButton(name);
  if (!b) {
    Log::warning("UI: no active button named '" + std::string(name) + "'");
    return false;
  }
  // Tested first so the log tells a switched-off button from a missing one. The press runs without
  // a `pointerDown` or `pointerUp` around it.
  if (!b->canInteract()) {
    Log::warning("UI: button '" + std::string(name) + "' is not interactable");
    return false;
  }
  return b->press();
}

}  // namespace sky::ui
