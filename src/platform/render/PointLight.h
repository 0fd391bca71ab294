#pragma once
// A light from a point on its object (a lamp, a campfire, a lantern), or a spot when `spotAngle`
// is above 0, shining along the object's forward axis. It fades to nothing at `range` metres;
// `intensity` scales its colour. The first few live ones light the world.
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Renderer.h"

namespace sky {

class PointLight : public Component {
 public:
  Vec4 color{1.0f, 0.8f, 0.55f, 1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 0.0f;  // degrees of the cone; 0 shines all round

  PointLightDesc desc() const;
  // Every live light of the scene, up to the number the renderer draws.
  static std::vector<PointLightDesc> current();
};

}  // namespace sky
