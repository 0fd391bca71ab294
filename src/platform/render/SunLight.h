#pragma once
// The light, fog and sky of a scene: one per scene, usually on the object that stands for the
// sun. Its colours are 0..1 (or "#rrggbb" in scene files). A scene without one gets a clear day.
#include "platform/core/Component.h"
#include "platform/render/Renderer.h"

namespace sky {

class SunLight : public Component {
 public:
  Vec3 direction{-0.35f, -0.75f, 0.55f};  // the way the sunlight travels
  Vec4 color{1.0f, 0.93f, 0.8f, 1.0f};
  Vec4 skyAmbient{0.42f, 0.48f, 0.58f, 1.0f};     // light from above
  Vec4 groundAmbient{0.24f, 0.22f, 0.18f, 1.0f};  // light bounced from below
  Vec4 skyTop{0.22f, 0.43f, 0.78f, 1.0f};
  Vec4 skyHorizon{0.7f, 0.8f, 0.88f, 1.0f};
  Vec4 fogColor{0.7f, 0.8f, 0.88f, 1.0f};
  float fogDensity = 0.006f;  // per metre; 0 turns fog off
  bool sunDisc = true;
  Vec4 backgroundColor{0.05f, 0.06f, 0.08f, 1.0f};  // behind screens with no world camera

  // The renderer's settings for this light.
  Environment environment() const;
  // The environment of the first active SunLight, or the clear-day default.
  static Environment current();
};

}  // namespace sky
