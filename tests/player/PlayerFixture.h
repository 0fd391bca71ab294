#pragma once
// What the player tests share: a runtime with physics and controls, scenes written inline (they may
// include the game's templates), and small probes that record the messages they receive.
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sky {
class Controls;
}

namespace skytest {

// Records "Damage" and "hitvector" in the order they arrive.
class DamageProbe : public sky::Component {
 public:
  struct Call {
    std::string what;
    float amount = 0;
    sky::Vec3 point{0};
  };
  std::vector<Call> calls;
  void Damage(float amount) { calls.push_back({"Damage", amount, {}}); }
  void hitvector(sky::Vec3 point) { calls.push_back({"hitvector", 0, point}); }
  int count(const std::string& what) const;
};

// Records what a gun object hears from the inventory.
class GunProbe : public sky::Component {
 public:
  std::vector<std::string> heard;
  int lastPickAmmo = -1;
  void doRetract() { heard.push_back("doRetract"); }
  void doNormal() { heard.push_back("doNormal"); }
  void pickAmmo(int total) {
    heard.push_back("pickAmmo");
    lastPickAmmo = total;
  }
};

// Records the jolts a hurt player sends to his camera rig.
class RecoilProbe : public sky::Component {
 public:
  std::vector<float> kicks;
  void flinch(float kick) { kicks.push_back(kick); }
};

class PlayerTest : public RuntimeTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Parses a scene text as if it sat in the game's scenes folder (so it may include templates)
  // and makes its objects live.
  void load(const std::string& sceneJson);
  sky::Controls& controls();
  sky::SceneObject& object(const std::string& name);
};

// A ground slab whose top is y = 0, as a scene object entry.
std::string groundJson(float halfSize = 50.0f);

}  // namespace skytest
