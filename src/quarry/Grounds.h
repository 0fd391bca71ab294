#pragma once
// What quarry needs to know about the ground it lives on: the height under a point, and the
// playable square that goals are kept inside (a PlayArea in the scene, else the terrain without
// its climbing rim).
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace sky {

// The part of the scene quarry may go: x from xMin to xMax, z from zMin to zMax.
class PlayArea : public Component {
 public:
  float xMin = -80, xMax = 80, zMin = -80, zMax = 80;
};

struct PlayBounds {
  float xMin, xMax, zMin, zMax;
  bool contains(const Vec3& p) const { return p.x >= xMin && p.x <= xMax && p.z >= zMin && p.z <= zMax; }
  Vec3 clamp(const Vec3& p) const;
};

namespace grounds {
// Height of the scene's terrain under (x, z), if the scene has one.
std::optional<float> heightAt(float x, float z);
// The playable square of the scene (PlayArea, else the terrain inside its rim), if any.
std::optional<PlayBounds> playBounds();
// A copy of `carcass` that cannot count as living quarry.
SceneObject* spawnCarcass(const TemplateRef& carcass, const Vec3& position, const Quat& rotation, const char* who);
}  // namespace grounds

}  // namespace sky
