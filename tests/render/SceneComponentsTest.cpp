// What scene files say about drawing: meshes with colours and motion, cameras, the sun and
// fog, and scattered woods. All of it is plain state, so these run headless.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TestSupport.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Scatter.h"
#include "platform/render/SunLight.h"
#include "platform/render/ViewCamera.h"

namespace sky {
namespace {

// Scene tests write a one-scene build into a temporary folder, start the runtime on it, load the
// scene, then look components up by object name and compare their fields. Failing scenes go
// through loadError, which turns the SceneError into text that can be searched. The folder belongs
// to the fixture, so a second load within one test overwrites the same two files and starts the
// runtime again. The motion and ground height tests load no scene and call the code directly.
class SceneComponents : public skytest::RuntimeTest {
 protected:
  // Starts a runtime on a one-scene build holding `objects` (a JSON list) and loads it.
  void loadObjects(const std::string& objects) {
    // Both files are written before the runtime starts on the folder, and the scene listed here
    // has to match the name given to loadNow.
    dir_.write("build.json", R"({"scenes": ["Look"]})");
    dir_.write("Look.json", R"({"objects": )" + objects + "}");
    startRuntime(dir_.str());
    runtime().scenes().loadNow("Look");
  }
  // The SceneError a scene with `objects` raises, or "" if it loads.
  std::string loadError(const std::string& objects) {
    // Only SceneError becomes text; another exception type escapes and fails the test. A scene
    // that wrongly loads gives "", in which no expected message is found, so that fails too.
    try {
      loadObjects(objects);
    } catch (const SceneError& e) {
      return e.what();
    }
    return "";
  }
  // Gives null when no object has that name, so a test can assert on the pointer before reading
  // through it.
  template <class T>
  T* on(const char* name) {
    SceneObject* o = runtime().find(name);
    return o ? o->get<T>() : nullptr;
  }
  skytest::TempDir dir_;
};

TEST_F(SceneComponents, MeshRendererReadsItsFields) {
  loadObjects(R"([
    {"name": "Gun", "components": [{"type": "MeshRenderer", "mesh": "gun_ak47", "color": "#ff8000",
      "layer": "overlay", "phaseSpeed": 9, "phase": 1.5, "glow": 0.25, "visible": false}]},
    {"name": "Rock", "components": [{"type": "MeshRenderer", "mesh": "rock", "color": [0.5, 0.25, 1, 0.5]}]}
  ])");
  MeshRenderer* gun = on<MeshRenderer>("Gun");
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->mesh.value, "gun_ak47");
  EXPECT_NEAR(gun->color.x, 1.0f, 1e-6);
  // Hex pairs are divided by 255 with no other conversion: 80 is 128, giving about 0.502, which
  // the tight tolerance tells apart from 0.5.
  EXPECT_NEAR(gun->color.y, 128.0f / 255.0f, 1e-6);
  EXPECT_NEAR(gun->color.z, 0.0f, 1e-6);
  EXPECT_EQ(gun->layer, RenderLayer::Overlay);
  EXPECT_FLOAT_EQ(gun->phaseSpeed, 9.0f);
  EXPECT_FLOAT_EQ(gun->phase, 1.5f);
  EXPECT_FLOAT_EQ(gun->glow, 0.25f);
  EXPECT_FALSE(gun->visible);
  MeshRenderer* rock = on<MeshRenderer>("Rock");
  ASSERT_NE(rock, nullptr);
  // Rock gives neither layer nor visible, so these two checks pin the defaults.
  EXPECT_EQ(rock->layer, RenderLayer::World);
  EXPECT_TRUE(rock->visible);
  EXPECT_EQ(rock->color, Vec4(0.5f, 0.25f, 1.0f, 0.5f));
}

TEST_F(SceneComponents, BadDrawingFieldsNameTheFileObjectAndProblem) {
  struct Case {
    const char* component;
    const char* expected;
  };
  // Each component breaks one field, and the expected text is only a fragment of the message, so
  // the wording around it can change freely.
  const Case cases[] = {
      {R"({"type": "MeshRenderer", "mesh": "dragon"})", "unknown mesh 'dragon'"},
      {R"({"type": "MeshRenderer", "mesh": 3})", "expected a mesh name"},
      {R"({"type": "MeshRenderer", "mesh": "bird", "layer": "sky"})", "expected \"world\" or \"overlay\""},
      {R"({"type": "MeshRenderer", "mesh": "bird", "color": "#12"})", "colour"},
      {R"({"type": "ViewCamera", "fieldOfView": "wide"})", "expected a number"},
      {R"({"type": "Scatter", "meshes": ["tree_pine", "palm"]})", "unknown mesh 'palm'"},
      {R"({"type": "SunLight", "fogDensity": true})", "expected a number"},
  };
  for (const Case& c : cases) {
    const std::string error = loadError(std::string(R"([{"name": "Thing", "components": [)") + c.component + "]}]");
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.component << " gave: " << error;
    EXPECT_NE(error.find("Look"), std::string::npos) << "no file named in: " << error;
    EXPECT_NE(error.find("Thing"), std::string::npos) << "no object named in: " << error;
  }
}

TEST_F(SceneComponents, MotionPhaseAdvancesWithGameTimeAndStaysWithinOneTurn) {
  MeshRenderer wings;
  wings.phaseSpeed = 2.0f;
  wings.advance(0.5f);
  EXPECT_NEAR(wings.phase, 1.0f, 1e-5);
  wings.advance(0.0f);  // a stopped game holds the wings where they are
  EXPECT_NEAR(wings.phase, 1.0f, 1e-5);
  // Phase is at 1, and 2 * 100 more makes 201. Taking off 31 whole turns (about 194.78) leaves
  // about 6.22, just short of a full turn.
  wings.advance(100.0f);
  EXPECT_GE(wings.phase, 0.0f);
  EXPECT_LT(wings.phase, 6.2832f);
  EXPECT_NEAR(wings.phase, std::fmod(1.0f + 200.0f, 6.28318530718f), 1e-3);
  MeshRenderer backwards;
  backwards.phaseSpeed = -1.0f;
  backwards.advance(1.0f);
  // Going back from 0 to -1 has to wrap up to about 5.28; a bare fmod would leave it negative.
  EXPECT_NEAR(backwards.phase, 6.28318530718f - 1.0f, 1e-5);
}

TEST_F(SceneComponents, CamerasDrawByDepthWithTheGunOverTheWorld) {
  loadObjects(R"([
    {"name": "Gun Camera", "components": [{"type": "ViewCamera", "overlay": true, "depth": 1}]},
    {"name": "Scope", "components": [{"type": "ViewCamera", "depth": 1}]},
    {"name": "Main", "tag": "MainCamera", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "ViewCamera", "depth": 0, "fieldOfView": 500, "nearPlane": 0, "farPlane": 0}]},
    {"name": "Off", "active": false, "components": [{"type": "ViewCamera", "depth": -5}]},
    {"name": "Sky Camera", "components": [{"type": "ViewCamera", "depth": -1}]}
  ])");
  std::vector<std::string> order;
  for (ViewCamera* c : ViewCamera::inDrawOrder()) order.push_back(c->name());
  // Gun Camera and Scope share depth 1 and the gun is listed first, so sorting by depth alone
  // could put it under the world. Off has the lowest depth, yet is left out because its object is
  // inactive.
  EXPECT_EQ(order, (std::vector<std::string>{"Sky Camera", "Main", "Scope", "Gun Camera"}));

  // The tagged camera is the player's view even though another world camera draws first.
  ASSERT_NE(ViewCamera::main(), nullptr);
  EXPECT_EQ(ViewCamera::main()->name(), "Main");
  const CameraView v = ViewCamera::main()->view();
  EXPECT_EQ(v.layer, CameraLayer::World);
  EXPECT_NEAR(glm::distance(v.position, Vec3(1, 2, 3)), 0.0f, 1e-5);
  EXPECT_NEAR(glm::distance(v.rotation * Vec3(0, 0, 1), Vec3(1, 0, 0)), 0.0f, 1e-4);  // yaw 90 looks along +x
  // Impossible lenses are kept drawable rather than dividing by zero.
  EXPECT_LT(v.fieldOfView, 180.0f);
  EXPECT_GT(v.nearPlane, 0.0f);
  EXPECT_GT(v.farPlane, v.nearPlane);
  EXPECT_EQ(on<ViewCamera>("Gun Camera")->view().layer, CameraLayer::Overlay);

  // Without the tag the lowest world camera is the view; overlay cameras never are.
  runtime().find("Main")->setActive(false);
  // Sky Camera has to go as well, since its depth of -1 would win over Scope's 1.
  runtime().find("Sky Camera")->setActive(false);
  EXPECT_EQ(ViewCamera::main()->name(), "Scope");
  // Only the overlay camera is still active now, so main() gives null and callers have to be ready
  // for that.
  runtime().find("Scope")->setActive(false);
  EXPECT_EQ(ViewCamera::main(), nullptr);
}

TEST_F(SceneComponents, SunLightSetsLightFogAndSky) {
  loadObjects(R"([{"name": "Empty"}])");
  const Environment plain = SunLight::current();
  // Compared with a default Environment rather than a number, so the default fog can be retuned
  // without touching this test.
  EXPECT_EQ(plain.fogDensity, Environment{}.fogDensity);  // no sun in the scene: a clear day

  loadObjects(R"([{"name": "Sun", "components": [{"type": "SunLight", "direction": [0, -2, 0], "color": "#ff0000",
    "skyTop": "#000080", "skyHorizon": [0.5, 0.5, 0.5], "fogColor": "#00ff00", "fogDensity": -3, "sunDisc": false,
    "backgroundColor": "#102030"}]}])");
  const Environment e = SunLight::current();
  // The scene gives a direction of length 2; it comes back as a unit vector.
  EXPECT_NEAR(glm::distance(e.sunDirection, Vec3(0, -1, 0)), 0.0f, 1e-6);
  EXPECT_EQ(e.sunColour, Vec3(1, 0, 0));
  EXPECT_NEAR(e.skyZenith.z, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(e.skyHorizon, Vec3(0.5f));
  EXPECT_EQ(e.fogColour, Vec3(0, 1, 0));
  EXPECT_EQ(e.fogDensity, 0.0f);  // negative fog means none
  EXPECT_FALSE(e.sunDisc);
  EXPECT_NEAR(e.clearColour.x, 16.0f / 255.0f, 1e-6);
}

TEST_F(SceneComponents, ScatterStandsEveryCopyOnTheGroundInsideItsRing) {
  // SEED is a placeholder that isn't valid JSON; layout swaps in a number before each load.
  const std::string wood = R"([{"name": "Wood", "position": [10, 0, -5], "components": [{"type": "Scatter",
    "seed": SEED, "count": 40, "innerRadius": 20, "outerRadius": 60, "arc": 90, "minScale": 0.5, "maxScale": 2,
    "sink": 0.2, "meshes": ["tree_pine", "tree_oak"], "color": "#808080"}]}])";
  // Reloads the wood with the given seed, checks each copy against the scene's limits and returns
  // the positions in child order.
  auto layout = [&](int seed) {
    const std::size_t at = wood.find("SEED");
    loadObjects(wood.substr(0, at) + std::to_string(seed) + wood.substr(at + 4));
    std::vector<Vec3> where;
    SceneObject* root = runtime().find("Wood");
    for (Transform* child : root->transform().children()) {
      MeshRenderer* m = child->object().get<MeshRenderer>();
      // ASSERT macros return without a value, which this lambda can't do as it returns a vector.
      // Hence EXPECT, followed by a skip of the null pointer.
      EXPECT_NE(m, nullptr);
      if (!m) continue;
      const Vec3 p = child->position();
      const float scale = child->localScale().x;
      EXPECT_GE(scale, 0.5f);
      EXPECT_LE(scale, 2.0f);
      // The sink grows with the copy: at scale 2 a tree stands 0.4 below the ground height, at
      // scale 0.5 only 0.1.
      EXPECT_NEAR(p.y, groundHeightAt(p.x, p.z) - 0.2f * scale, 1e-4);
      // Offset from the wood's own position (10, 0, -5), hence the plus on z. World z ends up in
      // offset.y.
      const Vec2 offset(p.x - 10.0f, p.z + 5.0f);
      EXPECT_GE(glm::length(offset), 20.0f - 1e-3f);
      EXPECT_LE(glm::length(offset), 60.0f + 1e-3f);
      // 90 degrees centred on the object's forward (+z).
      EXPECT_LE(std::abs(std::atan2(offset.x, offset.y)), glm::radians(45.0f) + 1e-4f);
      EXPECT_NEAR(m->color.x, 128.0f / 255.0f, 1e-6);
      where.push_back(p);
    }
    return where;
  };
  const std::vector<Vec3> first = layout(4);
  ASSERT_EQ(first.size(), 40u);
  std::set<std::string> kinds;
  // This reads the scene left by layout(4), so it has to come before the next layout call reloads
  // it.
  for (Transform* child : runtime().find("Wood")->transform().children())
    kinds.insert(child->object().get<MeshRenderer>()->mesh.value);
  EXPECT_EQ(kinds, (std::set<std::string>{"tree_pine", "tree_oak"}));
  // Exact comparison, so the order of the copies has to repeat as well as their places.
  EXPECT_EQ(layout(4), first);  // the same seed grows the same wood
  EXPECT_NE(layout(5), first);
}

TEST_F(SceneComponents, GroundHeightIsLevelAtThePlayersStart) {
  EXPECT_FLOAT_EQ(groundHeightAt(0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(groundHeightAt(5.0f, -6.0f), 0.0f);
  // Further out the hills rise and fall.
  std::set<int> heights;
  // Twenty spots from x = 40 to 116, rounded to tenths. More than three distinct values rules out
  // flat ground with rounding noise.
  for (int i = 0; i < 20; ++i)
    heights.insert(static_cast<int>(std::round(groundHeightAt(40.0f + 4.0f * i, 30.0f) * 10)));
  EXPECT_GT(heights.size(), 3u);
}

}  // namespace
}  // namespace sky
