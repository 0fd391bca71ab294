/*
 * Scatters copies of a list of meshes over a ring, or a slice of one, around the owning object and
 * stands them on the terrain. All the work happens once in onCreate, which makes each copy a child
 * object with its own MeshRenderer. The same seed and settings give the same layout again.
 */
#include "platform/render/Scatter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/render/Terrain.h"

namespace sky {

float groundHeightAt(float x, float z) {
  static const Terrain ground;  // the settings the "terrain" mesh is built with
  return ground.heightAt(x, z);
}

void Scatter::onCreate() {
  // An empty list must stop here, as the mesh choice below takes a remainder by its size.
  if (meshes.empty() || count <= 0) return;
  // Its own generator, so dressing a scene never shifts the game's random numbers.
  std::mt19937 random(static_cast<std::uint32_t>(seed));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const Vec3 centre = transform().position();
  // Yaw is 0 along +Z, which is why sine goes with x and cosine with z below.
  const float yaw = std::atan2(transform().forward().x, transform().forward().z);
  // Radii given in the wrong order are swapped: 8 and 5 give a ring from 5 to 8.
  const float inner = std::max(0.0f, std::min(innerRadius, outerRadius));
  const float outer = std::max(innerRadius, outerRadius);
  const float half = glm::radians(std::clamp(arc, 0.0f, 360.0f)) * 0.5f;
  for (int i = 0; i < count; ++i) {
    // Each copy draws angle, distance, turn and size in this order; reordering the draws changes
    // every seeded layout.
    const float angle = yaw - half + 2.0f * half * unit(random);
    // Even spread over the ring's area rather than crowding its inner edge.
    const float distance = std::sqrt(inner * inner + (outer * outer - inner * inner) * unit(random));
    const float x = centre.x + std::sin(angle) * distance;
    const float z = centre.z + std::cos(angle) * distance;
    const float turn = 360.0f * unit(random);
    const float size = minScale + (maxScale - minScale) * unit(random);
    const MeshName& mesh = meshes[static_cast<std::size_t>(i) % meshes.size()];
    SceneObject* o = rt().create(mesh.value + " " + std::to_string(i + 1), &object());
    // Sink grows with the copy: 0.2 at size 1.5 lowers it by 0.3.
    o->transform().setPosition(Vec3(x, groundHeightAt(x, z) - sink * size, z));
    o->transform().setRotation(quatFromEuler(Vec3(0.0f, turn, 0.0f)));
    o->transform().setLocalScale(Vec3(size));
    MeshRenderer* r = o->add<MeshRenderer>();
    r->mesh = mesh;
    r->color = color;
  }
}

static const bool registered = registerComponent<Scatter>("Scatter", [](auto& t) {
  t.field("meshes", &Scatter::meshes)
      .field("count", &Scatter::count)
      .field("seed", &Scatter::seed)
      .field("innerRadius", &Scatter::innerRadius)
      .field("outerRadius", &Scatter::outerRadius)
      .field("arc", &Scatter::arc)
      .field("minScale", &Scatter::minScale)
      .field("maxScale", &Scatter::maxScale)
      .field("sink", &Scatter::sink)
      .field("color", &Scatter::color);
});

}  // namespace sky
