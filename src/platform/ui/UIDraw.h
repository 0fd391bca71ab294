#pragma once
// Draws the interface in the window: every widget of every active canvas, then the on-screen
// touch controls of a running hunt, then advertising (banners and the full-screen ad card) on
// top. Pointer events pass through the overlays first, so the ad card and the touch controls
// take the touches meant for them before the widgets see anything.
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/Font.h"
#include "platform/render/Rect.h"

namespace sky {
class Renderer;
using TextureId = int;
}  // namespace sky

namespace sky::ui {

class UIInput;
class Text;

// What a pointer (the mouse or one finger) did, in screen pixels from the top-left corner.
enum class PointerKind { Down, Move, Up, Cancel };

// The pointer id the window gives the mouse; fingers get other ids.
inline constexpr int kMousePointer = 0;

// Draws every element of ui.layout() back to front, then the touch controls when a hunt shows
// them, then banners and the showing full-screen ad. Call between endWorld and endFrame.
// `realTime` (seconds) drives the ad card's small animations.
void drawInterface(Renderer& r, UIInput& ui, float realTime);
// The same, on the current runtime's real clock.
void drawInterface(Renderer& r, UIInput& ui);

// Offers one pointer event to the ad card, the banners and the touch controls, in that order.
// True when one of them took it: the window must then not hand it to `ui` (nor a mouse click to
// the touch-control layer's mouse buttons). A Cancel lets go of every overlay hold and returns
// false, so it still reaches `ui`.
bool handleOverlayPointer(UIInput& ui, PointerKind kind, int id, Vec2 point);

// The style a label is drawn in, its font size times `scale` (its element's scale).
TextStyle textStyle(const Text& t, float scale);
// The same in `box`: a label that fits (`Text::fit`) gets the largest size up to its own at
// which it stays inside the box.
TextStyle textStyle(const FontAtlas& font, const Text& t, const Rect& box, float scale);
// The rectangle the glyphs of label `t` cover when it is drawn in `box` at `scale`: a label
// fits its place when this lies inside it (no text: an empty rectangle at the box's centre).
Rect textExtent(const FontAtlas& font, const Text& t, const Rect& box, float scale);

// Names an uploaded picture, so RawImage.texture and Image.sprite of that name draw it.
// kNoTexture forgets the name.
void setInterfaceTexture(std::string_view name, TextureId texture);

// Sprite names drawn as shapes when no picture of that name is set: "" (plain rectangle),
// "rounded", "panel", "button", "circle", "ring", "crosshair", "pause", "play", "arrowLeft",
// "arrowRight", "arrowUp", "arrowDown", "star", "heart", "lock", "coin", "check", "cross",
// "gradient" (dark to clear, top to bottom) and "vignette". Any other name draws a rounded
// rectangle in the widget's colour.
bool isBuiltInSprite(std::string_view name);

}  // namespace sky::ui
