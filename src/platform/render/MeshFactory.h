#pragma once
// The game's art: every mesh is built here from simple shapes, no files. Named meshes are what
// scene files refer to ("tree_pine", "bird", "gun_ak47", ...). Local frames follow the world's:
// x right, y up, +z forward; creatures and guns face +z, things that stand start at y = 0.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/MeshData.h"
#include "platform/render/Terrain.h"

namespace sky {

enum class TreeKind { Pine, TallPine, Oak, Birch, Bush };
enum class GunKind { Smg, Ak47, M4, Sniper, Pistol, Shotgun };

// Proportions of a four-legged animal (metres; the body's length runs along z).
struct AnimalShape {
  float bodyLength = 1.2f;
  float bodyHeight = 0.5f;
  float bodyWidth = 0.4f;
  float legLength = 0.6f;
  float legThickness = 0.1f;
  float neckLength = 0.35f;
  float neckThickness = 0.2f;
  float neckTilt = 45.0f;  // degrees from upright, leaning forward
  float headLength = 0.3f;
  float headHeight = 0.2f;
  float snoutLength = 0.15f;
  float earSize = 0.1f;
  bool pointedEars = true;
  float tailLength = 0.3f;
  float tailThickness = 0.08f;
  float tailDroop = 40.0f;  // degrees below horizontal
  bool antlers = false;
  bool whiteTailTip = false;
  Vec4 coat{0.5f, 0.4f, 0.3f, 1.0f};
  Vec4 legs{0.4f, 0.3f, 0.2f, 1.0f};
  Vec4 nose{0.08f, 0.07f, 0.07f, 1.0f};
};

// Proportions and colours of a bird (metres; the body's length runs along z). Each species is
// told apart by its outline as much as by colour: wing span and shape, tail, head, beak, legs.
struct BirdShape {
  float bodyLength = 0.4f;
  float bodyWidth = 0.18f;
  float bodyHeight = 0.16f;
  float bodyPitch = 0.0f;  // degrees nose up (an owl sits upright)
  float headSize = 0.13f;
  float headHeight = 0.06f;  // above the body's centre line
  float neckLength = 0.04f;  // head ahead of the body's front
  float beakLength = 0.08f;
  float beakWidth = 0.03f;
  float beakDroop = 0.0f;     // degrees the beak points down (hooked beaks)
  bool flatBeak = false;      // a duck's bill
  float wingSpan = 1.0f;      // tip to tip, spread
  float wingChord = 0.18f;    // depth of the wing at the body
  float tipSweep = 0.1f;      // how far the tips sweep back
  bool fingeredTips = false;  // broad, splayed tips (crows, eagles)
  bool foldedWings = false;   // wings laid along the back (a bird on the ground)
  float tailLength = 0.14f;
  float tailWidth = 0.1f;
  bool fanTail = false;
  float legLength = 0.0f;  // 0: legs tucked away
  bool earTufts = false;
  bool faceDisc = false;  // an owl's flat, pale face
  Vec4 body{0.5f, 0.45f, 0.4f, 1.0f};
  Vec4 belly{0.7f, 0.65f, 0.6f, 1.0f};
  Vec4 wing{0.45f, 0.4f, 0.35f, 1.0f};
  Vec4 tip{0.25f, 0.22f, 0.2f, 1.0f};
  Vec4 head{0.5f, 0.45f, 0.4f, 1.0f};
  Vec4 beak{0.9f, 0.7f, 0.2f, 1.0f};
  Vec4 legs{0.85f, 0.55f, 0.25f, 1.0f};
  Vec4 eye{0.05f, 0.05f, 0.05f, 1.0f};
  Vec4 accent{0.0f};  // a band below the head (a duck's collar, a pigeon's sheen); alpha 0 = none
};

class MeshFactory {
 public:
  // Box of the given size, centred on the origin.
  static MeshData box(const Vec3& size, const Vec4& colour = Vec4(1.0f));
  // Sphere around the origin (smooth normals).
  static MeshData sphere(float radius, int segments = 16, int rings = 10, const Vec4& colour = Vec4(1.0f));
  // Subdivided icosahedron around the origin (smooth normals).
  static MeshData icosphere(float radius, int subdivisions = 1, const Vec4& colour = Vec4(1.0f));
  // Capsule along y, centred; `height` includes both caps.
  static MeshData capsule(float radius, float height, int segments = 16, int rings = 8,
                          const Vec4& colour = Vec4(1.0f));
  // Cylinder along y, centred, with flat caps.
  static MeshData cylinder(float radius, float height, int segments = 16, const Vec4& colour = Vec4(1.0f));
  // Cone along y: base disc at y = 0, tip at y = height.
  static MeshData cone(float radius, float height, int segments = 16, const Vec4& colour = Vec4(1.0f));
  // Horizontal plane at y = 0 facing up, centred.
  static MeshData plane(float width, float depth, int divisions = 1, const Vec4& colour = Vec4(1.0f));
  // Upright square in the x-y plane facing -z (towards a camera that looks along +z).
  static MeshData quad(float width, float height, const Vec4& colour = Vec4(1.0f));

  // The ground mesh of a terrain.
  static MeshData terrain(const TerrainSettings& settings);
  // A tree standing at the origin; `seed` varies its details.
  static MeshData tree(TreeKind kind, std::uint32_t seed = 1);
  // A faceted boulder about a metre across, stretched by `scale`, resting on y = 0.
  static MeshData rock(std::uint32_t seed, const Vec3& scale = Vec3(1.0f));
  // A bird about a metre across the wings; its wing tips rise and fall with the animation phase.
  static MeshData bird();
  // A bird of the given shape; its wings beat with the animation phase (folded wings do not).
  static MeshData bird(const BirdShape& shape);
  // The seven quarry birds by name ("crow", "duck", "eagle", "pigeon", "seagull", "owl",
  // "sparrow"), wings spread or folded.
  static BirdShape birdShape(std::string_view species, bool folded = false);
  // A four-legged animal standing on y = 0; its legs swing in a trot with the animation phase.
  static MeshData animal(const AnimalShape& shape);
  static AnimalShape stagShape();
  static AnimalShape foxShape();
  static AnimalShape bearShape();
  static AnimalShape wolfShape();
  // A gun held at the origin (the hand), muzzle along +z.
  static MeshData gun(GunKind kind);
  // A ladder standing on y = 0, rungs along x.
  static MeshData ladder(float height = 4.0f, float width = 0.5f);

  // Names of every named mesh, in a fixed order.
  static const std::vector<std::string>& names();
  // Whether `name` is a named mesh.
  static bool has(std::string_view name);
  // Builds the named mesh; empty for an unknown name.
  static std::optional<MeshData> build(std::string_view name);
};

}  // namespace sky
