#pragma once
// What scripts ask of physics: rays and sphere overlaps against the colliders of the running
// scene, layer masks, which layers collide, gravity. Every call works on the physics world of the
// current runtime; without one, queries find nothing.
//
// Rays and overlaps pass through trigger volumes unless asked to see them, and a ray that starts
// inside a ball, box or capsule does not hit that shape (a shot from inside the hunter's capsule
// leaves it). Results point at live components; keep them for this frame only (hold Ref<> or
// ObjectRef for longer).
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsTypes.h"

namespace sky {

class Collider;
class PhysicsBody;
class PhysicsWorld;

// A set of layers, one bit per layer 0..31. Scene files write it as an integer (the bits; -1 for
// every layer) or as a list of layer numbers ([0, 8, 9]).
struct LayerSet {
  std::uint32_t bits = kAllLayers;

  constexpr LayerSet() = default;
  constexpr LayerSet(std::uint32_t b) : bits(b) {}           // NOLINT: a mask is its bits
  constexpr operator std::uint32_t() const { return bits; }  // NOLINT
  constexpr bool contains(int layer) const { return layer >= 0 && layer < kLayerCount && ((bits >> layer) & 1u) != 0; }
  // The mask of the listed layers (numbers outside 0..31 are left out).
  static constexpr LayerSet of(std::initializer_list<int> layers) {
    std::uint32_t b = 0;
    for (int l : layers)
      if (l >= 0 && l < kLayerCount) b |= 1u << l;
    return LayerSet(b);
  }
  static constexpr LayerSet all() { return LayerSet(kAllLayers); }
  static constexpr LayerSet none() { return LayerSet(0u); }
};

template <>
struct FieldCodec<LayerSet> {
  static void read(const Json& j, LayerSet& out, FieldContext& ctx);
};

// What a ray met.
struct RayHit {
  Vec3 point{0.0f};                    // on the surface hit
  Vec3 normal{0.0f};                   // surface normal there, facing the ray
  float distance = 0.0f;               // from the ray's origin
  Collider* collider = nullptr;        // the collider hit
  PhysicsBody* physicsBody = nullptr;  // the rigid body it moves with, or null
  ObjectRef object;                    // the hit object: the rigid body's object if there is one, else the collider's

  // The hit object's transform (null if it is gone).
  Transform* transform() const;
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Nearest collider along the ray on the layers of `layerMask` within `maxDistance`.
  // `direction` need not be unit length; a zero direction finds nothing.
  static std::optional<RayHit> nearestHit(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                          LayerSet layerMask = LayerSet::all(), bool hitTriggers = false);
  // Every collider along the ray (nearest hit each), nearest first.
  static std::vector<RayHit> allHits(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                     LayerSet layerMask = LayerSet::all(), bool hitTriggers = false);
  // Colliders whose shapes touch the sphere (trigger volumes only when asked).
  static std::vector<Collider*> collidersInSphere(const Vec3& centre, float radius,
                                                  LayerSet layerMask = LayerSet::all(), bool hitTriggers = false);

  // Whether bodies on two layers collide (and meet each other's trigger volumes). Every pair does
  // unless switched off; queries ignore this.
  static void setLayersCollide(int layerA, int layerB, bool collide);
  static bool layersCollide(int layerA, int layerB);

  static Vec3 gravity();
  static void setGravity(const Vec3& gravity);

  // The mask of one layer, of several, and of all but some.
  static constexpr LayerSet layerBit(int layer) { return LayerSet::of({layer}); }
  static constexpr LayerSet allBut(std::initializer_list<int> layers) { return LayerSet(~LayerSet::of(layers).bits); }

  // The physics world of the current runtime, or null (for the runtime's own code and tests).
  static PhysicsWorld* world();
};

}  // namespace sky
