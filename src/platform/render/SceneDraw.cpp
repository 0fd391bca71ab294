/*
 * Gathers the live emitters and mesh renderers once per frame, then runs through both lists again
 * for every camera and submits the ones whose layer matches it. Mesh names become renderer ids
 * through a cache that lasts as long as the SceneDraw. The two lists hold raw pointers, refilled
 * at the start of each draw and meant for use only within it. Renderer calls keep a fixed order:
 * begin, environment, cameras with their submits, end of world, interface, end of frame.
 */
#include "platform/render/SceneDraw.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/SunLight.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UIInput.h"

namespace sky {

// A failed lookup is cached as kNoMesh as well, so the warning comes once per name and not once
// per frame. A mesh added under that name later is not noticed by this SceneDraw.
MeshId SceneDraw::meshFor(Renderer& renderer, const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second;
  const MeshId id = renderer.findMesh(name);
  if (id == kNoMesh) Log::warning("No mesh named '" + name + "'; objects using it are not drawn");
  meshes_.emplace(name, id);
  return id;
}

void SceneDraw::drawParticles(Renderer& renderer, RenderLayer layer) {
  for (const ParticleEmitter* e : emitters_) {
    if (e->layer != layer) continue;
    const MeshId id = meshFor(renderer, e->mesh.value);
    if (id == kNoMesh) continue;
    for (const ParticleEmitter::Particle& p : e->particles()) {
      const Vec4 colour = e->colorOf(p);
      if (colour.w <= 0.0f) continue;
      // Applied right to left: scale, rotate, then move, so that size and spin act about the
      // mesh's own origin.
      const Mat4 model = glm::translate(Mat4(1.0f), p.position) * glm::mat4_cast(p.rotation) *
                         glm::scale(Mat4(1.0f), Vec3(e->sizeOf(p)));
      renderer.submit(id, model, colour, 0.0f, e->glow);
    }
  }
}

void SceneDraw::draw(Renderer& renderer, Runtime& runtime, int width, int height) {
  renderer.beginFrame(width, height);
  renderer.setEnvironment(SunLight::current());

  const float gameDelta = runtime.time().gameDelta;
  visible_.clear();
  emitters_.clear();
  for (ParticleEmitter* e : runtime.findAll<ParticleEmitter>())
    if (e->isLive() && e->liveCount() > 0 && !e->mesh.value.empty()) emitters_.push_back(e);
  for (MeshRenderer* m : runtime.findAll<MeshRenderer>()) {
    if (!m->isLive()) continue;
    // Advanced before the visibility test, so hidden meshes keep their motion, and outside the
    // camera loop, so a second camera does not advance it twice.
    m->advance(gameDelta);
    if (m->visible && !m->mesh.value.empty()) visible_.push_back(m);
  }

  for (ViewCamera* camera : ViewCamera::inDrawOrder()) {
    const RenderLayer layer = camera->overlay ? RenderLayer::Overlay : RenderLayer::World;
    renderer.setCamera(camera->view());
    for (MeshRenderer* m : visible_) {
      if (m->layer != layer) continue;
      const MeshId id = meshFor(renderer, m->mesh.value);
      if (id == kNoMesh) continue;
      renderer.submit(id, m->transform().localToWorld(), m->color, m->phase, m->glow);
    }
    drawParticles(renderer, layer);
  }
  renderer.endWorld();

  if (ui::UIInput* input = runtime.system<ui::UIInput>())
    ui::drawInterface(renderer, *input, static_cast<float>(runtime.time().realTime));
  renderer.endFrame();
}

}  // namespace sky
