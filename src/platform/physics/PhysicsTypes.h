#pragma once
// Plain values the physics layer hands to and from the rest of the runtime: body handles, shape
// descriptions, body settings, query hits and contact events. No Bullet types appear here.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace sky {

// Every layer bit set: queries against this mask see all layers.
inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr int kLayerCount = 32;

// Handle of one body in a PhysicsWorld. Index plus generation: once the body is destroyed the
// handle goes stale and every call that receives it does nothing (or returns a default).
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a body, so a default BodyId is empty

  bool empty() const { return generation == 0; }
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(const BodyId&, const BodyId&) = default;
};

// How a body moves: never (static), only where the game puts it (kinematic), or by physics (dynamic).
enum class BodyKind { Static, Kinematic, Dynamic };

// How addForce and friends interpret their vector.
enum class ForceMode {
  Force,           // newtons, spread over the next step, scaled by 1 / mass
  Acceleration,    // metres per second squared over the next step, mass ignored
  Impulse,         // newton-seconds, applied at once, scaled by 1 / mass
  VelocityChange,  // metres per second, applied at once, mass ignored
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh, Terrain, Compound };

struct ShapePart;

// A collision shape, described by value. Build one with the named constructors below.
// `centre` shifts the shape from the body's origin (in the body's own axes); for a dynamic
// body the centre of mass sits at the shape's centre.
struct Shape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 centre{0.0f};

  Vec3 halfExtents{0.5f};  // box
  float radius = 0.5f;     // sphere, capsule
  float height = 2.0f;     // capsule: full length along y, both caps included

  std::vector<Vec3> vertices;     // mesh
  std::vector<uint32_t> indices;  // mesh: three per triangle

  int columns = 0;             // terrain: samples along x
  int rows = 0;                // terrain: samples along z
  float cellSize = 1.0f;       // terrain: distance between neighbouring samples
  std::vector<float> heights;  // terrain: heights[row * columns + column], at (column * cellSize, h, row * cellSize)

  std::vector<ShapePart> parts;  // compound

  // Box with the given half extents.
  static Shape box(const Vec3& halfExtents, const Vec3& centre = Vec3(0.0f));
  // Sphere.
  static Shape sphere(float radius, const Vec3& centre = Vec3(0.0f));
  // Capsule standing along y; `height` includes both caps (a height below 2 x radius gives a sphere).
  static Shape capsule(float radius, float height, const Vec3& centre = Vec3(0.0f));
  // Triangle mesh (static or kinematic bodies only).
  static Shape mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  // Height-field terrain; sample (0, 0) sits at the body's origin (static or kinematic bodies only).
  static Shape terrain(int columns, int rows, float cellSize, std::vector<float> heights);
  // Several shapes, each placed in the body's space; for objects made of parts.
  static Shape compound(std::vector<ShapePart> parts);
};

// One piece of a compound shape.
struct ShapePart {
  Shape shape;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Everything needed to create a body.
struct BodyDesc {
  BodyKind kind = BodyKind::Static;
  Shape shape;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  int layer = 0;            // 0..31
  bool trigger = false;     // reports overlaps, never collides
  uint64_t userValue = 0;   // opaque to physics; the component layer finds the owner with it
  float mass = 1.0f;        // dynamic bodies only, kilograms
  float friction = 0.6f;    // combined with the other body's by averaging
  float bounciness = 0.0f;  // combined by averaging
  float drag = 0.0f;        // linear velocity loses drag x dt of itself per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool freezeRotation = false;  // dynamic bodies: physics never turns it
};

// Position and rotation of a body's origin in the world.
struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// What a ray or a sweep hit.
struct WorldRayHit {
  Vec3 point{0.0f};    // on the surface hit
  Vec3 normal{0.0f};   // surface normal there, facing the query
  float distance = 0;  // from the query's origin along its direction
  BodyId body;
  uint64_t userValue = 0;
  int part = -1;  // which part of a compound shape (in the order given), -1 for other shapes
};

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
};

enum class ContactEventKind {
  CollisionEnter,  // two solid bodies started touching this step
  CollisionExit,   // they stopped touching (or one was destroyed or disabled)
  TriggerEnter,    // a body started overlapping a trigger this step
  TriggerStay,     // a body overlaps a trigger during this step (also on the step it entered)
  TriggerExit,     // it stopped overlapping (or one was destroyed or disabled)
};

// One contact event of a step. The caller hands it to the owners of both bodies.
// Collisions: `a` has the lower body index. Triggers: `a` is the trigger (the lower index if both are).
// `normal` points from b toward a (the way a is pushed out of b); `relativeVelocity` is a's velocity
// minus b's before the step that found the contact. Exits carry no point, normal or velocity.
struct ContactEvent {
  ContactEventKind kind = ContactEventKind::CollisionEnter;
  BodyId a;
  BodyId b;
  uint64_t userValueA = 0;
  uint64_t userValueB = 0;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  Vec3 relativeVelocity{0.0f};
  int partA = -1;  // part of a's compound shape that touched (-1: not a compound, or not known)
  int partB = -1;
};

}  // namespace sky
