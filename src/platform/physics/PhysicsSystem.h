#pragma once
// The physics facility of one runtime: owns its PhysicsWorld, places the colliders, rigid bodies
// and character controllers of the scene in it, and each fixed step takes up moved transforms,
// steps the world, writes simulated poses back and hands the contacts to the objects' components
// (collision entered, trigger stay, trigger exit). Components reach it through current().
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky {

class Collider;
class PhysicsBody;
class CharacterController;

class PhysicsSystem : public Subsystem {
 public:
  explicit PhysicsSystem(Runtime& runtime);
  ~PhysicsSystem() override;

  // The physics facility of the current runtime, or null.
  static PhysicsSystem* current();

  PhysicsWorld& world() { return *world_; }
  Runtime& runtime() { return runtime_; }

  void fixedStep(float dt) override;
  // The new scene's colliders and bodies are built during its load, not on its first frame.
  void sceneLoaded() override { flush(); }
  // Places colliders and rebuilds bodies that changed since the last step; queries call it first.
  void flush() {
    if (!pendingColliders_.empty() || !pendingBodies_.empty()) flushPending();
  }
  // Takes up moved transforms and changed fields (the start of every fixed step).
  void syncTransforms();

  // ---- from the components ----
  void colliderShown(Collider& c);
  void colliderHidden(Collider& c);
  void colliderChanged(Collider& c);
  void rigidbodyShown(PhysicsBody& rb);
  void rigidbodyHidden(PhysicsBody& rb);
  void rigidbodyChanged(PhysicsBody& rb);
  // A controller's capsule: a new user value to hand its mover, and its removal.
  std::uint64_t controllerShown(CharacterController& cc);
  void controllerBodyMade(std::uint64_t userValue, BodyId body);
  void controllerHidden(CharacterController& cc);

  // ---- from body back to component ----
  // The collider behind a hit or contact (null for a body no collider made).
  Collider* colliderOf(std::uint64_t userValue, int part) const;
  PhysicsBody* rigidbodyOf(std::uint64_t userValue) const;
  // The body of a rigid body's solid colliders (empty if it has none in the world).
  BodyId bodyOf(const PhysicsBody& rb) const;
  BodyId bodyOf(const Collider& c) const;
  // How many bodies the colliders and rigid bodies hold (for checks).
  int recordCount() const { return liveRecords_; }

 private:
  enum class RecordKind { Static, Solids, Trigger, Controller };
  struct Record {
    bool alive = false;
    std::uint32_t generation = 1;
    RecordKind kind = RecordKind::Static;
    BodyId body;
    PhysicsBody* physicsBody = nullptr;
    std::vector<Collider*> parts;  // per compound part (a single entry for a plain shape)
    // What the body was last given, to notice changes.
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    int layer = 0;
    bool trigger = false;
    float friction = 0.6f;
    float mass = 1.0f, drag = 0.0f, angularDrag = 0.05f;
    bool useGravity = true, kinematic = false, freezeRotation = false;
  };
  // A contact turned into the components on both sides, resolved while the bodies existed.
  struct Event {
    ContactEventKind kind;
    Ref<Collider> a, b;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 relativeVelocity{0.0f};
  };

  std::uint64_t newRecord(RecordKind kind);
  Record* find(std::uint64_t userValue);
  const Record* find(std::uint64_t userValue) const;
  void removeRecord(std::uint64_t userValue);
  void flushPending();
  void placeCollider(Collider& c);
  void rebuildBody(PhysicsBody& rb);
  void detachColliders(PhysicsBody& rb, const std::vector<Collider*>& colliders);
  Shape solidShape(PhysicsBody& rb, const std::vector<Collider*>& colliders, std::vector<Collider*>& owners) const;
  Record* placeSolids(PhysicsBody& rb, Shape shape, const Collider& first);
  void recordSolids(PhysicsBody& rb, Record& r, const std::vector<Collider*>& owners);
  void addTriggerVolume(PhysicsBody& rb, Collider& c);
  void gatherColliders(SceneObject& o, PhysicsBody& owner, std::vector<Collider*>& out) const;
  PhysicsBody* owningBody(const Collider& c) const;
  void markPending(PhysicsBody& rb);
  void markPending(Collider& c);
  void writeBack();
  void followTriggers();
  void drainEvents();
  void dispatch();

  Runtime& runtime_;
  std::unique_ptr<PhysicsWorld> world_;
  std::vector<Record> records_;
  std::vector<std::uint32_t> freeRecords_;
  int liveRecords_ = 0;
  std::vector<Collider*> pendingColliders_;
  std::vector<PhysicsBody*> pendingBodies_;
  std::vector<Event> events_;
  bool dispatching_ = false;
};

}  // namespace sky
