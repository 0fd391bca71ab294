/*
 * Throws, moves and ages particles on game time. Bursts, the stream and the show event all go
 * through burst, which caps the number by the room left, and throwOne, which picks a random
 * direction, speed and lifetime. The step hook feeds advance, which moves the live particles,
 * drops the dead, streams new ones and then decides whether the object is finished.
 */
#include "platform/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"

namespace sky {
namespace {

float unit(std::minstd_rand& r) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(r); }

// Any unit vector square to `axis`.
Vec3 squareTo(const Vec3& axis) {
  // The cross product shrinks to nothing when both vectors are parallel, so an axis near vertical
  // is crossed with x instead of y.
  const Vec3 other = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  return glm::normalize(glm::cross(axis, other));
}

}  // namespace

// Gives a factor around 1: an amount of 0.2 yields 0.8 to 1.2.
float ParticleEmitter::jitter(float amount) { return 1.0f + amount * (2.0f * unit(random_) - 1.0f); }

void ParticleEmitter::throwOne() {
  const Transform& t = transform();
  Vec3 axis = normalizedOrZero(t.rotation() * direction);
  if (axis == Vec3(0)) axis = Vec3(0, 1, 0);
  // A direction inside the cone round the axis: `spread` 1 reaches the plane square to it.
  const Vec3 side = squareTo(axis);
  const Vec3 other = glm::cross(axis, side);
  const float around = 6.28318530718f * unit(random_);
  // The square root favours larger leans, so directions do not crowd round the axis. A spread of
  // 0.3 leans at most about 0.47 radians, or 27 degrees.
  const float lean = std::clamp(spread, 0.0f, 1.0f) * 1.5707963f * std::sqrt(unit(random_));
  const Vec3 out = axis * std::cos(lean) + (side * std::cos(around) + other * std::sin(around)) * std::sin(lean);

  Particle p;
  p.position = t.position();
  p.velocity = out * speed * jitter(speedJitter);
  // The floor keeps the lifetime above zero, because sizeOf and colorOf divide by it.
  p.lifetime = std::max(0.01f, lifetime * jitter(lifetimeJitter));
  if (tumble) {
    const Vec3 spinAxis = normalizedOrZero(Vec3(unit(random_) - 0.5f, unit(random_) - 0.5f, unit(random_) - 0.5f));
    if (spinAxis != Vec3(0)) p.rotation = glm::angleAxis(6.28318530718f * unit(random_), spinAxis);
  }
  particles_.push_back(p);
  ++thrown_;
  burstDone_ = true;
}

void ParticleEmitter::burst(int count) {
  const int room = std::max(0, maxParticles - liveCount());
  for (int i = 0; i < std::min(count, room); ++i) throwOne();
}

void ParticleEmitter::setEmitting(bool on) {
  emitting = on;
  // Drops the saved fraction, so a restarted stream begins from nothing owed.
  if (!on) owed_ = 0.0f;
}

void ParticleEmitter::clear() { particles_.clear(); }

float ParticleEmitter::sizeOf(const Particle& p) const {
  const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startSize + (endSize - startSize) * k;
}

Vec4 ParticleEmitter::colorOf(const Particle& p) const {
  const float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return startColor + (endColor - startColor) * k;
}

void ParticleEmitter::advance(float seconds) {
  if (seconds <= 0.0f) return;
  // Clamped at zero so that strong drag over a long step stops a particle instead of reversing it.
  const float keep = std::max(0.0f, 1.0f - drag * seconds);
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity = (p.velocity + gravity * seconds) * keep;
    p.position += p.velocity * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (emitting && rate > 0.0f) {
    owed_ += rate * seconds;
    // Whole particles are thrown and the fraction stays owed. At rate 10 and steps of 0.016 s each
    // step adds 0.16, so the seventh reaches 1.12, throws one and keeps 0.12. Particles that burst
    // finds no room for are not owed again.
    const int due = static_cast<int>(std::min(owed_, static_cast<float>(maxParticles)));
    owed_ -= static_cast<float>(due);
    burst(due);
  }
  // Waits for burstDone_, since an emitter that has thrown nothing yet is empty too.
  if (destroyWhenDone && burstDone_ && particles_.empty() && !emitting) rt().destroy(&object());
}

void ParticleEmitter::onShow() {
  if (burstOnShow > 0) burst(burstOnShow);
}

void ParticleEmitter::onStep() { advance(rt().time().gameDelta); }

static const bool registered = registerComponent<ParticleEmitter>("ParticleEmitter", [](auto& t) {
  t.field("mesh", &ParticleEmitter::mesh)
      .field("startColor", &ParticleEmitter::startColor)
      .field("endColor", &ParticleEmitter::endColor)
      .field("startSize", &ParticleEmitter::startSize)
      .field("endSize", &ParticleEmitter::endSize)
      .field("lifetime", &ParticleEmitter::lifetime)
      .field("lifetimeJitter", &ParticleEmitter::lifetimeJitter)
      .field("direction", &ParticleEmitter::direction)
      .field("speed", &ParticleEmitter::speed)
      .field("speedJitter", &ParticleEmitter::speedJitter)
      .field("spread", &ParticleEmitter::spread)
      .field("gravity", &ParticleEmitter::gravity)
      .field("drag", &ParticleEmitter::drag)
      .field("tumble", &ParticleEmitter::tumble)
      .field("glow", &ParticleEmitter::glow)
      .field("layer", &ParticleEmitter::layer)
      .field("rate", &ParticleEmitter::rate)
      .field("emitting", &ParticleEmitter::emitting)
      .field("burstOnShow", &ParticleEmitter::burstOnShow)
      .field("destroyWhenDone", &ParticleEmitter::destroyWhenDone)
      .field("maxParticles", &ParticleEmitter::maxParticles)
      .op("Burst", &ParticleEmitter::Burst)
      .op("SetEmitting", &ParticleEmitter::SetEmitting)
      .op("Clear", &ParticleEmitter::clear);
});

}  // namespace sky
