/*
 * Turns the scene's light components into plain descriptions for the renderer. The position and
 * the aim come from the object's transform, the rest from the fields, and current gathers the live
 * ones in the order findAll returns them.
 */
#include "platform/render/PointLight.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {

PointLightDesc PointLight::desc() const {
  PointLightDesc d;
  d.position = transform().position();
  d.colour = Vec3(color);
  d.intensity = intensity;
  d.range = range;
  d.direction = transform().forward();
  d.spotAngle = spotAngle;
  return d;
}

std::vector<PointLightDesc> PointLight::current() {
  std::vector<PointLightDesc> out;
  for (PointLight* l : rt().findAll<PointLight>()) {
    if (!l->isLive()) continue;
    out.push_back(l->desc());
    // Tested after each push, so the list stops exactly at the limit and later lights are left
    // out.
    if (static_cast<int>(out.size()) == Environment::kMaxPointLights) break;
  }
  return out;
}

static const bool registered = registerComponent<PointLight>("PointLight", [](auto& t) {
  t.field("color", &PointLight::color)
      .field("intensity", &PointLight::intensity)
      .field("range", &PointLight::range)
      .field("spotAngle", &PointLight::spotAngle);
});

}  // namespace sky
