// Colliders, rigid bodies, character controllers and the query facade, in a running scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/MeshFactory.h"

namespace sky {
namespace {

// Counts the contact hooks its object receives and remembers who was met.
class ContactProbe : public Component {
 public:
  LayerSet mask;
  int enters = 0, stays = 0, exits = 0;
  std::string lastCollisionWith, lastStayWith, lastExitWith, lastStayTag;
  std::vector<std::string> met;  // "object:collider's object" per collision
  Vec3 lastNormal{0.0f};
  Collider* lastOther = nullptr;

  void onCollisionEnter(const Collision& c) override {
    ++enters;
    lastCollisionWith = c.other ? c.other->name() : "<gone>";
    met.push_back(lastCollisionWith + ":" + (c.otherCollider ? c.otherCollider->object().name() : "<none>"));
    lastNormal = c.normal;
  }
  void onTriggerStay(Collider& other) override {
    ++stays;
    lastStayWith = other.object().name();
    lastStayTag = other.object().tag();
    lastOther = &other;
  }
  void onTriggerExit(Collider& other) override {
    ++exits;
    lastExitWith = other.object().name();
  }
};

// Sets a body moving sideways in every fixed step (to see that scripts step before the simulation).
class Pusher : public Component {
 public:
  void onFixedStep() override {
    if (auto* rb = object().get<PhysicsBody>()) rb->setVelocity(Vec3(1, 0, 0));
  }
};

// Takes its object away the moment it hits something, as a carcass does where it lands.
class VanishOnLanding : public Component {
 public:
  static inline int landings = 0;
  void onCollisionEnter(const Collision&) override {
    ++landings;
    rt().destroy(&object());
  }
};

const bool registered =
    registerComponent<ContactProbe>("ContactProbe", [](auto& t) { t.field("mask", &ContactProbe::mask); }) &&
    registerComponent<Pusher>("Pusher", [](auto&) {}) &&
    registerComponent<VanishOnLanding>("VanishOnLanding", [](auto&) {});

constexpr float kFrame = 1.0f / 60.0f;

class PhysicsScene : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    scenes_.write("build.json", R"({"scenes": ["Range"]})");
  }
  // Writes `objects` as the scene "Range" and loads it.
  void load(const std::string& objects) {
    scenes_.write("Range.json", "{\"objects\": [" + objects + "]}");
    startRuntime(scenes_.str());
    runtime().scenes().loadNow("Range");
  }
  SceneObject* find(const char* name) { return runtime().find(name); }
  template <class T>
  T* get(const char* name) {
    SceneObject* o = find(name);
    return o ? o->get<T>() : nullptr;
  }
  static std::string ground() {
    return R"({"name": "Ground", "tag": "concrete", "position": [0, -0.5, 0],
               "components": [{"type": "BoxCollider", "size": [200, 1, 200]}, {"type": "ContactProbe"}]})";
  }
  skytest::TempDir scenes_;
};

// ---------------------------------------------------------------------------------------------
// Rays and overlaps

TEST_F(PhysicsScene, RaysNameTheColliderRigidBodyAndObjectTheyHitAndHonourLayerMasks) {
  load(ground() + "," + R"(
    {"name": "Tree", "tag": "wood", "layer": 9, "position": [0, 0, 10],
     "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 4, "center": [0, 2, 0]}]},
    {"name": "Wall", "layer": 10, "position": [0, 1, 20], "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]},
    {"name": "Crate", "layer": 11, "position": [5, 0.5, 0], "components": [{"type": "PhysicsBody", "mass": 20}],
     "children": [{"name": "Lid", "position": [0, 0.4, 0], "components": [{"type": "BoxCollider", "size": [1, 0.2, 1]}]},
                  {"name": "Body", "components": [{"type": "BoxCollider", "size": [1, 0.6, 1]}]}]},
    {"name": "Ball", "position": [-5, 3, 0], "scale": 2, "components": [{"type": "SphereCollider", "radius": 0.5}]},
    {"name": "Log", "position": [-10, 3, 0], "components": [{"type": "CapsuleCollider", "radius": 0.25, "height": 4, "direction": 0}]},
    {"name": "Volume", "position": [0, 1, 5], "components": [{"type": "BoxCollider", "size": [4, 2, 1], "isTrigger": true}]})");

  // Straight at the tree, past the trigger volume (rays pass through trigger volumes).
  auto hit = Physics::nearestHit(Vec3(0, 1, 0), Vec3(0, 0, 1), 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 9.7f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 9.7f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  ASSERT_NE(hit->collider, nullptr);
  EXPECT_EQ(hit->collider, get<CapsuleCollider>("Tree"));
  EXPECT_EQ(hit->physicsBody, nullptr);
  EXPECT_EQ(hit->object.get(), find("Tree"));
  EXPECT_EQ(hit->transform()->object().tag(), "wood");

  // The tree's layer left out: the wall behind it; only the tree's layer: nothing past 15 m.
  hit = Physics::nearestHit(Vec3(0, 1, 0), Vec3(0, 0, 1), 100.0f, Physics::allBut({9}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), find("Wall"));
  EXPECT_NEAR(hit->distance, 19.5f, 1e-3f);
  EXPECT_FALSE(Physics::nearestHit(Vec3(0, 1, 11), Vec3(0, 0, 1), 100.0f, Physics::layerBit(9)));
  EXPECT_FALSE(Physics::nearestHit(Vec3(0, 1, 0), Vec3(0, 0, 1), 9.0f));  // too short

  // Triggers only when asked.
  hit = Physics::nearestHit(Vec3(0, 1, 0), Vec3(0, 0, 1), 100.0f, LayerSet::all(), true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), find("Volume"));

  // A child collider of a rigid body: the collider is the child's, the object the body's.
  hit = Physics::nearestHit(Vec3(5, 5, 0), Vec3(0, -1, 0), 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, get<BoxCollider>("Lid"));
  EXPECT_EQ(hit->physicsBody, get<PhysicsBody>("Crate"));
  EXPECT_EQ(hit->object.get(), find("Crate"));
  EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
  hit = Physics::nearestHit(Vec3(0, 0.5f, 0), Vec3(1, 0, 0), 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, get<BoxCollider>("Body"));
  EXPECT_EQ(hit->object.get(), find("Crate"));
  EXPECT_EQ(get<BoxCollider>("Lid")->attachedBody(), get<PhysicsBody>("Crate"));

  // Sizes follow the object's scale; a capsule may lie along x.
  hit = Physics::nearestHit(Vec3(-5, 10, 0), Vec3(0, -1, 0), 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 4.0f, 1e-3f);  // radius 0.5 x scale 2
  hit = Physics::nearestHit(Vec3(-9.0f, 10, 0), Vec3(0, -1, 0), 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), find("Log"));
  EXPECT_NEAR(hit->point.y, 3.25f, 1e-3f);
  hit = Physics::nearestHit(Vec3(-12.5f, 3, 0), Vec3(1, 0, 0), 5.0f);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, -12.0f, 1e-3f);

  // Every collider along a ray, nearest first; each part of a body on its own.
  const std::vector<RayHit> all = Physics::allHits(Vec3(0, 1, 0), Vec3(0, 0, 1), 100.0f);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].object.get(), find("Tree"));
  EXPECT_EQ(all[1].object.get(), find("Wall"));
  const std::vector<RayHit> down = Physics::allHits(Vec3(5, 5, 0), Vec3(0, -1, 0), 10.0f);
  ASSERT_EQ(down.size(), 3u);
  EXPECT_EQ(down[0].collider, get<BoxCollider>("Lid"));
  EXPECT_EQ(down[1].collider, get<BoxCollider>("Body"));
  EXPECT_EQ(down[2].collider, get<BoxCollider>("Ground"));

  // Sphere overlaps: each collider once, triggers when asked, masks honoured.
  std::vector<Collider*> near = Physics::collidersInSphere(Vec3(5, 0.5f, 0), 0.8f);
  EXPECT_EQ(near.size(), 3u);  // lid, body, ground
  near = Physics::collidersInSphere(Vec3(5, 0.5f, 0), 0.8f, Physics::layerBit(11));
  ASSERT_EQ(near.size(), 2u);
  for (Collider* c : near) EXPECT_EQ(c->attachedBody(), get<PhysicsBody>("Crate"));
  EXPECT_TRUE(Physics::collidersInSphere(Vec3(0, 1, 5), 0.3f).empty());
  near = Physics::collidersInSphere(Vec3(0, 1, 5), 0.3f, LayerSet::all(), true);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], get<BoxCollider>("Volume"));
}

TEST_F(PhysicsScene, LayerMasksReadFromSceneFiles) {
  load(R"({"name": "A", "components": [{"type": "ContactProbe", "mask": [0, 9]}]},
          {"name": "B", "components": [{"type": "ContactProbe", "mask": -1}]},
          {"name": "C", "components": [{"type": "ContactProbe", "mask": 768}]},
          {"name": "D", "components": [{"type": "ContactProbe"}]})");
  EXPECT_EQ(get<ContactProbe>("A")->mask.bits, (1u << 0) | (1u << 9));
  EXPECT_EQ(get<ContactProbe>("B")->mask.bits, kAllLayers);
  EXPECT_EQ(get<ContactProbe>("C")->mask.bits, (1u << 8) | (1u << 9));
  EXPECT_TRUE(get<ContactProbe>("C")->mask.contains(9));
  EXPECT_FALSE(get<ContactProbe>("C")->mask.contains(0));
  EXPECT_EQ(get<ContactProbe>("D")->mask.bits, kAllLayers);

  for (const char* bad : {R"("mask": [32])", R"("mask": "Default")", R"("mask": -2)"}) {
    scenes_.write("Range.json", std::string(R"({"objects": [{"name": "A", "components": [{"type": "ContactProbe", )") +
                                    bad + "}]}]}");
    runtime().scenes().setFolder(scenes_.str());
    try {
      runtime().scenes().loadNow("Range");
      ADD_FAILURE() << bad << " was accepted";
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("mask"), std::string::npos) << e.what();
    }
  }
}

TEST_F(PhysicsScene, TerrainColliderIsTheDrawnGroundAndMeshCollidersUseTheGameMeshes) {
  load(R"({"name": "Ground", "position": [10, -2, 0],
           "components": [{"type": "TerrainCollider", "size": 120, "cells": 60, "hillHeight": 8, "seed": 7, "flatRadius": 5}]},
          {"name": "Rock", "position": [0, 50, 0], "components": [{"type": "MeshCollider", "mesh": "rock"}]},
          {"name": "Ramp", "position": [0, 60, 0],
           "components": [{"type": "MeshCollider", "vertices": [[-1, 0, -1], [1, 0, -1], [1, 0, 1], [-1, 0, 1]],
                           "triangles": [0, 2, 1, 0, 3, 2]}]},
          {"name": "Nothing", "position": [0, 70, 0], "components": [{"type": "MeshCollider", "mesh": "no_such_mesh"}]})");
  auto* terrain = get<TerrainCollider>("Ground");
  ASSERT_NE(terrain, nullptr);
  const Terrain reference(terrain->settings());
  for (const Vec2 p :
       {Vec2(10, 0), Vec2(23.3f, -17.9f), Vec2(-35.2f, 41.7f), Vec2(60.1f, 12.4f), Vec2(-44.4f, -50.5f)}) {
    auto hit = Physics::nearestHit(Vec3(p.x, 100, p.y), Vec3(0, -1, 0), 200.0f, Physics::layerBit(0));
    ASSERT_TRUE(hit) << p.x << ", " << p.y;
    if (hit->object.get() != find("Ground")) continue;  // under the rock or ramp
    EXPECT_NEAR(hit->point.y, reference.heightAt(p.x - 10, p.y) - 2.0f, 2e-3f) << p.x << ", " << p.y;
    EXPECT_NEAR(hit->point.y, terrain->heightAt(p.x, p.y), 2e-3f);
  }
  EXPECT_GT(reference.maxHeight() - reference.minHeight(), 1.0f);  // there are hills to miss

  const MeshBounds rock = MeshFactory::build("rock")->bounds();
  auto hit = Physics::nearestHit(Vec3(0, 55, 0), Vec3(0, -1, 0), 4.9f);
  ASSERT_TRUE(hit) << rock.min.x << " " << rock.min.y << " " << rock.min.z << " / " << rock.max.x << " " << rock.max.y
                   << " " << rock.max.z;
  EXPECT_EQ(hit->collider, get<MeshCollider>("Rock"));
  EXPECT_LE(hit->point.y, 50.0f + rock.max.y + 1e-3f);
  EXPECT_GE(hit->point.y, 50.0f + 0.3f * rock.max.y);

  hit = Physics::nearestHit(Vec3(0.5f, 65, 0.5f), Vec3(0, -1, 0), 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, get<MeshCollider>("Ramp"));
  EXPECT_NEAR(hit->point.y, 60.0f, 1e-3f);

  EXPECT_TRUE(log_.contains("no_such_mesh"));
}

// ---------------------------------------------------------------------------------------------
// Rigid bodies

TEST_F(PhysicsScene, AFallingBodyLandsAndItsTransformFollows) {
  load(ground() + "," + R"({"name": "Crate", "position": [0, 5, 0], "rotation": [0, 30, 0],
                            "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "PhysicsBody", "mass": 5}]})");
  auto* rb = get<PhysicsBody>("Crate");
  ASSERT_NE(rb, nullptr);
  EXPECT_TRUE(rb->inWorld());
  Transform& t = find("Crate")->transform();
  frames(30);  // 0.5 s: 25 fixed steps of free fall
  EXPECT_NEAR(t.position().y, 5.0f - 9.81f * 0.02f * 0.02f * 25 * 26 / 2, 0.02f);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);
  // A ray meets it where its transform says.
  auto hit = Physics::nearestHit(Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->physicsBody, rb);
  EXPECT_NEAR(hit->point.y, t.position().y + 0.5f, 0.01f);

  runFor(3.0);
  EXPECT_NEAR(t.position().y, 0.5f, 0.03f);
  EXPECT_NEAR(t.eulerAngles().y, 30.0f, 0.5f);  // landed flat, still turned as placed
  EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f);

  // An upward kick lifts it, and it comes back down.
  rb->AddForce(Vec3(0, 5, 0), ForceMode::VelocityChange);
  EXPECT_NEAR(rb->velocity().y, 5.0f, 1e-3f);
  frames(10);
  EXPECT_GT(t.position().y, 1.0f);
  runFor(3.0);
  EXPECT_NEAR(t.position().y, 0.5f, 0.03f);

  // A script that moves the body puts it there.
  t.setPosition(Vec3(20, 3, 0));
  frames(2);
  EXPECT_NEAR(t.position().x, 20.0f, 1e-3f);
  EXPECT_LT(t.position().y, 3.0f);
}

TEST_F(PhysicsScene, ExplosionsAndOffCentrePushesMoveBodies) {
  load(ground() + "," + R"(
    {"name": "Near", "position": [2, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "PhysicsBody"}]},
    {"name": "Far", "position": [-20, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "PhysicsBody"}]},
    {"name": "Spinner", "position": [0, 5, 20], "components": [{"type": "BoxCollider"}, {"type": "PhysicsBody", "useGravity": false}]})");
  runFor(0.5);
  auto* near = get<PhysicsBody>("Near");
  auto* far = get<PhysicsBody>("Far");
  for (Collider* c : Physics::collidersInSphere(Vec3(0, 0, 0), 5.0f)) {
    if (PhysicsBody* rb = c->attachedBody())
      rb->AddExplosionForce(500.0f, Vec3(0, 0, 0), 5.0f, 3.0f, ForceMode::Impulse);
  }
  EXPECT_GT(near->velocity().x, 1.0f);  // pushed away from the blast
  EXPECT_GT(near->velocity().y, 1.0f);  // and lifted
  EXPECT_NEAR(glm::length(far->velocity()), 0.0f, 1e-3f);

  auto* spinner = get<PhysicsBody>("Spinner");
  spinner->AddForceAtPosition(Vec3(0, 0, 10), Vec3(0.5f, 5, 20), ForceMode::Impulse);
  EXPECT_GT(spinner->velocity().z, 1.0f);
  EXPECT_GT(glm::length(spinner->angularVelocity()), 1.0f);
}

TEST_F(PhysicsScene, ALocalTorqueSpinsAboutTheBodysOwnAxes) {
  // Turned a quarter round the vertical: its own x axis points along world -z.
  load(R"({"name": "Casing", "position": [0, 5, 0], "rotation": [0, 90, 0],
           "components": [{"type": "BoxCollider"}, {"type": "PhysicsBody", "useGravity": false, "angularDrag": 0}]})");
  frames(1);
  auto* casing = get<PhysicsBody>("Casing");
  casing->AddLocalTorque(Vec3(1, 0, 0), ForceMode::VelocityChange);
  const Vec3 spin = casing->angularVelocity();
  EXPECT_NEAR(spin.x, 0.0f, 1e-4f);
  EXPECT_NEAR(spin.z, -1.0f, 1e-4f);
}

TEST_F(PhysicsScene, ScriptsTakeTheirFixedStepBeforeTheSimulation) {
  load(
      R"({"name": "Puck", "components": [{"type": "SphereCollider"}, {"type": "PhysicsBody", "useGravity": false}, {"type": "Pusher"}]})");
  frames(1, 0.0001f);           // first-frame hooks, no fixed step
  frames(1, Time::kFixedStep);  // exactly one fixed step
  // The push of this step moved the puck in this step.
  EXPECT_NEAR(find("Puck")->transform().position().x, 0.02f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Contact hooks

TEST_F(PhysicsScene, CollisionEnteredReachesTheScriptsOfBothObjectsOnce) {
  load(ground() + "," + R"({"name": "Ball", "position": [0, 3, 0],
                            "components": [{"type": "SphereCollider"}, {"type": "PhysicsBody"}, {"type": "ContactProbe"}]},
                           {"name": "Crate", "position": [5, 3, 0], "components": [{"type": "PhysicsBody"}, {"type": "ContactProbe"}],
                            "children": [{"name": "Shell", "components": [{"type": "BoxCollider"}, {"type": "ContactProbe"}]}]})");
  runFor(2.0);
  auto* ball = get<ContactProbe>("Ball");
  auto* ground = get<ContactProbe>("Ground");
  EXPECT_EQ(ball->enters, 1);
  EXPECT_EQ(ball->lastCollisionWith, "Ground");
  EXPECT_NEAR(ball->lastNormal.y, 1.0f, 1e-2f);  // pushed up, out of the ground
  EXPECT_EQ(ground->enters, 2);                  // the ball and the crate
  // The crate's collider sits on a child: both the child and the body's object hear of it, and
  // the ground learns the body's object and the child's collider.
  EXPECT_EQ(get<ContactProbe>("Shell")->enters, 1);
  EXPECT_EQ(get<ContactProbe>("Crate")->enters, 1);
  EXPECT_EQ(get<ContactProbe>("Crate")->lastCollisionWith, "Ground");
  std::sort(ground->met.begin(), ground->met.end());
  EXPECT_EQ(ground->met, (std::vector<std::string>{"Ball:Ball", "Crate:Shell"}));
  EXPECT_EQ(ball->stays + ball->exits, 0);
}

TEST_F(PhysicsScene, TriggerStayEachStepAndExitReachBothSides) {
  load(ground() + "," + R"({"name": "Volume", "position": [0, 2.5, 0],
                            "components": [{"type": "BoxCollider", "size": [2, 1, 2], "isTrigger": true}, {"type": "ContactProbe"}]},
                           {"name": "Ball", "tag": "Animal", "position": [0, 6, 0],
                            "components": [{"type": "SphereCollider", "radius": 0.25}, {"type": "PhysicsBody"}, {"type": "ContactProbe"}]})");
  auto* volume = get<ContactProbe>("Volume");
  auto* ball = get<ContactProbe>("Ball");
  runFor(3.0);
  // Falling from 6 m, the ball (0.5 m across) overlaps the 1 m volume for about 1.5 m of its fall,
  // at 7 to 8 m/s: a few steps.
  EXPECT_GE(volume->stays, 5);
  EXPECT_LE(volume->stays, 14);
  EXPECT_EQ(ball->stays, volume->stays);
  EXPECT_EQ(volume->lastStayWith, "Ball");
  EXPECT_EQ(volume->lastStayTag, "Animal");
  EXPECT_EQ(ball->lastStayWith, "Volume");
  EXPECT_EQ(volume->exits, 1);
  EXPECT_EQ(ball->exits, 1);
  EXPECT_EQ(volume->lastExitWith, "Ball");
  EXPECT_EQ(volume->enters, 0);  // a trigger never collides
  EXPECT_EQ(ball->enters, 1);    // the ground

  // Switching the volume off ends the overlap of something resting inside it with an exit.
  SceneObject* rest = runtime().create("Rest");
  rest->transform().setPosition(Vec3(0, 2.5f, 0));
  rest->add<SphereCollider>()->radius = 0.2f;
  rest->add<PhysicsBody>()->useGravity = false;
  auto* restProbe = rest->add<ContactProbe>();
  runFor(0.1);
  EXPECT_GT(restProbe->stays, 3);
  const int before = volume->stays;
  get<BoxCollider>("Volume")->setEnabled(false);
  runFor(0.1);
  EXPECT_EQ(restProbe->exits, 1);
  EXPECT_EQ(volume->stays, before);
}

// ---------------------------------------------------------------------------------------------
// Character controller

class ControllerScene : public PhysicsScene {
 protected:
  void SetUp() override {
    PhysicsScene::SetUp();
    load(ground() + "," + R"(
      {"name": "Player", "tag": "Player", "layer": 8, "position": [0, 0.05, 0],
       "components": [{"type": "CharacterController", "center": [0, 1, 0]}, {"type": "ContactProbe"}]},
      {"name": "Wall", "position": [0, 2, 5], "components": [{"type": "BoxCollider", "size": [40, 4, 1]}]},
      {"name": "Bar", "position": [-10, 1.75, 0], "components": [{"type": "BoxCollider", "size": [1, 0.5, 10]}]},
      {"name": "Ladder", "position": [10, 1, 0],
       "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}, {"type": "ContactProbe"}]})");
    cc = get<CharacterController>("Player");
    player = &find("Player")->transform();
    walk(Vec3(0.0f), 5);
  }
  // Walks with `velocity` (m/s, pressed to the ground) for `n` frames, moving in each frame's step.
  void walk(const Vec3& velocity, int n) {
    for (int i = 0; i < n; ++i) {
      cc->Move((velocity + Vec3(0, -2, 0)) * kFrame);
      frames(1);
    }
  }
  CharacterController* cc = nullptr;
  Transform* player = nullptr;
};

TEST_F(ControllerScene, StandsOnTheFloorAndSlidesAlongAWall) {
  ASSERT_NE(cc, nullptr);
  EXPECT_TRUE(cc->onGround());
  EXPECT_TRUE(cc->collisionFlags().below);
  EXPECT_NEAR(player->position().y, 0.0f, cc->skinWidth + 0.005f);

  // Diagonally into the wall (its face at z = 4.5): it stops at the wall and slides along it.
  walk(Vec3(3, 0, 3), 120);
  EXPECT_NEAR(player->position().z, 4.5f - cc->radius - cc->skinWidth, 0.02f);
  EXPECT_GT(player->position().x, 5.0f);
  EXPECT_TRUE(cc->collisionFlags().sides);
  EXPECT_TRUE(cc->onGround());
  EXPECT_NEAR(cc->velocity().x, 3.0f, 0.05f);
  EXPECT_NEAR(cc->velocity().z, 0.0f, 0.05f);

  // Rays see the capsule on its layer, naming the controller as the collider.
  auto hit = Physics::nearestHit(player->position() + Vec3(0, 5, 0), Vec3(0, -1, 0), 10.0f, Physics::layerBit(8));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, cc);
  EXPECT_NEAR(hit->point.y, player->position().y + 2.0f, 0.01f);

  // Off the edge of nothing: a move straight up leaves the ground.
  cc->Move(Vec3(0, 0.5f, 0));
  EXPECT_FALSE(cc->onGround());
}

TEST_F(ControllerScene, CrouchingShrinksTheCapsuleSoItPassesUnderALowBar) {
  // The bar's underside is 1.5 m up: upright (2 m) the player is stopped at its edge.
  walk(Vec3(-4, 0, 0), 150);  // 10 m: far enough to reach the bar
  EXPECT_NEAR(player->position().x, -9.5f + cc->radius + cc->skinWidth, 0.02f);

  cc->height = 1.0f;  // crouch
  cc->center = Vec3(0, 0.5f, 0);
  walk(Vec3(-4, 0, 0), 60);
  EXPECT_LT(player->position().x, -12.0f);
  auto hit = Physics::nearestHit(player->position() + Vec3(0, 1.4f, 0), Vec3(0, -1, 0), 5.0f, Physics::layerBit(8));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, player->position().y + 1.0f, 0.01f);

  // Standing up again past the bar: the full capsule is back.
  cc->height = 2.0f;
  cc->center = Vec3(0, 1, 0);
  walk(Vec3(-4, 0, 0), 30);
  EXPECT_LT(player->position().x, -14.5f);
  hit = Physics::nearestHit(player->position() + Vec3(0, 3, 0), Vec3(0, -1, 0), 5.0f, Physics::layerBit(8));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, player->position().y + 2.0f, 0.01f);
}

TEST_F(ControllerScene, TriggerVolumesFeelTheControllerComeAndGo) {
  walk(Vec3(4, 0, 0), 200);  // through the ladder volume at x = 10 and out
  auto* ladder = get<ContactProbe>("Ladder");
  EXPECT_GT(ladder->stays, 5);
  EXPECT_EQ(ladder->lastStayTag, "Player");
  EXPECT_EQ(ladder->lastOther, cc);
  EXPECT_EQ(ladder->exits, 1);
  EXPECT_EQ(get<ContactProbe>("Player")->exits, 1);
  EXPECT_EQ(get<ContactProbe>("Player")->lastStayWith, "Ladder");
}

// ---------------------------------------------------------------------------------------------
// Removal

TEST_F(PhysicsScene, HiddenOrDestroyedCollidersLeaveTheWorld) {
  load(ground() + "," + R"(
    {"name": "Tree", "position": [0, 0, 10], "components": [{"type": "CapsuleCollider", "radius": 0.3, "height": 4, "center": [0, 2, 0]}]},
    {"name": "Crate", "position": [0, 0.5, 20], "components": [{"type": "PhysicsBody", "isKinematic": true}],
     "children": [{"name": "Front", "position": [0, 0, -0.25], "components": [{"type": "BoxCollider", "size": [1, 1, 0.5]}]},
                  {"name": "Back", "position": [0, 0, 0.25], "components": [{"type": "BoxCollider", "size": [1, 1, 0.5]}]}]})");
  PhysicsSystem* physics = runtime().system<PhysicsSystem>();
  ASSERT_NE(physics, nullptr);
  auto first = [] {
    auto hit = Physics::nearestHit(Vec3(0, 0.5f, 0), Vec3(0, 0, 1), 100.0f);
    return hit ? hit->collider->object().name() : std::string("-");
  };
  EXPECT_EQ(first(), "Tree");
  const int bodies = physics->world().bodyCount();

  SceneObject* tree = find("Tree");
  tree->setActive(false);
  EXPECT_EQ(first(), "Front");
  tree->setActive(true);
  EXPECT_EQ(first(), "Tree");

  runtime().destroy(tree);
  EXPECT_EQ(first(), "Front");  // gone at once, not at the end of the frame
  frames(1);
  EXPECT_EQ(physics->world().bodyCount(), bodies - 1);

  // A part of a body leaves the body; the body's other part stays.
  runtime().destroy(find("Front"));
  EXPECT_EQ(first(), "Back");
  // Without its rigid body the remaining collider is fixed scenery.
  runtime().destroy(get<PhysicsBody>("Crate"));
  frames(1);
  auto hit = Physics::nearestHit(Vec3(0, 0.5f, 0), Vec3(0, 0, 1), 100.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), find("Back"));
  EXPECT_EQ(hit->physicsBody, nullptr);
  // Moving fixed scenery moves its shape by the next physics step.
  find("Crate")->transform().setPosition(Vec3(3, 0.5f, 20));
  frames(2);
  EXPECT_EQ(first(), "-");
  runtime().destroy(find("Crate"));
  frames(1);
  EXPECT_EQ(physics->world().bodyCount(), 1);  // the ground
  EXPECT_EQ(physics->recordCount(), 1);
}

TEST_F(PhysicsScene, BodiesThatDestroyThemselvesOnLandingLeaveTheGroundWorking) {
  auto dropped = [](int i, float height) {
    return R"({"name": "Carcass)" + std::to_string(i) + R"(", "position": [)" + std::to_string(3 * i) + ", " +
           std::to_string(height) + R"(, 0],
               "components": [{"type": "SphereCollider", "radius": 0.15}, {"type": "PhysicsBody", "mass": 2},
                              {"type": "VanishOnLanding"}]})";
  };
  load(R"({"name": "Ground", "position": [0, 0, 0],
           "components": [{"type": "TerrainCollider", "size": 120, "cells": 60, "hillHeight": 0, "seed": 7}]},
          {"name": "Rock", "position": [0, 1, 20],
           "components": [{"type": "MeshCollider", "vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]],
                           "triangles": [0, 2, 1, 0, 3, 2]}]},)" +
       dropped(0, 25) + "," + dropped(1, 12) + "," + dropped(2, 40));
  // One falls onto the rock's mesh, too.
  find("Carcass2")->transform().setPosition(Vec3(0, 40, 20));
  VanishOnLanding::landings = 0;
  PhysicsSystem* physics = runtime().system<PhysicsSystem>();
  ASSERT_NE(physics, nullptr);
  runFor(4.0);
  EXPECT_EQ(VanishOnLanding::landings, 3);
  for (const char* name : {"Carcass0", "Carcass1", "Carcass2"}) EXPECT_EQ(find(name), nullptr) << name;
  EXPECT_EQ(physics->world().bodyCount(), 2);  // the ground and the rock
  // Both still catch what falls next.
  auto hit = Physics::nearestHit(Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), find("Ground"));
  hit = Physics::nearestHit(Vec3(0, 10, 20), Vec3(0, -1, 0), 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), find("Rock"));
}

TEST_F(PhysicsScene, QueriesWithoutARuntimeFindNothing) {
  EXPECT_FALSE(Physics::nearestHit(Vec3(0.0f), Vec3(0, -1, 0), 10.0f));
  EXPECT_TRUE(Physics::collidersInSphere(Vec3(0.0f), 10.0f).empty());
  EXPECT_EQ(Physics::world(), nullptr);
}

}  // namespace
}  // namespace sky
