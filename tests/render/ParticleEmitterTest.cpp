// Particle emitters as scenes and scripts use them: bursts, the stream, lifetimes and sizes on
// game time, the cap, and a spawned effect that bursts when it appears and removes itself. All of
// it is state that headless runs keep; only a window draws it.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/render/ParticleEmitter.h"

namespace sky {
namespace {

// Holds the effect template a script would spawn.
class EffectHolder : public Component {
 public:
  TemplateRef effect;
};
const bool registered =
    registerComponent<EffectHolder>("EffectHolder", [](auto& t) { t.field("effect", &EffectHolder::effect); });

class Particles : public skytest::RuntimeTest {
 protected:
  void load(const std::string& objects, const std::string& templates = "{}") {
    dir_.write("build.json", R"({"scenes": ["Puff"]})");
    dir_.write("Puff.json", R"({"templates": )" + templates + R"(, "objects": )" + objects + "}");
    startRuntime(dir_.str());
    runtime().scenes().loadNow("Puff");
  }
  ParticleEmitter* emitter(const char* name) { return runtime().find(name)->get<ParticleEmitter>(); }
  skytest::TempDir dir_;
};

TEST_F(Particles, ABurstLivesItsLifetimeGrowingAndFading) {
  load(R"([{"name": "Smoke", "position": [1, 2, 3], "components": [{"type": "ParticleEmitter", "lifetime": 0.5,
            "speed": 2, "spread": 0, "direction": [0, 0, 1], "startSize": 0.1, "endSize": 0.3,
            "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0]}]}])");
  ParticleEmitter* e = emitter("Smoke");
  e->burst(5);
  ASSERT_EQ(e->liveCount(), 5);
  EXPECT_EQ(e->particles()[0].position, Vec3(1, 2, 3));
  runFor(0.25);
  const ParticleEmitter::Particle& p = e->particles()[0];
  EXPECT_NEAR(p.position.z, 3 + 2 * 0.25f, 0.04f);  // straight along its axis at 2 m/s
  EXPECT_NEAR(e->sizeOf(p), 0.2f, 0.01f);
  EXPECT_NEAR(e->colorOf(p).w, 0.5f, 0.04f);
  runFor(0.3);
  EXPECT_EQ(e->liveCount(), 0);
  EXPECT_EQ(e->thrownCount(), 5);
}

TEST_F(Particles, TheStreamFollowsItsRateAndTheCapHoldsBurstsBack) {
  load(R"([{"name": "Fire", "components": [{"type": "ParticleEmitter", "lifetime": 10, "rate": 30,
            "maxParticles": 50}]}])");
  ParticleEmitter* e = emitter("Fire");
  runFor(1.0);
  EXPECT_EQ(e->liveCount(), 0);  // not streaming until asked
  e->setEmitting(true);
  runFor(1.0);
  EXPECT_NEAR(e->liveCount(), 30, 1);
  e->burst(100);
  EXPECT_EQ(e->liveCount(), 50);
  e->setEmitting(false);
  runtime().setTimeScale(0);
  runFor(20.0);
  EXPECT_EQ(e->liveCount(), 50);  // a stopped game holds its smoke
}

TEST_F(Particles, ASpawnedEffectBurstsWhenShownAndGoesWhenItsLastParticleDies) {
  load(R"([{"name": "Bird", "components": [{"type": "EffectHolder", "effect": "Feathers"}]}])",
       R"({"Feathers": {"name": "Feathers", "components": [{"type": "ParticleEmitter", "burstOnShow": 12,
                 "lifetime": 0.4, "tumble": true, "gravity": [0, -2, 0], "destroyWhenDone": true}]}})");
  const TemplateRef feathers = runtime().find("Bird")->get<EffectHolder>()->effect;
  ASSERT_TRUE(feathers);
  SceneObject* puff = runtime().spawn(feathers, Vec3(0, 5, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->get<ParticleEmitter>()->liveCount(), 12);
  ObjectRef ref(puff);
  runFor(0.2);
  EXPECT_TRUE(ref);
  runFor(0.4);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace sky
