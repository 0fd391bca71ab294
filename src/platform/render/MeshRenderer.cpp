/*
 * Steps a mesh's motion phase with game time and reads the component's scene fields. The two
 * codecs turn JSON strings into a mesh name or a layer and report a bad value through the field
 * context, and the registration at the end ties the scene field names to the members.
 */
#include "platform/render/MeshRenderer.h"

#include <cmath>

#include "platform/render/MeshFactory.h"

namespace sky {

void MeshRenderer::advance(float gameSeconds) {
  if (phaseSpeed == 0.0f || gameSeconds <= 0.0f) return;
  // Kept within one turn so the phase never loses precision over a long hunt.
  constexpr float kTurn = 6.28318530718f;
  phase = std::fmod(phase + phaseSpeed * gameSeconds, kTurn);
  // std::fmod keeps the sign of its first argument, so a negative phaseSpeed can leave a negative
  // phase: -0.4 becomes about 5.88 here.
  if (phase < 0.0f) phase += kTurn;
}

void FieldCodec<MeshName>::read(const Json& j, MeshName& out, FieldContext& ctx) {
  if (!j.is_string()) ctx.fail("expected a mesh name");
  const std::string name = j.get<std::string>();
  // An empty name passes without a lookup.
  if (!name.empty() && !MeshFactory::has(name)) ctx.fail("unknown mesh '" + name + "'");
  out.value = name;
}

void FieldCodec<RenderLayer>::read(const Json& j, RenderLayer& out, FieldContext& ctx) {
  const std::string s = j.is_string() ? j.get<std::string>() : std::string();
  if (s == "world" || s == "World") {
    out = RenderLayer::World;
  } else if (s == "overlay" || s == "Overlay") {
    out = RenderLayer::Overlay;
  } else {
    ctx.fail("expected \"world\" or \"overlay\"");
  }
}

static const bool registered = registerComponent<MeshRenderer>("MeshRenderer", [](auto& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color)
      .field("phaseSpeed", &MeshRenderer::phaseSpeed)
      .field("phase", &MeshRenderer::phase)
      .field("glow", &MeshRenderer::glow)
      .field("layer", &MeshRenderer::layer)
      .field("visible", &MeshRenderer::visible)
      .op("SetVisible", &MeshRenderer::setVisible);
});

}  // namespace sky
