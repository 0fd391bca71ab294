// The camera's matrices follow the world's frame: x right, y up, +z into the screen;
// positive yaw turns +z towards +x, positive pitch looks down.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/render/Camera.h"

namespace sky {
namespace {

constexpr float kW = 640.0f;
constexpr float kH = 360.0f;

CameraView cameraAt(const Vec3& position, float pitch, float yaw) {
  CameraView c;
  c.position = position;
  c.rotation = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(pitch), Vec3(1, 0, 0));
  return c;
}

struct ScreenCase {
  const char* what;
  Vec3 eye;
  float pitch;
  float yaw;
  Vec3 point;
  std::optional<Vec2> expected;  // pixels, origin top-left; none for a point behind the camera
};

TEST(Camera, PointsLandWhereTheFrameSays) {
  const float t30 = std::tan(glm::radians(30.0f));  // half the 60-degree vertical view
  const Vec3 o(0.0f);
  const ScreenCase cases[] = {
      {"straight ahead", o, 0, 0, Vec3(0, 0, 5), Vec2(kW / 2, kH / 2)},
      {"right is right", o, 0, 0, Vec3(5 * t30 * kW / kH, 0, 5), Vec2(kW, kH / 2)},
      {"up is up", o, 0, 0, Vec3(0, 5 * t30, 5), Vec2(kW / 2, 0)},
      {"yaw 90 looks along +x", o, 0, 90, Vec3(7, 0, 0), Vec2(kW / 2, kH / 2)},
      {"yaw -90 looks along -x", o, 0, -90, Vec3(-7, 0, 0), Vec2(kW / 2, kH / 2)},
      // Turned right, the old forward (+z) is on the left: 1 to the side at a depth of 5.
      {"turned right, +z is left", o, 0, 90, Vec3(5, 0, 1), Vec2(kW / 2 - 0.2f / (t30 * kW / kH) * kW / 2, kH / 2)},
      {"pitch 30 looks down", o, 30, 0, Vec3(0, -std::sin(glm::radians(30.0f)) * 4, std::cos(glm::radians(30.0f)) * 4),
       Vec2(kW / 2, kH / 2)},
      {"pitch then yaw", o, 20, 45,
       Vec3(std::sin(glm::radians(45.0f)) * std::cos(glm::radians(20.0f)), -std::sin(glm::radians(20.0f)),
            std::cos(glm::radians(45.0f)) * std::cos(glm::radians(20.0f))) *
           9.0f,
       Vec2(kW / 2, kH / 2)},
      {"the camera's position moves the view", Vec3(10, 2, -3), 0, 0, Vec3(10, 2, 4), Vec2(kW / 2, kH / 2)},
      {"behind is not on screen", o, 0, 0, Vec3(0, 0, -5), std::nullopt},
      {"behind a turned camera", o, 0, 90, Vec3(-3, 0, 0.5f), std::nullopt},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Vec2> p = worldToScreen(cameraAt(c.eye, c.pitch, c.yaw), kW, kH, c.point);
    ASSERT_EQ(p.has_value(), c.expected.has_value());
    if (!p) continue;
    EXPECT_NEAR(p->x, c.expected->x, 0.05f);
    EXPECT_NEAR(p->y, c.expected->y, 0.05f);
  }
}

TEST(Camera, DepthRunsFromNearToFar) {
  const Mat4 projection = cameraProjectionMatrix(60.0f, 16.0f / 9.0f, 0.5f, 200.0f);
  const auto depth = [&](float z) {
    const Vec4 clip = projection * Vec4(0, 0, z, 1);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(depth(0.5f), -1.0f, 1e-5f);
  EXPECT_NEAR(depth(200.0f), 1.0f, 1e-4f);
  EXPECT_LT(depth(10.0f), depth(11.0f));
}

TEST(Camera, BrokenSettingsStayFinite) {
  const Mat4 projection = cameraProjectionMatrix(0.0f, 0.0f, -1.0f, -5.0f);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(projection[c][r]));
  }
}

}  // namespace
}  // namespace sky
