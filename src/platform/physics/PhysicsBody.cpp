// Rigid bodies: the component's side of a simulated body.
#include "platform/physics/PhysicsBody.h"

#include "platform/core/Registry.h"
#include "platform/physics/PhysicsSystem.h"

namespace sky {
namespace {

// The world and body of a rigid body, brought up to date; null world when there is none.
PhysicsWorld* worldOf(PhysicsSystem* s, const PhysicsBody& rb, BodyId& body) {
  if (s == nullptr) return nullptr;
  // The flush must come before the lookup: it may build or rebuild the body, and a handle fetched
  // earlier could be missing or out of date.
  s->flush();
  body = s->bodyOf(rb);
  // An empty handle means the body is not in the world, for example for want of a solid collider.
  // Callers then return a default or do nothing.
  return body ? &s->world() : nullptr;
}

}  // namespace

PhysicsSystem* PhysicsBody::system() const {
  // The first system found is kept, so later calls, hiding included, reach the same one even if
  // another runtime has become current. While none is found, each call tries again.
  if (system_ == nullptr) system_ = PhysicsSystem::current();
  return system_;
}

void PhysicsBody::onShow() {
  if (PhysicsSystem* s = system()) s->rigidbodyShown(*this);
}

void PhysicsBody::onHide() {
  if (PhysicsSystem* s = system()) s->rigidbodyHidden(*this);
}

void PhysicsBody::onDestroy() {
  // The flag holds only between show and hide, so a body destroyed while shown leaves the system,
  // and one already hidden is not taken out twice.
  if (live_) onHide();
}

Vec3 PhysicsBody::velocity() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  return w ? w->velocity(b) : Vec3(0.0f);
}

void PhysicsBody::setVelocity(const Vec3& v) {
  BodyId b;
  // Without a body in the world the velocity is lost; it is not stored for when the body is
  // placed.
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->setVelocity(b, v);
}

Vec3 PhysicsBody::angularVelocity() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  return w ? w->angularVelocity(b) : Vec3(0.0f);
}

void PhysicsBody::setAngularVelocity(const Vec3& v) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->setAngularVelocity(b, v);
}

Vec3 PhysicsBody::worldCenterOfMass() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  // Falls back to the object's origin, which need not be the centre of its shape.
  return w ? w->centreOfMass(b) : transform().position();
}

void PhysicsBody::AddForce(const Vec3& force, ForceMode mode) {
  BodyId b;
  // As with the other pushes, the flush inside worldOf lets a body shown earlier in this frame
  // receive the force; with no body it is dropped.
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addForce(b, force, mode);
}

void PhysicsBody::AddRelativeForce(const Vec3& force, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addRelativeForce(b, force, mode);
}

void PhysicsBody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addForceAtPosition(b, force, position, mode);
}

void PhysicsBody::AddTorque(const Vec3& torque, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addTorque(b, torque, mode);
}

void PhysicsBody::AddLocalTorque(const Vec3& torque, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addRelativeTorque(b, torque, mode);
}

void PhysicsBody::AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                    ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b))
    w->addExplosionForce(b, force, position, radius, upwardsModifier, mode);
}

bool PhysicsBody::isSleeping() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  // False also when there is no body, so it does not prove that the body is being simulated.
  return w != nullptr && w->isSleeping(b);
}

void PhysicsBody::WakeUp() {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->wakeUp(b);
}

bool PhysicsBody::inWorld() const {
  BodyId b;
  // Asking is not passive: the flush may place this body and others that are pending.
  return worldOf(system(), *this, b) != nullptr;
}

void PhysicsBody::refresh() {
  // Goes straight to the system without a flush or a handle lookup, so it also works for a body
  // that is not in the world yet.
  if (PhysicsSystem* s = system()) s->rigidbodyChanged(*this);
}

// Runs during static initialisation; the variable exists only to trigger the call. The strings are
// the names the fields and operations are known by outside C++, so changing one breaks data that
// uses it.
static const bool registered = registerComponent<PhysicsBody>("PhysicsBody", [](auto& t) {
  t.field("mass", &PhysicsBody::mass)
      .field("drag", &PhysicsBody::drag)
      .field("angularDrag", &PhysicsBody::angularDrag)
      .field("useGravity", &PhysicsBody::useGravity)
      .field("isKinematic", &PhysicsBody::isKinematic)
      .field("freezeRotation", &PhysicsBody::freezeRotation)
      .op("WakeUp", &PhysicsBody::WakeUp)
      .op("refresh", &PhysicsBody::refresh);
});

}  // namespace sky
