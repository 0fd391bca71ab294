#pragma once
// Vector and rotation types of the runtime (glm underneath).
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees (x pitch, y yaw, z roll), each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// Rotation whose forward (+z) looks along `forward` with `up` as up.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Normalised linear interpolation between two rotations.
Quat nlerp(const Quat& a, const Quat& b, float t);
// Spherical interpolation between two rotations: turns at an even angular rate along the
// shorter way (t is clamped to 0..1).
Quat sphericalInterp(const Quat& a, const Quat& b, float t);
// Length-1 copy of `v`, or zero for a (near) zero vector.
Vec3 normalizedOrZero(const Vec3& v);

}  // namespace sky
