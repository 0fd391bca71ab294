#pragma once
// Collision shapes placed on scene objects. A collider on its own is fixed scenery (ground, trees,
// rocks, trigger volumes); one on an object with a PhysicsBody, or below it, moves with that body
// and all of them form one body together. The collider's layer is its object's layer. Moving
// the object of a fixed collider moves its shape (taken up before each physics step). Sizes
// follow the object's scale.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Terrain.h"

namespace sky {

class PhysicsBody;
class PhysicsSystem;

class Collider : public Component {
 public:
  bool isTrigger = false;   // reports what stays inside and leaves, never blocks
  Vec3 center{0.0f};        // offset of the shape from the object's origin, in the object's axes
  float friction = 0.6f;    // averaged with the other surface's
  float bounciness = 0.0f;  // 0..1, averaged with the other surface's

  void onShow() override;
  void onHide() override;
  void onDestroy() override;

  // The rigid body this collider moves with (on its own object or the nearest parent), or null.
  PhysicsBody* attachedBody() const;
  // The layer of the collider's object.
  int layer() const;
  // World-space box around the shape as it is in the physics world now (zero box when not there).
  Bounds bounds() const;
  // Whether the shape is in the physics world now.
  bool inWorld() const { return inWorld_; }
  // Takes up size fields changed at run time (trigger flag, friction, layer and moves are taken
  // up on their own before each physics step).
  void refresh();

  // The shape in the object's own space with the object's scale applied (`center` included).
  virtual Shape shape(const Vec3& scale) const = 0;

 private:
  friend class PhysicsSystem;
  friend class CharacterController;
  // The physics of the runtime this collider lives in (set when first shown).
  PhysicsSystem* system() const;
  mutable PhysicsSystem* system_ = nullptr;
  // Set by the physics system: where this collider sits in the world.
  std::uint64_t record_ = 0;  // the body record's user value (0 = none)
  int part_ = -1;             // part index inside its body's compound shape (-1: the whole shape)
  bool inWorld_ = false;
  bool pending_ = false;  // waiting to be (re)placed at the next flush
  bool live_ = false;     // between onShow and onHide
};

// A box of `size` (edge lengths) around `center`.
class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};
  Shape shape(const Vec3& scale) const override;
};

// A ball of `radius` around `center`.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Shape shape(const Vec3& scale) const override;
};

// A capsule of `radius` and full length `height` (caps included) along one axis of the object:
// `direction` 0 = x, 1 = y, 2 = z.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  Shape shape(const Vec3& scale) const override;
};

// Triangles: the named game mesh (`mesh`, for example "rock_1") or, without a name, the triangle
// list given in `vertices` and `triangles` (three vertex indices per triangle). Fixed scenery or
// kinematic bodies only: physics cannot simulate a hollow shape.
class MeshCollider : public Collider {
 public:
  std::string mesh;
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  Shape shape(const Vec3& scale) const override;
};

// The hunting ground: the same height field as the drawn terrain (the fields are those of the
// terrain's settings), so the player walks on and bullets strike the surface that is seen. The
// terrain square is centred on the object's origin (plus `center`); the object's scale and
// rotation are not applied to it.
class TerrainCollider : public Collider {
 public:
  float size = 240.0f;
  int cells = 120;
  float hillHeight = 9.0f;
  float featureSize = 70.0f;
  int octaves = 4;
  int seed = 1;
  float flatRadius = 14.0f;
  float rimHeight = 16.0f;
  float rimWidth = 40.0f;

  // The settings the fields describe.
  TerrainSettings settings() const;
  // The height field built from the current fields (rebuilt when they change).
  const Terrain& terrain() const;
  // Height of the ground under a world point (x, z), the object's position added.
  float heightAt(float worldX, float worldZ) const;
  Shape shape(const Vec3& scale) const override;
  void onShow() override;

 private:
  mutable std::shared_ptr<const Terrain> terrain_;
  mutable TerrainSettings requested_;
};

}  // namespace sky
