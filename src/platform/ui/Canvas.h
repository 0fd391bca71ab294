#pragma once
// The root of a screen's interface: the reference resolution its layout is made for, how it
// scales to the real screen, how it is drawn and in which order against other canvases.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Registry.h"

namespace sky::ui {

enum class CanvasMode {
  Overlay,  // drawn on top of the whole screen
  Camera,   // drawn through `camera`, in front of it at `planeDistance`
};

class Canvas : public Component {
 public:
  float referenceWidth = 1280.0f;
  float referenceHeight = 720.0f;
  float matchWidthOrHeight = 0.5f;  // 0 keeps the width's scale, 1 the height's
  // Scaled down where the match would cut it, so the whole reference rectangle is on the screen
  // at every shape (a tablet's 4:3 as a phone's 20:9): a screen laid out inside it is never cut.
  // (The hunt display keeps the touch controls' scale instead, so its buttons sit on theirs.)
  bool showWholeReference = true;
  CanvasMode mode = CanvasMode::Overlay;
  ObjectRef camera;  // the camera object of camera mode
  float planeDistance = 1.0f;
  int sortOrder = 0;  // higher canvases draw later, on top, and take the pointer first

  // Draws on top of the whole screen.
  void drawAsOverlay() { mode = CanvasMode::Overlay; }
  // Draws through `cameraObject` (camera mode).
  void drawThroughCamera(SceneObject* cameraObject) {
    mode = CanvasMode::Camera;
    camera = cameraObject;
  }
};

}  // namespace sky::ui

namespace sky {
// Canvas modes are written "overlay" or "camera" in scene files.
template <>
struct FieldCodec<ui::CanvasMode> {
  static void read(const Json& j, ui::CanvasMode& out, FieldContext& ctx);
};
}  // namespace sky
