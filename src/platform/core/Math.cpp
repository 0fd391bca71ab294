#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace sky {

Quat quatFromEuler(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 eulerFromQuat(const Quat& qIn) {
  // Inverse of yaw * pitch * roll: read pitch from the rotated forward, then yaw and roll.
  const Quat q = glm::normalize(qIn);
  const glm::mat3 m = glm::mat3_cast(q);
  // Columns are the rotated axes: m[0] right, m[1] up, m[2] forward.
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z)));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalizedOrZero(forward);
  if (f == Vec3(0)) return Quat(1, 0, 0, 0);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return glm::normalize(
      Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

Quat sphericalInterp(const Quat& a, const Quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  const float cosAngle = std::clamp(glm::dot(a, bb), -1.0f, 1.0f);
  // Nearly the same rotation: the arc is a straight line and the division below would blow up.
  if (cosAngle > 0.9995f) return nlerp(a, bb, t);
  const float angle = std::acos(cosAngle);
  const float s = std::sin(angle);
  const float wa = std::sin((1.0f - t) * angle) / s, wb = std::sin(t * angle) / s;
  return glm::normalize(Quat(wa * a.w + wb * bb.w, wa * a.x + wb * bb.x, wa * a.y + wb * bb.y, wa * a.z + wb * bb.z));
}

Vec3 normalizedOrZero(const Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0);
}

}  // namespace sky
