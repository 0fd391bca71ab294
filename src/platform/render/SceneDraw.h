#pragma once
// Draws the live scene through the renderer: every visible MeshRenderer through each active
// camera in depth order (world meshes through world cameras, overlay meshes through the
// weapon camera) and the particles of every emitter, under the scene's SunLight, then the interface on top.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Renderer.h"

namespace sky {

class Runtime;
class MeshRenderer;
class ParticleEmitter;
enum class RenderLayer;

namespace ui {
class UIInput;
}

class SceneDraw {
 public:
  // One whole frame on a `width` x `height` framebuffer, from beginFrame to endFrame. Motion
  // phases advance by the game time of the frame the runtime just ran.
  void draw(Renderer& renderer, Runtime& runtime, int width, int height);

 private:
  MeshId meshFor(Renderer& renderer, const std::string& name);
  void drawParticles(Renderer& renderer, RenderLayer layer);
  std::unordered_map<std::string, MeshId> meshes_;
  std::vector<MeshRenderer*> visible_;
  std::vector<ParticleEmitter*> emitters_;
};

}  // namespace sky
