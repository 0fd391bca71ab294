// The character's walking capsule: ground contact, sliding, steps, falls, crouching.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPlayerLayer = 8;
constexpr uint32_t kAllButPlayer = ~(1u << kPlayerLayer);

BodyId addBox(PhysicsWorld& world, const Vec3& centre, const Vec3& half, const Quat& rotation = Quat(1, 0, 0, 0),
              BodyKind kind = BodyKind::Static) {
  BodyDesc d;
  d.kind = kind;
  d.shape = Shape::box(half);
  d.position = centre;
  d.rotation = rotation;
  d.mass = 20.0f;
  return world.createBody(d);
}

// A world with a floor whose top is y = 0 and a player-sized mover standing on it at the origin.
struct MoverFixture : ::testing::Test {
  PhysicsWorld world;
  BodyId floor = addBox(world, Vec3(0, -0.5f, 0), Vec3(100, 0.5f, 100));
  CharacterMover mover{world, [] {
                         MoverDesc d;
                         d.position = Vec3(0, 0.05f, 0);
                         d.layer = kPlayerLayer;
                         d.userValue = 1234;
                         return d;
                       }()};

  void SetUp() override { settle(); }

  // Holds the capsule against the ground the way the player does (a steady downward speed).
  void settle() {
    for (int i = 0; i < 5; ++i) mover.move(Vec3(0, -2.0f * kFrame, 0), kFrame);
  }
  // Walks at `speed` m/s along `direction` for `seconds`, pressed to the ground.
  void walk(const Vec3& direction, float speed, float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i)
      mover.move((glm::normalize(direction) * speed + Vec3(0, -2.0f, 0)) * kFrame, kFrame);
  }
};

TEST_F(MoverFixture, StandsGroundedOnTheFloorAndReportsItsVelocity) {
  EXPECT_TRUE(mover.onGround());
  EXPECT_TRUE(mover.flags().below);
  EXPECT_FALSE(mover.flags().sides);
  EXPECT_GE(mover.position().y, 0.0f);
  EXPECT_LE(mover.position().y, mover.skinWidth() + 0.005f);

  const CollisionFlags f = mover.move(Vec3(0.1f, -0.01f, 0), 0.02f);
  EXPECT_TRUE(f.below);
  EXPECT_NEAR(mover.velocity().x, 5.0f, 1e-3f);
  EXPECT_NEAR(mover.velocity().y, 0.0f, 0.1f);
  mover.move(Vec3(0.1f, -0.01f, 0));  // no dt: the last one (0.02 s) stands
  EXPECT_NEAR(mover.velocity().x, 5.0f, 1e-3f);
  mover.move(Vec3(0.1f, -0.01f, 0), 0.0f);  // a paused frame has no velocity
  EXPECT_EQ(mover.velocity(), Vec3(0.0f));

  // Lifted into the air, with nothing below within the move, it is not grounded.
  mover.setPosition(Vec3(0, 5, 0));
  mover.move(Vec3(0, -0.1f, 0), kFrame);
  EXPECT_FALSE(mover.onGround());
  EXPECT_NEAR(mover.position().y, 4.9f, 1e-4f);
}

TEST_F(MoverFixture, SlidesAlongAWallAtFortyFiveDegrees) {
  // A wall through (0, 0, 3) facing n = (0.707, 0, -0.707): walking +z into it slides toward +x.
  const Vec3 n = glm::normalize(Vec3(1, 0, -1));
  const Quat turn = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));  // box +x face -> n
  addBox(world, Vec3(0, 1, 3) - n * 0.2f, Vec3(0.2f, 3, 20), turn);
  for (int i = 0; i < 60; ++i) {
    mover.move(Vec3(0, -2.0f * kFrame, 6.0f * kFrame), kFrame);
    const Vec3 c = mover.position() + mover.centre();
    ASSERT_GE(glm::dot(c - Vec3(0, 1, 3), n), mover.radius() - 1e-3f) << "frame " << i;
  }
  // 2.26 m straight on, then the rest of the 6 m slides at half rate along (0.5, 0, 0.5).
  const Vec3 p = mover.position();
  EXPECT_NEAR(p.x, 1.86f, 0.1f);
  EXPECT_NEAR(p.z, 4.12f, 0.1f);
  EXPECT_TRUE(mover.flags().sides);
  EXPECT_TRUE(mover.onGround());
}

TEST_F(MoverFixture, CannotWalkThroughABox) {
  const BodyId box = addBox(world, Vec3(0, 0.5f, 3), Vec3(0.5f));
  walk(Vec3(0, 0, 1), 4.0f, 2.0f);
  EXPECT_NEAR(mover.position().z, 3.0f - 0.5f - mover.radius() - mover.skinWidth(), 0.01f);
  EXPECT_LT(mover.position().y, 0.05f);  // did not climb the 1 m box either
  EXPECT_TRUE(mover.flags().sides);
  EXPECT_NEAR(mover.velocity().z, 0.0f, 1e-3f);
  EXPECT_TRUE(world.isValid(box));
}

TEST_F(MoverFixture, PushesALooseCrateLightlyWithoutPassingIt) {
  const BodyId crate = addBox(world, Vec3(0, 0.5f, 2), Vec3(0.5f), Quat(1, 0, 0, 0), BodyKind::Dynamic);
  for (int i = 0; i < 120; ++i) {
    mover.move(Vec3(0, -2.0f, 4.0f) * kFrame, kFrame);
    world.step(kFrame);  // the frame loop steps physics between moves
    const Vec3 c = mover.position() + mover.centre();
    const Vec3 b = world.pose(crate).position;
    ASSERT_GE(b.z - 0.5f - c.z, mover.radius() - 0.05f) << "frame " << i;  // never inside the crate
  }
  EXPECT_GT(world.pose(crate).position.z, 2.5f);  // shoved along
  EXPECT_LT(world.velocity(crate).z, 2.0f);       // but only lightly
}

TEST_F(MoverFixture, ClimbsALowStepButNotAHighOne) {
  struct StepCase {
    float height;
    bool climbs;
  };
  for (const StepCase c : {StepCase{0.2f, true}, StepCase{1.0f, false}}) {
    PhysicsWorld w;
    addBox(w, Vec3(0, -0.5f, 0), Vec3(100, 0.5f, 100));
    addBox(w, Vec3(0, c.height / 2, 10), Vec3(5, c.height / 2, 8));  // front face at z = 2
    MoverDesc d;
    d.position = Vec3(0, 0.05f, 0);
    CharacterMover m(w, d);
    for (int i = 0; i < 5; ++i) m.move(Vec3(0, -2.0f * kFrame, 0), kFrame);
    ASSERT_TRUE(m.onGround());
    for (int i = 0; i < 90; ++i) m.move(Vec3(0, -2.0f, 4.0f) * kFrame, kFrame);
    const std::string what = "step " + std::to_string(c.height);
    if (c.climbs) {
      EXPECT_NEAR(m.position().y, c.height, 0.05f) << what;
      EXPECT_GT(m.position().z, 5.0f) << what;
      EXPECT_TRUE(m.onGround()) << what;
    } else {
      EXPECT_LT(m.position().y, 0.05f) << what;
      EXPECT_NEAR(m.position().z, 2.0f - m.radius() - m.skinWidth(), 0.01f) << what;
    }
  }
}

TEST_F(MoverFixture, WalksUpAGentleRampButNotASteepOne) {
  struct RampCase {
    float degrees;
    bool climbs;
  };
  for (const RampCase c : {RampCase{30.0f, true}, RampCase{60.0f, false}}) {
    PhysicsWorld w;
    addBox(w, Vec3(0, -0.5f, 0), Vec3(100, 0.5f, 100));
    // A long slab tilted about x, rising toward +z from z = 3.
    const float a = glm::radians(c.degrees);
    const Quat tilt = glm::angleAxis(-a, Vec3(1, 0, 0));
    const Vec3 up = tilt * Vec3(0, 1, 0), along = tilt * Vec3(0, 0, 1);
    addBox(w, Vec3(0, 0, 3) + along * 10.0f - up * 0.5f, Vec3(5, 0.5f, 10), tilt);
    MoverDesc d;
    d.position = Vec3(0, 0.05f, 0);
    CharacterMover m(w, d);
    for (int i = 0; i < 5; ++i) m.move(Vec3(0, -2.0f * kFrame, 0), kFrame);
    for (int i = 0; i < 120; ++i) m.move(Vec3(0, -2.0f, 4.0f) * kFrame, kFrame);
    const std::string what = "ramp " + std::to_string(c.degrees);
    if (c.climbs) {
      EXPECT_GT(m.position().y, 2.0f) << what;
      EXPECT_TRUE(m.onGround()) << what;
    } else {
      EXPECT_LT(m.position().y, 0.4f) << what;
      EXPECT_LT(m.position().z, 3.5f) << what;
    }
  }
}

TEST(CharacterMoverFall, NeverPassesThroughTheFloorAfterALongFall) {
  // Falling with the player's gravity of 20 m/s^2 for 3 s reaches 60 m/s (1 m a frame) onto a
  // thin floor of each kind, then keeps pushing down at that speed while grounded.
  enum class Floor { ThinBox, Mesh, Terrain };
  for (Floor kind : {Floor::ThinBox, Floor::Mesh, Floor::Terrain}) {
    PhysicsWorld world;
    BodyDesc d;
    if (kind == Floor::ThinBox) {
      d.shape = Shape::box(Vec3(20, 0.01f, 20));
      d.position = Vec3(0, -0.01f, 0);
    } else if (kind == Floor::Mesh) {
      d.shape = Shape::mesh({{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}}, {0, 1, 2, 0, 2, 3});
    } else {
      d.shape = Shape::terrain(5, 5, 10.0f, std::vector<float>(25, 0.0f));
      d.position = Vec3(-20, 0, -20);
    }
    world.createBody(d);
    MoverDesc md;
    md.position = Vec3(0.3f, 88.0f, 0.7f);
    CharacterMover mover(world, md);
    float vy = 0.0f;
    bool landed = false;
    for (int frame = 0; frame < 240; ++frame) {
      if (!mover.onGround()) vy -= 20.0f * kFrame;
      mover.move(Vec3(0, vy * kFrame, 0), kFrame);
      ASSERT_GE(mover.position().y, -1e-3f) << "floor " << static_cast<int>(kind) << " frame " << frame;
      landed = landed || mover.onGround();
    }
    EXPECT_TRUE(landed);
    EXPECT_LT(vy, -50.0f);  // it really was falling fast
    EXPECT_TRUE(mover.onGround());
    EXPECT_LE(mover.position().y, mover.skinWidth() + 0.005f);
  }
}

TEST_F(MoverFixture, CrouchingLowersTheCapsuleAndLetsItUnderABar) {
  // A bar whose underside is 1.5 m up lies across the way at z = 3.
  addBox(world, Vec3(0, 2.0f, 3), Vec3(5, 0.5f, 0.25f));
  walk(Vec3(0, 0, 1), 4.0f, 1.5f);
  EXPECT_LT(mover.position().z, 3.0f - 0.25f - 0.4f);  // upright: stopped at the bar
  EXPECT_TRUE(mover.flags().sides);

  mover.setHeight(1.0f);
  mover.setCentre(Vec3(0, 0.5f, 0));
  EXPECT_FLOAT_EQ(mover.height(), 1.0f);
  walk(Vec3(0, 0, 1), 1.0f, 3.0f);
  EXPECT_GT(mover.position().z, 4.0f);  // crouched: under it and beyond
  EXPECT_TRUE(mover.onGround());

  // Rays meet the capsule where it now is: its top at 1 m, not 2 m.
  const auto top = world.castRay(mover.position() + Vec3(0, 5, 0), Vec3(0, -1, 0), 10.0f);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->body, mover.body());
  EXPECT_EQ(top->userValue, 1234u);
  EXPECT_NEAR(top->point.y, mover.position().y + 1.0f, 1e-2f);
}

TEST_F(MoverFixture, StandUpCheckRaySeesACeilingAtTwoButNotAtTwoAndAHalf) {
  // The stand-up check casts 2.2 m straight up from the capsule's origin, ignoring the player's layer.
  mover.setHeight(1.0f);
  mover.setCentre(Vec3(0, 0.5f, 0));
  settle();
  struct CeilingCase {
    float underside;
    bool blocks;
  };
  for (const CeilingCase c : {CeilingCase{2.0f, true}, CeilingCase{2.5f, false}}) {
    const BodyId ceiling = addBox(world, Vec3(0, c.underside + 0.5f, 0), Vec3(3, 0.5f, 3));
    const auto hit = world.castRay(mover.position(), Vec3(0, 1, 0), 2.2f, kAllButPlayer);
    EXPECT_EQ(hit.has_value(), c.blocks) << c.underside;
    if (hit) {
      EXPECT_EQ(hit->body, ceiling);
      EXPECT_NEAR(hit->point.y, c.underside, 1e-3f);
    }
    world.destroyBody(ceiling);
  }
}

TEST_F(MoverFixture, JumpingIntoACeilingReportsAbove) {
  addBox(world, Vec3(0, 2.6f, 0), Vec3(3, 0.5f, 3));  // underside at 2.1: 0.1 m of headroom
  const CollisionFlags f = mover.move(Vec3(0, 0.5f, 0), kFrame);
  EXPECT_TRUE(f.above);
  EXPECT_FALSE(f.below);
  EXPECT_LE(mover.position().y + 2.0f, 2.1f - mover.skinWidth() + 1e-3f);
}

TEST_F(MoverFixture, TriggersAndRaysSeeTheMoversBody) {
  BodyDesc ladder;
  ladder.shape = Shape::box(Vec3(0.5f, 2, 0.5f));
  ladder.position = Vec3(0, 2, 3);
  ladder.trigger = true;
  const BodyId volume = world.createBody(ladder);
  int stays = 0, exits = 0;
  for (int i = 0; i < 90; ++i) {
    mover.move(Vec3(0, -2.0f, 4.0f) * kFrame, kFrame);  // walks through the volume
    world.step(0.02f);
    for (const ContactEvent& e : world.takeEvents()) {
      ASSERT_EQ(e.a, volume);
      ASSERT_EQ(e.b, mover.body());
      EXPECT_EQ(e.userValueB, 1234u);
      stays += e.kind == ContactEventKind::TriggerStay ? 1 : 0;
      exits += e.kind == ContactEventKind::TriggerExit ? 1 : 0;
    }
  }
  EXPECT_GT(mover.position().z, 5.0f);  // the trigger did not stop it
  EXPECT_GT(stays, 10);
  EXPECT_EQ(exits, 1);

  const auto hit = world.castRay(Vec3(0, 1, 0), Vec3(0, 0, 1), 20.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, mover.body());
  EXPECT_EQ(world.layer(mover.body()), kPlayerLayer);
  EXPECT_FALSE(world.castRay(Vec3(0, 1, 0), Vec3(0, 0, 1), 20.0f, kAllButPlayer));
}

TEST_F(MoverFixture, DynamicBodiesDoNotPushIt) {
  const Vec3 before = mover.position();
  BodyDesc ball;
  ball.kind = BodyKind::Dynamic;
  ball.shape = Shape::sphere(0.3f);
  ball.position = Vec3(-3, 1, 0);
  ball.mass = 50.0f;
  const BodyId id = world.createBody(ball);
  world.setVelocity(id, Vec3(10, 0, 0));
  for (int i = 0; i < 30; ++i) {
    world.step(0.02f);
    mover.move(Vec3(0, -2.0f * kFrame, 0), kFrame);
  }
  EXPECT_NEAR(mover.position().x, before.x, 1e-3f);
  EXPECT_NEAR(mover.position().z, before.z, 1e-3f);
  EXPECT_LT(world.pose(id).position.x, 0.0f);  // the capsule stopped it
}

TEST_F(MoverFixture, GrowingIntoAWallIsPushedBackOut) {
  addBox(world, Vec3(0, 1, 1.0f), Vec3(3, 3, 0.4f));  // near face at z = 0.6
  mover.setRadius(0.8f);                              // now overlaps the wall by about 0.2 m
  mover.move(Vec3(0, -0.01f, 0), kFrame);
  EXPECT_LE(mover.position().z, 0.6f - 0.8f + 1e-3f);
}

}  // namespace
}  // namespace sky
