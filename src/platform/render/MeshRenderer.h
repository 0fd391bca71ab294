#pragma once
// Draws a named mesh at its object's place: the scene file names the mesh and its colour, and
// creatures give a motion speed so their wings beat or legs trot with game time.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace sky {

// Which cameras draw an object: world cameras, or the overlay camera that draws the gun in hand.
enum class RenderLayer { World, Overlay };

// A mesh name as scene files write it; an unknown name is a load-time error.
struct MeshName {
  std::string value;
  MeshName() = default;
  MeshName(std::string v) : value(std::move(v)) {}  // NOLINT
  MeshName(const char* v) : value(v) {}             // NOLINT
  bool operator==(const MeshName& o) const = default;
};

class MeshRenderer : public Component {
 public:
  MeshName mesh;            // a MeshFactory name ("bird", "tree_pine", "gun_ak47"...)
  Vec4 color{1.0f};         // multiplies the mesh's own colours; alpha below 1 draws see-through
  float phaseSpeed = 0.0f;  // radians of motion phase per game second (0 keeps it still)
  float phase = 0.0f;       // the motion phase now (radians); a scene may set where it starts
  float glow = 0.0f;        // 0 lit .. 1 plain colour (muzzle flash)
  RenderLayer layer = RenderLayer::World;
  bool visible = true;

  // Shows or hides the mesh without switching the component off.
  void setVisible(bool on) { visible = on; }
  // Advances the motion phase by `gameSeconds` (the renderer calls it once per drawn frame).
  void advance(float gameSeconds);
};

}  // namespace sky

namespace sky {
template <>
struct FieldCodec<MeshName> {
  static void read(const Json& j, MeshName& out, FieldContext& ctx);
};
// Layers are written "world" or "overlay" in scene files.
template <>
struct FieldCodec<RenderLayer> {
  static void read(const Json& j, RenderLayer& out, FieldContext& ctx);
};
}  // namespace sky
