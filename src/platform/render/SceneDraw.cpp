#include "platform/render/SceneDraw.h"

#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SunLight.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UIInput.h"

namespace sky {

MeshId SceneDraw::meshFor(Renderer& renderer, const std::string& name) {
  auto it = meshes_.find(name);
  if (it != meshes_.end()) return it->second;
  const MeshId id = renderer.findMesh(name);
  if (id == kNoMesh) Log::warning("No mesh named '" + name + "'; objects using it are not drawn");
  meshes_.emplace(name, id);
  return id;
}

void SceneDraw::draw(Renderer& renderer, Runtime& runtime, int width, int height) {
  renderer.beginFrame(width, height);
  renderer.setEnvironment(SunLight::current());

  const float gameDelta = runtime.time().gameDelta;
  visible_.clear();
  for (MeshRenderer* m : runtime.findAll<MeshRenderer>()) {
    if (!m->isLive()) continue;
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
  }
  renderer.endWorld();

  if (ui::UIInput* input = runtime.system<ui::UIInput>())
    ui::drawInterface(renderer, *input, static_cast<float>(runtime.time().realTime));
  renderer.endFrame();
}

}  // namespace sky
