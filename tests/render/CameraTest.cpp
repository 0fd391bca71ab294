// The camera's matrices follow the world's frame: x right, y up, +z into the screen;
// positive yaw turns +z towards +x, positive pitch looks down.
#include <gtest/gtest.h>

#include <cmath>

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
  float pitch;
  float yaw;
  Vec3 point;
  Vec2 expected;  // pixels, origin top-left
};

TEST(Camera, PointsLandWhereTheFrameSays) {
  const float t30 = std::tan(glm::radians(30.0f));  // half the 60-degree vertical view
  const ScreenCase cases[] = {
      {"straight ahead", 0, 0, Vec3(0, 0, 5), Vec2(kW / 2, kH / 2)},
      {"right is right", 0, 0, Vec3(5 * t30 * kW / kH, 0, 5), Vec2(kW, kH / 2)},
      {"up is up", 0, 0, Vec3(0, 5 * t30, 5), Vec2(kW / 2, 0)},
      {"yaw 90 looks along +x", 0, 90, Vec3(7, 0, 0), Vec2(kW / 2, kH / 2)},
      {"yaw -90 looks along -x", 0, -90, Vec3(-7, 0, 0), Vec2(kW / 2, kH / 2)},
      {"pitch 30 looks down", 30, 0, Vec3(0, -std::sin(glm::radians(30.0f)) * 4, std::cos(glm::radians(30.0f)) * 4),
       Vec2(kW / 2, kH / 2)},
      {"pitch then yaw", 20, 45,
       Vec3(std::sin(glm::radians(45.0f)) * std::cos(glm::radians(20.0f)), -std::sin(glm::radians(20.0f)),
            std::cos(glm::radians(45.0f)) * std::cos(glm::radians(20.0f))) *
           9.0f,
       Vec2(kW / 2, kH / 2)},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<Vec2> p = worldToScreen(cameraAt(Vec3(0.0f), c.pitch, c.yaw), kW, kH, c.point);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, c.expected.x, 0.05f);
    EXPECT_NEAR(p->y, c.expected.y, 0.05f);
  }
}

TEST(Camera, PointsBehindAreNotOnScreen) {
  EXPECT_FALSE(worldToScreen(cameraAt(Vec3(0.0f), 0, 0), kW, kH, Vec3(0, 0, -5)).has_value());
  EXPECT_FALSE(worldToScreen(cameraAt(Vec3(0.0f), 0, 90), kW, kH, Vec3(-3, 0, 0.5f)).has_value());
}

TEST(Camera, TurnedRightTheOldForwardIsOnTheLeft) {
  // Yawed 90 degrees the camera looks along +x, so +z (where it looked before) is to its left.
  const std::optional<Vec2> p = worldToScreen(cameraAt(Vec3(0.0f), 0, 90), kW, kH, Vec3(5, 0, 1));
  ASSERT_TRUE(p.has_value());
  EXPECT_LT(p->x, kW / 2 - 10.0f);
  EXPECT_NEAR(p->y, kH / 2, 1e-3f);
}

TEST(Camera, CameraPositionMovesTheView) {
  const CameraView c = cameraAt(Vec3(10, 2, -3), 0, 0);
  const std::optional<Vec2> p = worldToScreen(c, kW, kH, Vec3(10, 2, 4));
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->x, kW / 2, 1e-3f);
  EXPECT_NEAR(p->y, kH / 2, 1e-3f);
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
