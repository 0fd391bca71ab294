#pragma once
// How a camera sees the world: matrices for the world's left-handed frame, where the camera
// looks along its own +z, x is to the right of the screen and y up.
#include <optional>

#include "platform/core/Math.h"

namespace sky {

// World cameras draw the scene; overlay cameras draw on top after clearing depth (the gun in hand).
enum class CameraLayer { World, Overlay };

struct CameraView {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // identity: looking along +z
  float fieldOfView = 60.0f;              // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 1000.0f;
  CameraLayer layer = CameraLayer::World;
};

// World-to-camera matrix: the camera's +z becomes the direction into the screen.
Mat4 cameraViewMatrix(const Vec3& position, const Quat& rotation);
// Perspective projection for that frame (depth -1 at `nearPlane` to 1 at `farPlane`).
Mat4 cameraProjectionMatrix(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane);
// Projection times view for `camera` on a `width` x `height` pixel screen.
Mat4 cameraViewProjection(const CameraView& camera, float width, float height);
// Pixel position (origin top-left) of a world point, or empty when it lies behind the camera.
std::optional<Vec2> worldToScreen(const CameraView& camera, float width, float height, const Vec3& point);

}  // namespace sky
