/*
 * Builds view and projection matrices from camera settings and uses their product to turn world
 * points into pixels.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace sky {

Mat4 cameraViewMatrix(const Vec3& position, const Quat& rotation) {
  // Normalised first, because mat4_cast yields a pure rotation only for a unit quaternion.
  const Mat4 world = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(glm::normalize(rotation));
  return glm::inverse(world);
}

Mat4 cameraProjectionMatrix(float fieldOfViewDegrees, float aspect, float nearPlane, float farPlane) {
  const float fov = glm::radians(std::clamp(fieldOfViewDegrees, 1.0f, 179.0f));
  // These limits keep the far plane beyond the near one, so the depth division stays finite.
  const float zNear = std::max(nearPlane, 1e-4f);
  const float zFar = std::max(farPlane, zNear * 1.001f);
  return glm::perspectiveLH_NO(fov, std::max(aspect, 1e-4f), zNear, zFar);
}

Mat4 cameraViewProjection(const CameraView& camera, float width, float height) {
  const float aspect = height > 0.0f ? width / height : 1.0f;
  return cameraProjectionMatrix(camera.fieldOfView, aspect, camera.nearPlane, camera.farPlane) *
         cameraViewMatrix(camera.position, camera.rotation);
}

std::optional<Vec2> worldToScreen(const CameraView& camera, float width, float height, const Vec3& point) {
  const Vec4 clip = cameraViewProjection(camera, width, height) * Vec4(point, 1.0f);
  // Clip w is the distance along the camera's forward axis; dividing by a negative one would
  // mirror the point.
  if (clip.w <= 1e-6f) return std::nullopt;
  const Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
  // On 800 x 600, ndc (0, 0.5) becomes pixel (400, 150).
  return Vec2((ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height);
}

}  // namespace sky
