// The character's capsule as a component: a CharacterMover that follows the object.
#include "platform/physics/CharacterController.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsSystem.h"

namespace sky {

// Keeps a CharacterMover in step with a scene object: the transform and the public fields are the
// input, and the mover does the collision work. Showing the object builds the mover and hiding it
// drops the mover, so Move has an effect only in between. A Move carries over changed fields and
// any outside change of position, sweeps, then writes the result back to the transform. The
// applied values and placedAt_ hold what was last handed over, which is how changes are noticed.
CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

void CharacterController::onShow() {
  PhysicsSystem* s = system();
  if (s == nullptr || mover_) return;
  // Needed before the mover exists, because the mover's constructor puts this value on the body it
  // creates; the body's id can only be reported back afterwards.
  const std::uint64_t value = s->controllerShown(*this);
  MoverDesc d;
  d.position = transform().position();
  d.radius = radius;
  d.height = height;
  d.centre = center;
  d.stepOffset = stepOffset;
  d.slopeLimit = slopeLimit;
  d.skinWidth = skinWidth;
  d.layer = object().layer();
  d.userValue = value;
  mover_ = std::make_unique<CharacterMover>(s->world(), d);
  s->controllerBodyMade(value, mover_->body());
  appliedHeight_ = height;
  appliedRadius_ = radius;
  appliedCenter_ = center;
  appliedSlope_ = slopeLimit;
  appliedStep_ = stepOffset;
  appliedSkin_ = skinWidth;
  appliedLayer_ = object().layer();
  placedAt_ = d.position;
}

void CharacterController::onHide() {
  if (!mover_) return;
  mover_.reset();  // takes its capsule out of the world
  if (PhysicsSystem* s = system()) s->controllerHidden(*this);
}

void CharacterController::onDestroy() { onHide(); }

void CharacterController::applyFields() {
  if (!mover_) return;
  // Remembers the raw field, not what the mover clamps it to: a radius of -1 becomes 0.01 there
  // while appliedRadius_ stays -1, so the next move doesn't send it again.
  if (height != appliedHeight_) mover_->setHeight(appliedHeight_ = height);
  if (radius != appliedRadius_) mover_->setRadius(appliedRadius_ = radius);
  if (center != appliedCenter_) mover_->setCentre(appliedCenter_ = center);
  if (slopeLimit != appliedSlope_) mover_->setSlopeLimit(appliedSlope_ = slopeLimit);
  if (stepOffset != appliedStep_) mover_->setStepOffset(appliedStep_ = stepOffset);
  if (skinWidth != appliedSkin_) mover_->setSkinWidth(appliedSkin_ = skinWidth);
  if (object().layer() != appliedLayer_) {
    appliedLayer_ = object().layer();
    if (PhysicsSystem* s = system()) s->world().setLayer(mover_->body(), appliedLayer_);
  }
  // A script that put the object somewhere else (a spawn point, a teleport) takes the capsule along.
  const Vec3 at = transform().position();
  if (at != placedAt_) {
    mover_->setPosition(at);
    placedAt_ = at;
  }
}

CollisionFlags CharacterController::Move(const Vec3& motion) {
  if (!mover_) return {};
  if (PhysicsSystem* s = system()) s->flush();
  applyFields();
  const Runtime* rt = Runtime::currentOrNull();
  // With no runtime the step is 0: the capsule still covers the motion, but velocity() reports
  // zero.
  const float dt = rt != nullptr ? rt->time().gameDelta : 0.0f;
  const CollisionFlags flags = mover_->move(motion, dt);
  transform().setPosition(mover_->position());
  // Read back from the transform because applyFields compares exactly; a rounding difference would
  // count as a teleport, and setPosition clears the velocity.
  placedAt_ = transform().position();
  return flags;
}

bool CharacterController::onGround() const { return mover_ && mover_->onGround(); }

Vec3 CharacterController::velocity() const { return mover_ ? mover_->velocity() : Vec3(0.0f); }

CollisionFlags CharacterController::collisionFlags() const { return mover_ ? mover_->flags() : CollisionFlags{}; }

// The scale is ignored, matching onShow, which also gives the mover unscaled sizes.
Shape CharacterController::shape(const Vec3&) const { return Shape::capsule(radius, height, center); }

static const bool registered = registerComponent<CharacterController>("CharacterController", [](auto& t) {
  t.template base<Collider>()
      .field("height", &CharacterController::height)
      .field("radius", &CharacterController::radius)
      .field("slopeLimit", &CharacterController::slopeLimit)
      .field("stepOffset", &CharacterController::stepOffset)
      .field("skinWidth", &CharacterController::skinWidth);
});

}  // namespace sky
