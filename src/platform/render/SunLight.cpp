/*
 * Turns the first live SunLight into the Environment the renderer takes, and registers the
 * component's fields by name. Point lights are collected separately and added last, so they light
 * the scene even when it has no live SunLight and the default Environment is used.
 */
#include "platform/render/SunLight.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/render/PointLight.h"

namespace sky {

Environment SunLight::environment() const {
  Environment e;
  // A direction of almost no length cannot be normalised without dividing by about zero, so the
  // Environment keeps its default direction instead.
  if (glm::length(direction) > 1e-4f) e.sunDirection = glm::normalize(direction);
  e.sunColour = Vec3(color);
  e.skyAmbient = Vec3(skyAmbient);
  e.groundAmbient = Vec3(groundAmbient);
  e.skyZenith = Vec3(skyTop);
  e.skyHorizon = Vec3(skyHorizon);
  e.fogColour = Vec3(fogColor);
  e.fogDensity = fogDensity < 0.0f ? 0.0f : fogDensity;
  e.sunDisc = sunDisc;
  e.clearColour = Vec3(backgroundColor);
  return e;
}

Environment SunLight::current() {
  Environment e;
  for (SunLight* s : rt().findAll<SunLight>()) {
    // Further live SunLights are ignored, not blended.
    if (!s->isLive()) continue;
    e = s->environment();
    break;
  }
  e.pointLights = PointLight::current();
  return e;
}

static const bool registered = registerComponent<SunLight>("SunLight", [](auto& t) {
  t.field("direction", &SunLight::direction)
      .field("color", &SunLight::color)
      .field("skyAmbient", &SunLight::skyAmbient)
      .field("groundAmbient", &SunLight::groundAmbient)
      .field("skyTop", &SunLight::skyTop)
      .field("skyHorizon", &SunLight::skyHorizon)
      .field("fogColor", &SunLight::fogColor)
      .field("fogDensity", &SunLight::fogDensity)
      .field("sunDisc", &SunLight::sunDisc)
      .field("backgroundColor", &SunLight::backgroundColor);
});

}  // namespace sky
