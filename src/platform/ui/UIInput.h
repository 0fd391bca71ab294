#pragma once
// Pointer and touch input for the interface: the window hands in pointer events in screen pixels
// (origin top-left); at the start of the next frame each becomes a press, hold or drag of the
// top-most widget under it on an active canvas. Tests and the scripted input press buttons by
// object name.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Layout.h"

namespace sky::ui {

class Button;
class DragHandler;
class Canvas;
class Selectable;

// One object of an active canvas as it is drawn.
struct Element {
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;  // its root canvas
  PixelRect rect;            // on the screen
  // Canvas units to pixels, times the scale of the object and its parents (font sizes, borders:
  // a label shrinks with the card it sits on).
  float scale = 1.0f;
  // Where it may be seen and touched: inside the rectangles of the parents that clip their
  // children (`UIRect::clipChildren`), when there are any.
  bool clipped = false;
  PixelRect clip;
  // The part of `rect` that shows (empty when it is clipped away).
  PixelRect visible() const;
  bool shows(Vec2 point) const { return rect.contains(point) && (!clipped || clip.contains(point)); }
};

class UIInput : public Subsystem {
 public:
  // The size of the screen the interface is laid out on (the window's drawable size).
  void setScreenSize(float width, float height);
  Vec2 screenSize() const { return screen_; }

  // Every active object of every active canvas, back to front: canvases by sort order, then
  // each canvas's tree, parents before children, earlier siblings before later ones.
  std::vector<Element> layout() const;
  // The top-most object under `point` that takes the pointer (a graphic with `takesPointer`
  // or a selectable widget), or null.
  SceneObject* objectAt(Vec2 point) const;
  // The widget that the pointer operates at `point`: the selectable on the top-most object
  // there or on one of its parents, if it can interact; null when nothing or a plain graphic
  // is on top.
  Selectable* widgetAt(Vec2 point) const;

  // Pointer (mouse or finger `id`) events, handled at the start of the next frame. While a
  // full-screen ad is up, new touches do not reach the interface.
  void pointerDown(int id, Vec2 point);
  void pointerMove(int id, Vec2 point);
  void pointerUp(int id, Vec2 point);
  // Lets go of every pointer (focus lost): held buttons get their release.
  void cancelPointers();

  // Presses the active button on the object named `name` at once. False, with a log line,
  // when there is none or it is not interactable.
  bool pressButtonNamed(std::string_view name);
  // A pointer held down on, and let go of, the button named (the held buttons: FIRE, RELOAD).
  bool pointerDownOnNamed(std::string_view name);
  bool pointerUpOnNamed(std::string_view name);
  // Told each pointer action on a named widget, as a script line: down NAME, up NAME, press NAME,
  // call NAME SetValue V (a slider let go of).
  std::function<void(const std::string& line)> onPointerAction;
  // The active button on an object of that name (the top-most when several), or null.
  Button* findButton(std::string_view name) const;

  void frameBegin() override;

 private:
  struct Event {
    enum Kind { Down, Move, Up, Cancel } kind;
    int id;
    Vec2 point;
  };
  struct Capture {
    Ref<Selectable> widget;
    Ref<DragHandler> dragger;  // what follows the pointer once it moves far enough
    Vec2 start{0.0f};
    bool dragging = false;
  };
  void handle(const Event& e);
  void down(const Event& e);
  void move(const Event& e);
  void up(const Event& e);
  DragHandler* dragHandlerAt(Vec2 point) const;
  void drag(Selectable& w, Vec2 point) const;

  Vec2 screen_{1280.0f, 720.0f};
  std::vector<Event> queue_;
  std::map<int, Capture> captured_;
};

}  // namespace sky::ui
