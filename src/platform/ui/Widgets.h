#pragma once
// Interface widgets: labels, images, buttons, sliders and scrollbars. They hold their whole state
// here, so headless runs behave exactly as a window does; the window's renderer only draws them.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky::ui {

// Something drawn: a colour (with alpha) and whether it takes the pointer.
class Graphic : public Component {
 public:
  Vec4 color{1.0f};
  // Takes the pointer: a hit lands here (and reaches a button on it or above it), and
  // blocks whatever lies underneath.
  bool takesPointer = true;

  // The alpha drawn now, with any running fade applied.
  float alpha() const;
  // `color` with alpha().
  Vec4 currentColor() const;
  // Fades the alpha to `target` (0..1) over `seconds`: real seconds when `ignoreTimeScale`, so
  // it runs on while the game is stopped, otherwise game seconds. 0 s sets it at once.
  void fadeAlpha(float target, float seconds, bool ignoreTimeScale);
  bool fading() const;
  // Sets the colour (alpha included) and stops any fade.
  void setColor(const Vec4& c);
  void setAlpha(float a);

 private:
  struct Fade {
    bool active = false;
    bool realTime = false;
    float from = 0.0f;
    float to = 0.0f;
    double start = 0.0;
    double duration = 0.0;
  };
  float fadeProgress() const;
  Fade fade_;
};

enum class TextAlignment { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

// A text label. Labels let the pointer through unless told otherwise.
class Text : public Graphic {
 public:
  Text() { takesPointer = false; }
  std::string text;
  int fontSize = 24;  // canvas units
  TextAlignment alignment = TextAlignment::TopLeft;
  bool bold = false;
  bool wrap = false;  // break lines at spaces to fit the rectangle's width
};

// A coloured picture: a sprite or mesh the renderer knows by name, or a plain rectangle.
class Image : public Graphic {
 public:
  std::string sprite;
};

// A picture shown as it is, tinted by `color`.
class RawImage : public Graphic {
 public:
  std::string texture;
};

// A widget the player operates. Operates only while interactable and active.
class Selectable : public Component {
 public:
  bool interactable = true;
  // Drawn faded, with what lies on it, while it cannot be operated. Off for widgets that show
  // their own state instead (a locked card tints itself and shows its lock, which must stay legible).
  bool fadeWhenOff = true;
  bool canInteract() const { return interactable && isLive(); }
  void setInteractable(bool on) { interactable = on; }
};

class Button : public Selectable {
 public:
  std::vector<Binding> onClick;
  std::vector<Binding> onDown;  // pointer went down on the button (hold buttons such as fire)
  std::vector<Binding> onUp;    // that pointer went up again, wherever it is

  // A click: runs `onClick` and the click listeners. False (nothing runs) unless it can interact.
  bool press();
  // The pointer went down on it: runs `onDown`. False unless it can interact.
  bool pointerDown();
  // The pointer that went down on it went up: runs `onUp` (even if the button was switched off
  // meanwhile, so a held control never sticks).
  void pointerUp();
  bool held() const { return held_; }

  // Calls `f` on each click while `owner` lives.
  void addClickListener(Component& owner, std::function<void()> f);
  void removeClickListeners(const Component& owner);
  // Asks `gate` first on each click while `owner` lives: when it answers true it has taken the
  // click, and neither `onClick` nor the listeners run (a carousel centres an item that is not
  // yet in the middle instead of starting it). One gate per button; a new one replaces the old.
  void setClickGate(Component& owner, std::function<bool()> gate);

 private:
  struct Listener {
    Ref<Component> owner;
    std::function<void()> call;
  };
  std::vector<Listener> listeners_;
  Ref<Component> gateOwner_;
  std::function<bool()> gate_;
  bool held_ = false;
};

// Follows a pointer dragged across its object or the objects under it: the interface hands it
// the drag once the pointer has moved a few pixels, and a drag never ends in a click.
class DragHandler : public Component {
 public:
  virtual void beginDrag(Vec2 point) {}
  virtual void dragTo(Vec2 point) {}
  virtual void endDrag(Vec2 point) {}
};

// A handler bound to a value's change. Without an "arg" in the scene it receives the new value;
// with one it receives that fixed argument; a handler without a parameter receives nothing.
struct ValueBinding : Binding {
  bool invokeWith(float value) const;
};

// A value between `minValue` and `maxValue`.
class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  bool wholeNumbers = false;
  std::vector<ValueBinding> onValueChanged;

  void onCreate() override;
  // Clamps (and rounds with `wholeNumbers`); runs `onValueChanged` only when the value changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // 0..1 along the range.
  float normalizedValue() const;
  void setNormalizedValue(float t);
  float clampValue(float v) const;
};

// A value 0..1 with a handle `size` long (0..1 of the bar).
class Scrollbar : public Selectable {
 public:
  float value = 0.0f;
  float size = 0.2f;
  int numberOfSteps = 0;  // 0 or 1 = continuous
  std::vector<ValueBinding> onValueChanged;

  void onCreate() override;
  // Clamps to 0..1 (and to the steps); runs `onValueChanged` only when the value changes.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float clampValue(float v) const;
};

}  // namespace sky::ui

namespace sky {
// Alignments are written "topLeft", "top", "topRight", "left", "centre", "right", "bottomLeft",
// "bottom" or "bottomRight" in scene files.
template <>
struct FieldCodec<ui::TextAlignment> {
  static void read(const Json& j, ui::TextAlignment& out, FieldContext& ctx);
};
template <>
struct FieldCodec<ui::ValueBinding> {
  static void read(const Json& j, ui::ValueBinding& out, FieldContext& ctx);
};
}  // namespace sky
