// The physics facility: scene components in the Bullet world, the fixed step, contact hooks.
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Log.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

namespace sky {
namespace {

// The last facility looked up, with its runtime: queries are the hot path and the runtime's
// table lookup by type would cost more than a short ray.
PhysicsSystem* gCached = nullptr;
// Compared by address, so it counts only together with gCached; the destructor clears both, or a
// later runtime at the same address would get a dead system.
const Runtime* gCachedRuntime = nullptr;

// Runs during static initialisation and leaves a factory with Runtime, which uses it to create the
// system for a runtime.
const bool registered = Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<PhysicsSystem>(rt)); });

// Makes the handle that names a record: generation in the high 32 bits, index + 1 in the low 32.
// Index 4 with generation 2 gives 0x200000005. Adding 1 keeps the low half of a used handle
// non-zero, so 0 can mean "no record".
std::uint64_t packValue(std::uint32_t index, std::uint32_t generation) {
  return (static_cast<std::uint64_t>(generation) << 32) | (static_cast<std::uint64_t>(index) + 1);
}

// Exact comparison is intended: the records hold copies of values already sent or read, so an
// untouched transform compares equal bit for bit. A quaternion and its negation count as
// different, which costs just a redundant update.
bool samePose(const Vec3& p, const Quat& q, const Vec3& p2, const Quat& q2) {
  return p == p2 && q.x == q2.x && q.y == q2.y && q.z == q2.z && q.w == q2.w;
}

// Mirrored objects have negative scale, while shape sizes must be positive.
Vec3 absScale(const Vec3& s) { return Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)); }

// Appends `shape`, placed by (position, rotation) in the body's space, to a compound's parts,
// opening a compound shape into its own parts so that every part names one collider.
void appendParts(std::vector<ShapePart>& parts, std::vector<Collider*>& owners, Shape shape, const Vec3& position,
                 const Quat& rotation, Collider* owner) {
  // The compound's centre and the inner position are both in the compound's frame, so they are
  // added first and then rotated. With position (10, 0, 0), no rotation, centre (1, 0, 0) and
  // inner position (2, 0, 0), the part lands at (13, 0, 0). An empty compound adds nothing.
  if (shape.kind == ShapeKind::Compound) {
    const Vec3 centre = shape.centre;
    for (ShapePart& inner : shape.parts) {
      appendParts(parts, owners, std::move(inner.shape), position + rotation * (centre + inner.position),
                  rotation * inner.rotation, owner);
    }
    return;
  }
  // Both vectors grow together, so that owners[i] is the collider behind part i. The shape's own
  // centre stays inside it and is applied when the shape is built.
  parts.push_back(ShapePart{std::move(shape), position, rotation});
  owners.push_back(owner);
}

}  // namespace

PhysicsSystem::PhysicsSystem(Runtime& runtime) : runtime_(runtime), world_(std::make_unique<PhysicsWorld>()) {
  (void)registered;
}

// The lookup cache is cleared only if it names this system, as another runtime's system may be the
// one cached.
PhysicsSystem::~PhysicsSystem() {
  if (gCached == this) {
    gCached = nullptr;
    gCachedRuntime = nullptr;
  }
  // Components still holding bodies (none after the runtime tore its objects down) let go of them.
  for (Collider* c : pendingColliders_) c->pending_ = false;
  for (PhysicsBody* rb : pendingBodies_) rb->pending_ = false;
}

// Returns null without a current runtime or without a physics system in it. A failed lookup is not
// cached, so a system added later is found.
PhysicsSystem* PhysicsSystem::current() {
  const Runtime* rt = Runtime::currentOrNull();
  if (rt == nullptr) return nullptr;
  if (rt == gCachedRuntime && gCached != nullptr) return gCached;
  PhysicsSystem* s = rt->system<PhysicsSystem>();
  if (s != nullptr) {
    gCached = s;
    gCachedRuntime = rt;
  }
  return s;
}

// ------------------------------------------------------------------------------------------
// Records

std::uint64_t PhysicsSystem::newRecord(RecordKind kind) {
  // Freed slots are used again before the table grows. The handle is returned instead of a pointer
  // because growing the table can move the records.
  std::uint32_t index;
  if (!freeRecords_.empty()) {
    index = freeRecords_.back();
    freeRecords_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[index];
  const std::uint32_t generation = r.generation;
  // Clears what the previous user of the slot left behind but carries the generation over;
  // resetting it could make an old handle to this slot valid again.
  r = Record{};
  r.generation = generation;
  r.alive = true;
  r.kind = kind;
  ++liveRecords_;
  return packValue(index, generation);
}

// Returns null for 0, for an index beyond the table, for a freed slot and for a slot reused since
// the handle was made. Stale handles can therefore be passed in freely, and callers rely on that.
// The pointer should not be kept across newRecord.
PhysicsSystem::Record* PhysicsSystem::find(std::uint64_t userValue) {
  const std::uint64_t low = userValue & 0xffffffffu;
  if (low == 0 || low > records_.size()) return nullptr;
  Record& r = records_[low - 1];
  return (r.alive && r.generation == static_cast<std::uint32_t>(userValue >> 32)) ? &r : nullptr;
}

const PhysicsSystem::Record* PhysicsSystem::find(std::uint64_t userValue) const {
  return const_cast<PhysicsSystem*>(this)->find(userValue);
}

// Takes the handle by value on purpose: callers pass c.record_ or rb.record_, and those fields are
// zeroed in here while the handle is still needed. A handle that is no longer valid does nothing,
// so removing twice is harmless.
void PhysicsSystem::removeRecord(std::uint64_t userValue) {
  Record* r = find(userValue);
  if (r == nullptr) return;
  world_->destroyBody(r->body);  // no-op for a controller, whose mover already let go of it
  drainEvents();                 // exits are resolved while the record still names its colliders
  r = find(userValue);
  // A collider may already have moved to another record, so its fields are reset only if they
  // still name this one.
  for (Collider* c : r->parts) {
    if (c != nullptr && c->record_ == userValue) {
      c->record_ = 0;
      c->part_ = -1;
      c->inWorld_ = false;
    }
  }
  // The kind is checked because trigger records also point at the body, whose record_ names its
  // solid record and must survive when one of its volumes goes.
  if (r->kind == RecordKind::Solids && r->physicsBody != nullptr && r->physicsBody->record_ == userValue)
    r->physicsBody->record_ = 0;
  r->alive = false;
  r->parts.clear();
  // Raising the generation invalidates the handles still held elsewhere. On wrap-around it skips
  // 0.
  if (++r->generation == 0) r->generation = 1;
  freeRecords_.push_back(static_cast<std::uint32_t>((userValue & 0xffffffffu) - 1));
  --liveRecords_;
}

// Resolves a hit to a collider. With a single part the index is ignored, as a lone shape may have
// no useful part number. An index out of range, such as -1 on a compound, falls back to the first
// collider still present. The result can be null, because colliderHidden blanks entries and leaves
// them in place.
Collider* PhysicsSystem::colliderOf(std::uint64_t userValue, int part) const {
  const Record* r = find(userValue);
  if (r == nullptr || r->parts.empty()) return nullptr;
  if (r->parts.size() == 1) return r->parts[0];
  if (part >= 0 && static_cast<std::size_t>(part) < r->parts.size()) return r->parts[static_cast<std::size_t>(part)];
  for (Collider* c : r->parts)
    if (c != nullptr) return c;
  return nullptr;
}

// Gives the body for its solid record and for its trigger volumes; fixed colliders and controllers
// have none and give null.
PhysicsBody* PhysicsSystem::rigidbodyOf(std::uint64_t userValue) const {
  const Record* r = find(userValue);
  return r != nullptr ? r->physicsBody : nullptr;
}

// A body that has not been placed, or that has no solid colliders, yields a default BodyId.
BodyId PhysicsSystem::bodyOf(const PhysicsBody& rb) const {
  const Record* r = find(rb.record_);
  return r != nullptr ? r->body : BodyId{};
}

BodyId PhysicsSystem::bodyOf(const Collider& c) const {
  const Record* r = find(c.record_);
  return r != nullptr ? r->body : BodyId{};
}

// ------------------------------------------------------------------------------------------
// Placing components

void PhysicsSystem::markPending(Collider& c) {
  // The flag mirrors membership of the queue, so a component is queued once however often it
  // changes. The queue holds raw pointers, which is why the hidden calls must take the component
  // out again.
  if (c.pending_) return;
  c.pending_ = true;
  pendingColliders_.push_back(&c);
}

void PhysicsSystem::markPending(PhysicsBody& rb) {
  if (rb.pending_) return;
  rb.pending_ = true;
  pendingBodies_.push_back(&rb);
}

// Nothing enters the world here; placement waits for flushPending, so several changes before it
// cost one placement.
void PhysicsSystem::colliderShown(Collider& c) {
  c.live_ = true;
  markPending(c);
}

// A solid part cannot be changed alone, since the body has one shape for all its solid colliders,
// so the body is queued instead. A trigger volume takes the longer way: it is queued itself,
// placeCollider finds its body and queues that, and rebuildBody makes the volume anew.
void PhysicsSystem::colliderChanged(Collider& c) {
  if (!c.live_) return;
  if (Record* r = find(c.record_); r != nullptr && r->kind == RecordKind::Solids && r->physicsBody != nullptr) {
    markPending(*r->physicsBody);
    return;
  }
  markPending(c);
}

// Must leave no pointer to the collider in the queue or in its record, since the component may be
// destroyed next. A collider with a body of its own loses that body at once; a solid part is only
// blanked out.
void PhysicsSystem::colliderHidden(Collider& c) {
  c.live_ = false;
  if (c.pending_) {
    c.pending_ = false;
    pendingColliders_.erase(std::remove(pendingColliders_.begin(), pendingColliders_.end(), &c),
                            pendingColliders_.end());
  }
  Record* r = find(c.record_);
  if (r == nullptr) return;
  if (r->kind == RecordKind::Solids) {
    // The rigid body is rebuilt without it before the next query or step; until then no hit can
    // name the collider that went away.
    for (Collider*& part : r->parts)
      if (part == &c) part = nullptr;
    // The entry was set to null rather than erased, so the other entries keep matching the part
    // numbers of the shape still in the world.
    c.record_ = 0;
    c.part_ = -1;
    c.inWorld_ = false;
    if (r->physicsBody != nullptr) markPending(*r->physicsBody);
    return;
  }
  removeRecord(c.record_);
}

// Colliders below the body that stand as fixed bodies are taken over later, when rebuildBody
// gathers and detaches them.
void PhysicsSystem::rigidbodyShown(PhysicsBody& rb) {
  rb.live_ = true;
  markPending(rb);
}

void PhysicsSystem::rigidbodyChanged(PhysicsBody& rb) {
  if (rb.live_) markPending(rb);
}

void PhysicsSystem::rigidbodyHidden(PhysicsBody& rb) {
  // Cleared first, so that owningBody passes over this body when the orphans are placed again.
  rb.live_ = false;
  if (rb.pending_) {
    rb.pending_ = false;
    pendingBodies_.erase(std::remove(pendingBodies_.begin(), pendingBodies_.end(), &rb), pendingBodies_.end());
  }
  // Its colliders (those still shown) become fixed scenery, or join a rigid body further up.
  std::vector<std::uint64_t> owned;
  // Handles and colliders are collected before anything is removed, because removeRecord clears
  // the part lists being read. The scan finds the solid record and the trigger records alike. A
  // collider with several parts appears here more than once, and markPending drops the repeats.
  std::vector<Collider*> orphans;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (!r.alive || r.physicsBody != &rb) continue;
    owned.push_back(packValue(static_cast<std::uint32_t>(i), r.generation));
    for (Collider* c : r.parts)
      if (c != nullptr && c->live_) orphans.push_back(c);
  }
  for (std::uint64_t v : owned) removeRecord(v);
  for (Collider* c : orphans) markPending(*c);
}

// The nearest live body wins, starting with the collider's own object and going up through the
// parents. Bodies that are hidden are passed over.
PhysicsBody* PhysicsSystem::owningBody(const Collider& c) const {
  for (const Transform* t = &c.object().transform(); t != nullptr; t = t->parent()) {
    for (const auto& comp : t->object().components()) {
      auto* rb = dynamic_cast<PhysicsBody*>(comp.get());
      if (rb != nullptr && rb->live_) return rb;
    }
  }
  return nullptr;
}

// Walks down the hierarchy and stops at any object with another live body, leaving out that object
// and what lies below it. This is the counterpart of owningBody, which searches upwards.
void PhysicsSystem::gatherColliders(SceneObject& o, PhysicsBody& owner, std::vector<Collider*>& out) const {
  // Checked in a pass of its own, so that the order of components on the object does not matter.
  for (const auto& comp : o.components()) {
    auto* rb = dynamic_cast<PhysicsBody*>(comp.get());
    if (rb != nullptr && rb != &owner && rb->live_) return;  // that body owns this branch
  }
  for (const auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    // Character controllers are colliders too, but have their own record and must not become part
    // of a body's shape.
    if (c != nullptr && c->live_ && dynamic_cast<CharacterController*>(c) == nullptr) out.push_back(c);
  }
  for (Transform* child : o.transform().children()) gatherColliders(child->object(), owner, out);
}

void PhysicsSystem::flushPending() {
  // Placing a collider may queue its rigid body, and rebuilding a body may queue another.
  for (int round = 0; round < 8 && (!pendingColliders_.empty() || !pendingBodies_.empty()); ++round) {
    // The queue is emptied and the flags are cleared before any work starts, so that a component
    // marked again during the loop goes into a fresh queue instead of being lost or changing the
    // list being walked.
    std::vector<Collider*> colliders = std::move(pendingColliders_);
    pendingColliders_.clear();
    for (Collider* c : colliders) c->pending_ = false;
    for (Collider* c : colliders)
      if (c->live_) placeCollider(*c);
    // Bodies come after colliders, so a body queued by placeCollider is rebuilt in the same round.
    // One queued by another body's rebuild waits for the next round. What is left after eight
    // rounds stays queued for a later call.
    std::vector<PhysicsBody*> bodies = std::move(pendingBodies_);
    pendingBodies_.clear();
    for (PhysicsBody* rb : bodies) rb->pending_ = false;
    for (PhysicsBody* rb : bodies)
      if (rb->live_) rebuildBody(*rb);
  }
}

// Decides whether a collider stands alone as a fixed body or belongs to a rigid body above it. In
// the second case it only queues that body, and rebuildBody does the actual placing.
void PhysicsSystem::placeCollider(Collider& c) {
  if (dynamic_cast<CharacterController*>(&c) != nullptr) return;  // it places its own capsule
  if (PhysicsBody* rb = owningBody(c)) {
    // The fixed body goes right away, or the collider would be in the world twice until the
    // rebuild. Other kinds of record are left to detachColliders.
    if (Record* r = find(c.record_); r != nullptr && r->kind == RecordKind::Static) removeRecord(c.record_);
    markPending(*rb);
    return;
  }
  Record* r = find(c.record_);
  if (r != nullptr && r->kind != RecordKind::Static) {
    // Was part of a rigid body that is gone or no longer above it.
    if (r->kind == RecordKind::Solids) {
      for (Collider*& part : r->parts)
        if (part == &c) part = nullptr;
      c.record_ = 0;
      if (r->physicsBody != nullptr) markPending(*r->physicsBody);
    } else {
      removeRecord(c.record_);
    }
    // The old record no longer applies, so the code below creates a new fixed body.
    r = nullptr;
  }
  const Transform& t = c.transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  // Bodies carry position and rotation but no scale, so the scale is built into the shape.
  const Vec3 scale = absScale(t.worldScale());
  if (r == nullptr) {
    // The record comes before the body because the body is created with the record's handle as its
    // user value, which is how hits and contacts are traced back.
    const std::uint64_t value = newRecord(RecordKind::Static);
    r = find(value);
    BodyDesc d;
    d.kind = BodyKind::Static;
    d.shape = c.shape(scale);
    d.position = position;
    d.rotation = rotation;
    d.layer = c.layer();
    d.trigger = c.isTrigger;
    d.userValue = value;
    d.friction = c.friction;
    d.bounciness = c.bounciness;
    r = find(value);
    r->body = world_->createBody(std::move(d));
    r->parts = {&c};
    c.record_ = value;
  } else {
    world_->setShape(r->body, c.shape(scale));
    // The last argument puts the body at the pose directly instead of moving it there.
    world_->setPose(r->body, position, rotation, true);
    world_->setLayer(r->body, c.layer());
    world_->setTrigger(r->body, c.isTrigger);
    world_->setFriction(r->body, c.friction);
  }
  // Remembers the values sent, so that syncTransforms can tell later changes from what the world
  // already has.
  r->position = position;
  r->rotation = rotation;
  r->scale = scale;
  r->layer = c.layer();
  r->trigger = c.isTrigger;
  r->friction = c.friction;
  c.part_ = -1;
  c.inWorld_ = true;
}

// Takes a body's colliders away from where they were: fixed bodies, another rigid body, the
// body's own trigger volumes.
void PhysicsSystem::detachColliders(PhysicsBody& rb, const std::vector<Collider*>& colliders) {
  // Removal is put off to the end, since removeRecord changes records while both loops below are
  // still reading them.
  std::vector<std::uint64_t> dropped;
  for (Collider* c : colliders) {
    Record* r = find(c->record_);
    if (r == nullptr) continue;
    if (r->kind == RecordKind::Static || r->kind == RecordKind::Trigger) {
      // A fixed body or trigger volume holds just this one collider, so the whole record can go.
      // The body's own solid record is kept, and placeSolids gives it a new shape.
      dropped.push_back(c->record_);
    } else if (r->kind == RecordKind::Solids && r->physicsBody != &rb) {
      for (Collider*& part : r->parts)
        if (part == c) part = nullptr;
      c->record_ = 0;
      if (r->physicsBody != nullptr) markPending(*r->physicsBody);
    }
  }
  // Catches volumes of this body whose collider is no longer among those gathered, for example
  // after it was moved under another parent.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    if (r.alive && r.kind == RecordKind::Trigger && r.physicsBody == &rb)
      dropped.push_back(packValue(static_cast<std::uint32_t>(i), r.generation));
  }
  // A trigger still under the body is found by both loops, so the list is sorted to bring equal
  // handles together and drop the repeats.
  std::sort(dropped.begin(), dropped.end());
  dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
  for (std::uint64_t v : dropped) removeRecord(v);
}

// The one shape of a body's solid colliders (the collider's own when it sits alone on the body's
// object, else a compound in the body's frame); `owners` gets the collider of each part.
Shape PhysicsSystem::solidShape(PhysicsBody& rb, const std::vector<Collider*>& colliders,
                                std::vector<Collider*>& owners) const {
  // Trigger colliders are left out. With no solid collider, owners stays empty, and that is what
  // rebuildBody tests; the returned shape then has no meaning.
  const Transform& bt = rb.transform();
  Collider* single = nullptr;
  int solids = 0;
  for (Collider* c : colliders) {
    if (c->isTrigger) continue;
    ++solids;
    single = c;
  }
  if (solids == 0) return {};
  // Here the collider's frame is the body's frame, so no compound is needed. Even if the shape is
  // itself a compound, owners gets one entry, and colliderOf then ignores the part number.
  if (solids == 1 && &single->object() == &rb.object()) {
    owners.push_back(single);
    return single->shape(absScale(bt.worldScale()));
  }
  const Vec3 bodyPosition = bt.position();
  // World poses are turned into the body's frame. A body at (10, 0, 0) without rotation and a
  // collider at (12, 0, 0) give a part at (2, 0, 0). Scale is not divided out, as each shape
  // already carries its world scale.
  const Quat inverse = glm::inverse(bt.rotation());
  std::vector<ShapePart> parts;
  for (Collider* c : colliders) {
    if (c->isTrigger) continue;
    const Transform& ct = c->transform();
    appendParts(parts, owners, c->shape(absScale(ct.worldScale())), inverse * (ct.position() - bodyPosition),
                inverse * ct.rotation(), c);
  }
  return Shape::compound(std::move(parts));
}

// Creates the body's record and simulated body the first time, else gives it the new shape.
PhysicsSystem::Record* PhysicsSystem::placeSolids(PhysicsBody& rb, Shape shape, const Collider& first) {
  const Transform& bt = rb.transform();
  if (Record* r = find(rb.record_)) {
    // Keeping the existing body keeps its handle valid, so events and queries that name it still
    // resolve.
    world_->setShape(r->body, std::move(shape));
    world_->setPose(r->body, bt.position(), bt.rotation(), true);
    return r;
  }
  const std::uint64_t value = newRecord(RecordKind::Solids);
  Record* r = find(value);
  r->physicsBody = &rb;
  BodyDesc d;
  d.kind = rb.isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
  d.shape = std::move(shape);
  d.position = bt.position();
  d.rotation = bt.rotation();
  d.layer = rb.object().layer();
  d.userValue = value;
  d.mass = rb.mass;
  // A body has one surface, so friction and bounciness come from its first solid collider.
  d.friction = first.friction;
  d.bounciness = first.bounciness;
  d.drag = rb.drag;
  d.angularDrag = rb.angularDrag;
  d.useGravity = rb.useGravity;
  d.freezeRotation = rb.freezeRotation;
  r->body = world_->createBody(std::move(d));
  rb.record_ = value;
  return r;
}

// What the record remembers of the body, and which part each solid collider is.
void PhysicsSystem::recordSolids(PhysicsBody& rb, Record& r, const std::vector<Collider*>& owners) {
  // Needs at least one owner, as it reads owners.front(); rebuildBody sees to that.
  const Transform& bt = rb.transform();
  r.parts = owners;
  r.position = bt.position();
  r.rotation = bt.rotation();
  r.layer = rb.object().layer();
  r.friction = owners.front()->friction;
  r.mass = rb.mass;
  r.drag = rb.drag;
  r.angularDrag = rb.angularDrag;
  r.useGravity = rb.useGravity;
  // Read from the world instead of from the component, because writeBack must know how the body is
  // really simulated. A difference from isKinematic is then picked up by syncTransforms.
  r.kinematic = world_->kind(r.body) == BodyKind::Kinematic;
  r.freezeRotation = rb.freezeRotation;
  // A single collider on a child object still went through a one-part compound, so it gets part 0,
  // while one on the body's own object gets -1.
  const bool compound = owners.size() > 1 || &owners.front()->object() != &rb.object();
  for (std::size_t i = 0; i < owners.size(); ++i) {
    Collider* c = owners[i];
    // A collider opened into several parts is known by its first.
    if (std::find(owners.begin(), owners.begin() + static_cast<std::ptrdiff_t>(i), c) !=
        owners.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    c->record_ = rb.record_;
    // If a collider was opened into parts 2, 3 and 4, it is known as part 2, though the three
    // entries in r.parts all lead back to it.
    c->part_ = compound ? static_cast<int>(i) : -1;
    c->inWorld_ = true;
  }
}

// Each trigger volume of a body follows it on a kinematic body of its own.
void PhysicsSystem::addTriggerVolume(PhysicsBody& rb, Collider& c) {
  // Always makes a new record, so detachColliders must have removed the previous one, or the
  // volume would exist twice.
  const std::uint64_t value = newRecord(RecordKind::Trigger);
  Record* tr = find(value);
  const Transform& ct = c.transform();
  BodyDesc d;
  // Kinematic, so that it goes where its transform puts it and neither gravity nor contacts carry
  // it off.
  d.kind = BodyKind::Kinematic;
  d.shape = c.shape(absScale(ct.worldScale()));
  d.position = ct.position();
  d.rotation = ct.rotation();
  d.layer = c.layer();
  d.trigger = true;
  d.userValue = value;
  d.useGravity = false;
  tr->physicsBody = &rb;
  tr->parts = {&c};
  tr->position = d.position;
  tr->rotation = d.rotation;
  tr->scale = absScale(ct.worldScale());
  tr->layer = d.layer;
  tr->trigger = true;
  // The description is moved away here, so the record's fields are copied from it beforehand.
  tr->body = world_->createBody(std::move(d));
  c.record_ = value;
  c.part_ = -1;
  c.inWorld_ = true;
}

// Gathers the colliders again from the hierarchy, frees them from their former records, then
// places the solid ones as one shape and the triggers one by one. The order matters: detaching
// later would remove the volumes just added.
void PhysicsSystem::rebuildBody(PhysicsBody& rb) {
  std::vector<Collider*> colliders;
  gatherColliders(rb.object(), rb, colliders);
  detachColliders(rb, colliders);
  std::vector<Collider*> owners;
  Shape shape = solidShape(rb, colliders, owners);
  if (owners.empty()) {
    // A body left with only triggers, or with no colliders, has no solid record.
    if (find(rb.record_) != nullptr) removeRecord(rb.record_);
  } else {
    Record* r = placeSolids(rb, std::move(shape), *owners.front());
    recordSolids(rb, *r, owners);
  }
  for (Collider* c : colliders)
    if (c->isTrigger) addTriggerVolume(rb, *c);
}

// Hands out the handle before any body exists, so that the controller can create its body with it
// and then report the body through controllerBodyMade.
std::uint64_t PhysicsSystem::controllerShown(CharacterController& cc) {
  cc.live_ = true;
  const std::uint64_t value = newRecord(RecordKind::Controller);
  Record* r = find(value);
  r->parts = {&cc};
  cc.record_ = value;
  cc.part_ = -1;
  return value;
}

// Ignored if the record has gone in the meantime. Only from here on does the controller count as
// being in the world.
void PhysicsSystem::controllerBodyMade(std::uint64_t userValue, BodyId body) {
  if (Record* r = find(userValue)) {
    r->body = body;
    if (!r->parts.empty() && r->parts[0] != nullptr) r->parts[0]->inWorld_ = true;
  }
}

void PhysicsSystem::controllerHidden(CharacterController& cc) {
  cc.live_ = false;
  removeRecord(cc.record_);
}

// ------------------------------------------------------------------------------------------
// The fixed step

void PhysicsSystem::syncTransforms() {
  flush();
  // Brings component changes into the world by comparing them with what each record remembers. The
  // assignments inside the call arguments update the record in the same step, so an unchanged
  // value is not sent again.
  for (Record& r : records_) {
    if (!r.alive) continue;
    switch (r.kind) {
      case RecordKind::Static:
      case RecordKind::Trigger: {
        Collider* c = r.parts.empty() ? nullptr : r.parts[0];
        if (c == nullptr) break;
        const Transform& t = c->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (!samePose(p, q, r.position, r.rotation)) {
          const Vec3 s = absScale(t.worldScale());
          if (s != r.scale) {
            world_->setShape(r.body, c->shape(s));
            r.scale = s;
          }
          // Fixed bodies are put at the new pose, while trigger volumes, being kinematic, are
          // moved towards it.
          world_->setPose(r.body, p, q, r.kind == RecordKind::Static);
          r.position = p;
          r.rotation = q;
        }
        if (c->layer() != r.layer) world_->setLayer(r.body, r.layer = c->layer());
        // A body's trigger volume is created as a trigger whatever happens, so only fixed
        // colliders follow the flag here.
        if (r.kind == RecordKind::Static && c->isTrigger != r.trigger)
          world_->setTrigger(r.body, r.trigger = c->isTrigger);
        if (c->friction != r.friction) world_->setFriction(r.body, r.friction = c->friction);
        break;
      }
      case RecordKind::Solids: {
        PhysicsBody* rb = r.physicsBody;
        if (rb == nullptr) break;
        if (rb->mass != r.mass) world_->setMass(r.body, r.mass = rb->mass);
        if (rb->drag != r.drag) world_->setDrag(r.body, r.drag = rb->drag);
        if (rb->angularDrag != r.angularDrag) world_->setAngularDrag(r.body, r.angularDrag = rb->angularDrag);
        if (rb->useGravity != r.useGravity) world_->setUseGravity(r.body, r.useGravity = rb->useGravity);
        if (rb->freezeRotation != r.freezeRotation)
          world_->setFreezeRotation(r.body, r.freezeRotation = rb->freezeRotation);
        if (rb->isKinematic != r.kinematic) {
          world_->setKinematic(r.body, rb->isKinematic);
          // Takes the kind the world reports, as that decides below between moving and placing,
          // and in writeBack between reading and skipping.
          r.kinematic = world_->kind(r.body) == BodyKind::Kinematic;
        }
        if (rb->object().layer() != r.layer) world_->setLayer(r.body, r.layer = rb->object().layer());
        const Transform& t = rb->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        // For a simulated body the record holds what writeBack last put into the transform, so a
        // difference here means something else moved it.
        if (!samePose(p, q, r.position, r.rotation)) {
          // Kinematic bodies are moved (pushing what they meet); a script that moves a simulated
          // body puts it there.
          world_->setPose(r.body, p, q, !r.kinematic);
          r.position = p;
          r.rotation = q;
        }
        break;
      }
      case RecordKind::Controller: {
        auto* cc = r.parts.empty() ? nullptr : static_cast<CharacterController*>(r.parts[0]);
        if (cc != nullptr) cc->applyFields();
        break;
      }
    }
  }
}

// Copies simulated poses into the scene. Kinematic bodies are skipped because their transform
// drives the body, not the other way round. An unchanged pose is skipped too, which leaves the
// transforms of resting bodies untouched.
void PhysicsSystem::writeBack() {
  for (Record& r : records_) {
    if (!r.alive || r.kind != RecordKind::Solids || r.kinematic || r.physicsBody == nullptr) continue;
    const Pose pose = world_->pose(r.body);
    if (samePose(pose.position, pose.rotation, r.position, r.rotation)) continue;
    Transform& t = r.physicsBody->transform();
    t.setPosition(pose.position);
    t.setRotation(pose.rotation);
    // Remember what the transform holds, so that only a script's move counts as a move.
    r.position = t.position();
    r.rotation = t.rotation();
  }
}

// Volumes hang on objects that writeBack may just have moved, so they are brought along after it.
// Recording the pose keeps the next syncTransforms from moving them a second time.
void PhysicsSystem::followTriggers() {
  for (Record& r : records_) {
    if (!r.alive || r.kind != RecordKind::Trigger || r.parts.empty() || r.parts[0] == nullptr) continue;
    const Transform& t = r.parts[0]->transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (samePose(p, q, r.position, r.rotation)) continue;
    world_->setPose(r.body, p, q, true);
    r.position = p;
    r.rotation = q;
  }
}

// The order is part of the contract: script changes go in before the step, results come out after
// it, and hooks run last, so they see transforms that match the finished step and may change the
// scene without disturbing the simulation.
void PhysicsSystem::fixedStep(float dt) {
  syncTransforms();
  world_->step(dt);
  writeBack();
  followTriggers();
  drainEvents();
  dispatch();
}

// Turns handles into collider references while the records still exist; removeRecord calls it for
// that reason. Events wait in events_ until the next dispatch.
void PhysicsSystem::drainEvents() {
  for (const ContactEvent& e : world_->takeEvents()) {
    // dispatch has no hook for these two kinds, so they are not stored.
    if (e.kind == ContactEventKind::TriggerEnter || e.kind == ContactEventKind::CollisionExit) continue;
    Collider* a = colliderOf(e.userValueA, e.partA);
    Collider* b = colliderOf(e.userValueB, e.partB);
    // Either side may have been blanked or removed since the contact, and an event needs both.
    if (a == nullptr || b == nullptr) continue;
    events_.push_back(Event{e.kind, Ref<Collider>(a), Ref<Collider>(b), e.point, e.normal, e.relativeVelocity});
  }
}

namespace {

// The object a contact names for the other side: its rigid body's object if it has one.
SceneObject& ownerOf(Collider& c) {
  PhysicsBody* rb = c.attachedBody();
  return rb != nullptr ? rb->object() : c.object();
}

// Runs `hook` on every enabled component of the collider's object and of its rigid body's object.
template <class Hook>
void deliver(Collider& self, Hook hook) {
  // The second slot is used only if the body sits on a different object, so that components on a
  // shared object are not called twice.
  SceneObject* objects[2] = {&self.object(), nullptr};
  if (PhysicsBody* rb = self.attachedBody(); rb != nullptr && &rb->object() != &self.object())
    objects[1] = &rb->object();
  const ObjectRef selfRef(&self.object());
  for (SceneObject* o : objects) {
    if (o == nullptr) continue;
    const ObjectRef ref(o);
    // Uses an index and reads the size again each time, because a hook may add or remove
    // components and invalidate an iterator.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      Component* comp = o->components()[i].get();
      if (comp->isLive()) hook(*comp);
      if (!ref) break;  // a hook destroyed the object
    }
    // Once the collider's own object is gone there is no one left to report the contact for, so
    // the body's object is skipped as well.
    if (!selfRef) return;
  }
}

}  // namespace

void PhysicsSystem::dispatch() {
  // A hook that leads back here returns at once; its events stay queued and are delivered by a
  // later dispatch.
  if (dispatching_) return;
  dispatching_ = true;
  // Taken out before the loop because hooks may remove colliders, and removeRecord then adds
  // events to events_ while this list is being walked.
  std::vector<Event> events = std::move(events_);
  events_.clear();
  for (const Event& e : events) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (a == nullptr || b == nullptr) continue;  // one side was destroyed
    switch (e.kind) {
      case ContactEventKind::CollisionEnter: {
        Collision toA{ObjectRef(&ownerOf(*b)), b, e.point, e.normal, e.relativeVelocity};
        // The same contact seen from the other side: a normal of (0, 1, 0) for one is (0, -1, 0)
        // for the other, and the relative velocity is negated likewise.
        Collision toB{ObjectRef(&ownerOf(*a)), a, e.point, -e.normal, -e.relativeVelocity};
        deliver(*a, [&](Component& c) { c.onCollisionEnter(toA); });
        // The hooks on the first side may have destroyed either collider, so both are looked up
        // again before the second side is told.
        if ((a = e.a.get()) == nullptr || (b = e.b.get()) == nullptr) break;
        toB.otherCollider = a;
        deliver(*b, [&](Component& c) { c.onCollisionEnter(toB); });
        break;
      }
      case ContactEventKind::TriggerStay:
      case ContactEventKind::TriggerExit: {
        const bool stay = e.kind == ContactEventKind::TriggerStay;
        deliver(*a, [&](Component& c) {
          // Looked up for each component, since an earlier hook in the same delivery may have
          // destroyed the other collider.
          if (Collider* other = e.b.get()) stay ? c.onTriggerStay(*other) : c.onTriggerExit(*other);
        });
        if ((a = e.a.get()) == nullptr || (b = e.b.get()) == nullptr) break;
        deliver(*b, [&](Component& c) {
          if (Collider* other = e.a.get()) stay ? c.onTriggerStay(*other) : c.onTriggerExit(*other);
        });
        break;
      }
      default:
        break;
    }
  }
  dispatching_ = false;
}

}  // namespace sky
