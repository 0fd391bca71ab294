// Rigid bodies: the component's side of a simulated body.
#include "platform/physics/Rigidbody.h"

#include "platform/core/Registry.h"
#include "platform/physics/PhysicsSystem.h"

namespace sky {
namespace {

// The world and body of a rigid body, brought up to date; null world when there is none.
PhysicsWorld* worldOf(PhysicsSystem* s, const Rigidbody& rb, BodyId& body) {
  // The body id is written only when a system exists, and it is usable only when the returned
  // world is not null, so callers test the pointer before touching the id.
  if (s == nullptr) return nullptr;
  // Flushing comes before the lookup so that the id and world reflect the system's pending work;
  // even a plain read such as velocity() therefore makes the system do that work.
  s->flush();
  body = s->bodyOf(rb);
  return body ? &s->world() : nullptr;
}

}  // namespace

// Looks the system up on first use and keeps the pointer. A null result is not remembered, so the
// search is repeated until a system exists.
PhysicsSystem* Rigidbody::system() const {
  if (system_ == nullptr) system_ = PhysicsSystem::current();
  return system_;
}

void Rigidbody::onShow() {
  if (PhysicsSystem* s = system()) s->rigidbodyShown(*this);
}

void Rigidbody::onHide() {
  if (PhysicsSystem* s = system()) s->rigidbodyHidden(*this);
}

void Rigidbody::onDestroy() {
  // A body still marked live leaves through the same path as hiding; one that is not is not
  // reported hidden again.
  if (live_) onHide();
}

// Without a body this gives zero, the same as a body at rest; inWorld() tells the two apart.
Vec3 Rigidbody::velocity() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  return w ? w->velocity(b) : Vec3(0.0f);
}

// With no body the value is dropped, not stored for later; the force methods below do the same.
void Rigidbody::setVelocity(const Vec3& v) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->setVelocity(b, v);
}

Vec3 Rigidbody::angularVelocity() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  return w ? w->angularVelocity(b) : Vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const Vec3& v) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->setAngularVelocity(b, v);
}

// Falls back to the transform's position instead of zero, so the caller still gets a point at the
// object.
Vec3 Rigidbody::worldCenterOfMass() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  return w ? w->centreOfMass(b) : transform().position();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addForce(b, force, mode);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addRelativeForce(b, force, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addForceAtPosition(b, force, position, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addTorque(b, torque, mode);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->addExplosionForce(b, force, position, radius, upwardsModifier, mode);
}

bool Rigidbody::isSleeping() const {
  BodyId b;
  PhysicsWorld* w = worldOf(system(), *this, b);
  return w != nullptr && w->isSleeping(b);
}

void Rigidbody::WakeUp() {
  BodyId b;
  if (PhysicsWorld* w = worldOf(system(), *this, b)) w->wakeUp(b);
}

// Goes through worldOf, so this query also flushes the system before it answers.
bool Rigidbody::inWorld() const {
  BodyId b;
  return worldOf(system(), *this, b) != nullptr;
}

void Rigidbody::refresh() {
  if (PhysicsSystem* s = system()) s->rigidbodyChanged(*this);
}

// Initialising this constant performs the registration. The velocity and force methods are not
// among the names registered here.
static const bool registered = registerComponent<Rigidbody>("Rigidbody", [](auto& t) {
  t.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .op("WakeUp", &Rigidbody::WakeUp)
      .op("refresh", &Rigidbody::refresh);
});

}  // namespace sky
