/*
 * Gives each player test the same starting state and turns inline scene text into live objects,
 * whose messages the probes record. The probes are registered during static initialisation, so
 * scene text can name them as component types. SetUp must run before load, controls and object,
 * which all go through the running runtime.
 */
#include "PlayerFixture.h"

#include "hunt/GameMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"

namespace skytest {

int DamageProbe::count(const std::string& what) const {
  int n = 0;
  for (const Call& c : calls) n += c.what == what ? 1 : 0;
  return n;
}

namespace {
// The && chain stops at the first registration that returns false, and the probes after it would
// then stay unknown.
const bool registered =
    sky::registerComponent<DamageProbe>(
        "DamageProbe",
        [](auto& t) { t.op("Damage", &DamageProbe::Damage).op("hitvector", &DamageProbe::hitvector); }) &&
    sky::registerComponent<GunProbe>("GunProbe",
                                     [](auto& t) {
                                       t.op("doRetract", &GunProbe::doRetract)
                                           .op("doNormal", &GunProbe::doNormal)
                                           .op("pickAmmo", &GunProbe::pickAmmo);
                                     }) &&
    sky::registerComponent<RecoilProbe>("RecoilProbe", [](auto& t) { t.op("flinch", &RecoilProbe::flinch); });
}  // namespace

void PlayerTest::SetUp() {
  RuntimeTest::SetUp();
  // These flags belong to no scene object, so a value left by one test would reach the next.
  sky::GameMaster::isFiring = sky::GameMaster::isZooming = sky::GameMaster::isReloading = false;
  // A fixed seed makes random picks repeat from run to run.
  sky::Random::seed(7);
  startRuntime();
  sky::audioMixer().stopAll();
}

void PlayerTest::TearDown() {
  sky::GameMaster::isFiring = sky::GameMaster::isZooming = sky::GameMaster::isReloading = false;
  sky::audioMixer().stopAll();
  RuntimeTest::TearDown();
}

void PlayerTest::load(const std::string& sceneJson) {
  auto doc = sky::Scenes::parseText(sceneJson, "PlayerTest", projectScenesDir() + "/PlayerTest.json");
  runtime().scenes().instantiate(doc);
}

sky::Controls& PlayerTest::controls() { return *runtime().system<sky::Controls>(); }

sky::SceneObject& PlayerTest::object(const std::string& name) {
  sky::SceneObject* o = runtime().find(name);
  if (!o) throw std::runtime_error("no object named " + name);
  return *o;
}

std::string groundJson(float halfSize) {
  const std::string size = std::to_string(2 * halfSize);
  return R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [)" + size +
         ", 1, " + size + "]}]}";
}

}  // namespace skytest
