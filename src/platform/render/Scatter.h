#pragma once
// Dresses the hunting ground: places `count` copies of the listed meshes at random in a ring
// around its object, each standing on the terrain with a random turn and size. The same seed
// always gives the same wood, so a scene file needs one line for a whole forest.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/MeshRenderer.h"

namespace sky {

class Scatter : public Component {
 public:
  std::vector<MeshName> meshes;  // chosen in turn
  int count = 20;
  int seed = 1;
  float innerRadius = 10.0f;  // metres from the object, on the ground plane
  float outerRadius = 60.0f;
  float arc = 360.0f;  // degrees of the ring used, centred on the object's forward
  float minScale = 0.8f;
  float maxScale = 1.3f;
  float sink = 0.1f;  // how far each copy is set into the ground (metres)
  Vec4 color{1.0f};

  void onCreate() override;
};

// Height of the game's terrain (the "terrain" mesh and the physics ground) at (x, z).
float groundHeightAt(float x, float z);

}  // namespace sky
