#pragma once
// Short-lived specks thrown from an object: muzzle smoke, feathers, dust, the puff of a blast.
// Particles live in the world (they stay where they were thrown when the emitter moves on),
// move with their speed, gravity and drag on game time, and change size and colour over their
// life. A burst throws a number at once; while `emitting` is set they stream at `rate` a
// second. A spawned effect template sets `burstOnShow` to burst when it appears, and
// `destroyWhenDone` to remove itself once its last particle is gone.
//
// The particles are simulated in every run, so a headless run keeps the same counts as a
// window; only the window draws them (SceneDraw, one mesh instance per particle).
#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

namespace sky {

class ParticleEmitter : public Component {
 public:
  struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    Quat rotation{1, 0, 0, 0};
    float age = 0;       // game seconds since thrown
    float lifetime = 1;  // game seconds it lives
  };

  MeshName mesh = "sphere";
  Vec4 startColor{1.0f};
  Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
  float startSize = 0.05f;      // metres across when thrown
  float endSize = 0.1f;         // and at the end of its life
  float lifetime = 1.0f;        // game seconds a particle lives
  float lifetimeJitter = 0.0f;  // up to this fraction shorter or longer
  Vec3 direction{0, 1, 0};      // thrown along this axis of the emitter
  float speed = 1.0f;           // metres a second when thrown
  float speedJitter = 0.0f;     // up to this fraction slower or faster
  float spread = 0.3f;          // 0 straight along `direction`, 1 anywhere in the half space around it
  Vec3 gravity{0.0f};           // world acceleration, metres a second squared
  float drag = 0.0f;            // each second a particle loses drag x its speed
  bool tumble = false;          // each particle turns to a random orientation (feathers, chips)
  float glow = 0.0f;            // 0 lit .. 1 plain colour (flame, sparks)
  RenderLayer layer = RenderLayer::World;
  float rate = 0.0f;  // particles a second while emitting
  bool emitting = false;
  int burstOnShow = 0;           // thrown each time the object appears
  bool destroyWhenDone = false;  // remove the object once a burst has died out and nothing streams
  int maxParticles = 256;        // live at once; a burst beyond it throws only what fits

  // Throws `count` particles now (as many as fit under `maxParticles`).
  void burst(int count);
  // Starts or stops the stream of `rate` particles a second.
  void setEmitting(bool on);
  // Removes every live particle.
  void clear();
  int liveCount() const { return static_cast<int>(particles_.size()); }
  // Particles thrown since the emitter was made (bursts and stream).
  std::int64_t thrownCount() const { return thrown_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Size and colour of a particle now.
  float sizeOf(const Particle& p) const;
  Vec4 colorOf(const Particle& p) const;

  // Moves the particles on by `seconds` of game time and streams new ones.
  void advance(float seconds);

  void onShow() override;
  void onStep() override;

  // Scene operations.
  void Burst(int count) { burst(count); }
  void SetEmitting(bool on) { setEmitting(on); }

 private:
  void throwOne();
  float jitter(float amount);
  std::vector<Particle> particles_;
  float owed_ = 0.0f;  // fraction of a streamed particle carried to the next frame
  std::int64_t thrown_ = 0;
  bool burstDone_ = false;           // something was thrown, so an empty emitter may remove itself
  std::minstd_rand random_{0x5eed};  // its own draws: looks never change the game's random numbers
};

}  // namespace sky
