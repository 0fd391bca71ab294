#pragma once
// A camera placed on a scene object: it looks along its object's forward (+z). World cameras
// draw the scene with the sky behind it; an overlay camera draws only overlay-layer meshes on
// top after clearing depth, so the gun in hand never sinks into a wall. Cameras draw in
// `depth` order, lowest first.
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Camera.h"

namespace sky {

class ViewCamera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 1000.0f;
  int depth = 0;         // drawing order among cameras, lowest first
  bool overlay = false;  // draws overlay-layer meshes over the world (the weapon camera)

  // What the renderer needs to draw through this camera now.
  CameraView view() const;

  // The camera the player looks through: the active world camera on an object tagged
  // "MainCamera", else the active world camera of lowest depth; null when there is none.
  static ViewCamera* main();
  // Every active camera, in drawing order (depth, then scene order).
  static std::vector<ViewCamera*> inDrawOrder();
};

}  // namespace sky
