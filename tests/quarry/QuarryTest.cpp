// The quarry's behaviours on small scenes built here: a 60 m floor with baked ground, a hunter
// object tagged "Player", and one animal or bird at a time.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "hunt/GameMaster.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scenes.h"
#include "platform/navigation/GroundAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "quarry/BirdAIScript.h"
#include "quarry/DamageManager.h"
#include "quarry/FlyingBirds.h"
#include "quarry/RunningScript.h"
#include "quarry/creeper.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

// The tests count time in frames of a sixtieth of a second, so 60 * 3 frames stand for three
// seconds; this turns a distance covered in one frame into a speed.
constexpr float kFrame = 1.0f / 60.0f;

// What reaches the hunter: the damage of each bite.
class HurtLog : public Component {
 public:
  // Kept in order of arrival, so the size tells how many bites landed and each entry how hard one
  // was.
  std::vector<float> hits;
  void Damage(float amount) { hits.push_back(amount); }
};
// Runs while the program's globals are set up, before a test starts, so scene text can name the
// type "HurtLog". Binding the "Damage" op by name lets a bite reach the hunter as a message,
// without the sender knowing this class.
const bool hurtLogRegistered = registerComponent<HurtLog>("HurtLog", [](auto& t) { t.op("Damage", &HurtLog::Damage); });

// Builds the scene text by pasting both arguments in after existing list entries, so each must be
// empty or start with a comma. The floor box is 1 high with its centre at -0.5, which puts its top
// at y = 0. The hunter starts 25 units behind the origin, too far to disturb an animal placed
// there until a test moves him.
std::string floorScene(const std::string& objects, const std::string& templates = "") {
  return R"({"templates": {"Carcass": {"name": "Carcass"}, "Tagged": {"name": "Tagged", "tag": "Animal"})" + templates +
         R"(}, "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]},
      {"type": "NavigationGround", "cellSize": 0.3}]},
    {"name": "Hunter", "tag": "Player", "position": [0, 0, -25], "components": [{"type": "HurtLog"}]})" +
         objects + "]}";
}

// BeastWithFewerThanTwoCries searches this text for the exact list of cries, spaces included, so a
// change to the list must be made there too. "cry_bear" must stay first, since the one-cry test
// checks that another name has taken its place.
const char* const kBeast = R"(, {"name": "Beast", "tag": "Animal", "components": [
    {"type": "GroundAgent", "speed": 2}, {"type": "AudioSource"},
    {"type": "creeper", "wanderRadius": 8, "wanderTimer": 5, "spawnobject": "Carcass",
     "hurtSounds": ["cry_bear", "hurt1", "hurt2"]}]})";

class Quarry : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
  }
  // The one frame lets the new components start and take a first step before a test looks at them.
  // Tests that measure time closely have to count this frame as well.
  void load(const std::string& text) {
    runtime().scenes().instantiate(Scenes::parseText(text, "Quarry"));
    frames(1);
  }
  // Returns null once the object is gone, which is how the tests check that an animal has been
  // removed. A pointer taken earlier must not be used after that.
  SceneObject* obj(const char* name) { return runtime().find(name); }
  void putHunter(const Vec3& p) { obj("Hunter")->transform().setPosition(p); }
};

// ---------------------------------------------------------------- beasts

TEST_F(Quarry, BeastSeesTheHunterOnlyInsideItsConeAndRange) {
  // The cases bracket the limits instead of hitting them: the half angle of the cone lies between
  // 50 and 70 degrees, the range between 19 and 25 units.
  struct Case {
    float distance, degrees;
    bool charges;
  } cases[] = {{15, 50, true}, {15, 70, false}, {25, 0, false}, {19, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " units at " + std::to_string(c.degrees) + " degrees");
    // Names are looked up across the whole scene, so the beast and hunter of the last case must go
    // before the next pair is loaded.
    runtime().unloadScene();
    load(floorScene(kBeast));
    creeper& b = *obj("Beast")->get<creeper>();
    // The angle is measured from +z, the way an unturned beast faces. The whole vector is scaled
    // by the distance, so the -0.5 / distance part comes out as exactly half a unit down. For 15
    // units at 50 degrees the offset is about (11.5, -0.5, 9.6).
    const float a = glm::radians(c.degrees);
    // The eye point is half a unit above the hunter's feet: keep the line level with the beast.
    putHunter(b.transform().position() + Vec3(std::sin(a), -0.5f / c.distance, std::cos(a)) * c.distance);
    // Sight is asked before the frame runs, while the beast still stands and faces as it did when
    // the hunter was placed. The frame after it lets the beast act on what it sees, which shows in
    // its agent's speed.
    EXPECT_EQ(b.seesPlayer(), c.charges);
    frames(1);
    EXPECT_EQ(obj("Beast")->get<GroundAgent>()->speed, c.charges ? b.runspeed : b.walkspeed);
  }
}

TEST_F(Quarry, BeastBitesAtOneAndAHalfUnitsForFiftyThroughItsAttackClip) {
  // This beast needs its own text because the bite comes from the clip: the state "attack" plays
  // while the bool of that name is set, and its event calls Attack 0.35 s into each one-second
  // loop.
  const std::string beast = R"(, {"name": "Beast", "tag": "Animal", "components": [
    {"type": "GroundAgent"}, {"type": "creeper", "spawnobject": "Carcass"},
    {"type": "Animator", "floats": ["speed"], "bools": ["gethit", "attack"],
     "states": [{"clip": "attack", "when": "attack", "events": [{"time": 0.35, "call": "Attack"}]}, {"clip": "idle"}]},
    {"type": "ClipPlayer", "clips": [{"name": "attack", "length": 1, "loop": true}, {"name": "idle", "length": 1, "loop": true}]}]})";
  load(floorScene(beast));
  SceneObject* b = obj("Beast");
  putHunter(b->transform().position() + Vec3(0, -0.5f, 1.4f));
  // The next bite would fall at 3.35 s, so stopping at 2.5 s leaves a wide margin on both sides of
  // the count of three.
  frames(60 * 2 + 30);  // 2.5 s of biting: moments at 0.35, 1.35 and 2.35 s
  EXPECT_TRUE(b->get<Animator>()->getBool("attack"));
  EXPECT_TRUE(b->get<GroundAgent>()->halted());
  const auto& hits = obj("Hunter")->get<HurtLog>()->hits;
  ASSERT_EQ(hits.size(), 3u);
  for (float h : hits) EXPECT_EQ(h, 50.0f);
  // Out of reach (but seen) the bite stops.
  putHunter(b->transform().position() + Vec3(0, -0.5f, 6));
  frames(2);
  EXPECT_FALSE(b->get<Animator>()->getBool("attack"));
}

TEST_F(Quarry, TwoFiftyDamageHitsKillAHundredHitPointBeastWithOneCry) {
  load(floorScene(kBeast));
  creeper& b = *obj("Beast")->get<creeper>();
  b.Damage(50);
  // A copy, not a reference: the second hit is compared with the order as it stood after the
  // first.
  const auto afterFirst = b.hurtSounds;
  EXPECT_TRUE(obj("Beast")->get<AudioSource>()->isPlaying());
  EXPECT_NE(afterFirst[0], "cry_bear");  // the cry played went to the front
  b.Damage(50);                          // while the first cry plays: no second cry
  EXPECT_EQ(b.hurtSounds, afterFirst);
  EXPECT_EQ(b.hitpoints, 0);
  // Hit points fall at once, but the body keeps its place and tag until the beast's next step, so
  // the hunt still counts it here.
  EXPECT_EQ(runtime().countWithTag("Animal"), 1);
  frames(1);
  EXPECT_EQ(obj("Beast"), nullptr);
  // A spawned copy carries its template's name and a number, hence "Carcass 1".
  ASSERT_NE(obj("Carcass 1"), nullptr);
  EXPECT_EQ(runtime().countWithTag("Animal"), 0);
}

TEST_F(Quarry, BeastWithFewerThanTwoCriesTakesItsHitsSilently) {
  for (const char* cries : {"[]", "[\"cry_bear\"]"}) {
    runtime().unloadScene();
    std::string beast = kBeast;
    const std::string three = "[\"cry_bear\", \"hurt1\", \"hurt2\"]";
    // Swaps only the list of cries in the shared beast text. If that text no longer held the list
    // exactly, find would return npos and replace would throw.
    beast.replace(beast.find(three), three.size(), cries);
    load(floorScene(beast));
    creeper& b = *obj("Beast")->get<creeper>();
    b.Damage(30);
    EXPECT_EQ(b.hitpoints, 70);
    EXPECT_FALSE(obj("Beast")->get<AudioSource>()->isPlaying());
  }
}

// A push away from a point needs a direction, and a body lying exactly on that point has none:
// normalising a zero vector gives NaN. The ten frames give a bad velocity time to show up in the
// position.
TEST_F(Quarry, BeastKillsCountNoBirdAndAThrowFromItsOwnHitPointLeavesNoNaN) {
  const std::string body = R"(, {"name": "Loose", "position": [3, 2, 3], "components": [
      {"type": "PhysicsBody"}, {"type": "SphereCollider", "radius": 0.3}]})";
  load(floorScene(std::string(kBeast) + body));
  DataCentre::BirdHunted = 4;
  creeper& b = *obj("Beast")->get<creeper>();
  b.hitvector(Vec3(3, 2, 3));  // the loose body sits exactly at the hit point
  // Far more than the hundred hit points, so one call kills.
  b.Damage(500);
  frames(10);
  EXPECT_EQ(DataCentre::BirdHunted, 4);
  const Vec3 p = obj("Loose")->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST_F(Quarry, WanderWithNoGroundNearTheGoalKeepsTheOldGoal) {
  load(floorScene(kBeast));
  // Out of the beast's sight wherever its wandering takes it: a charge would set a goal of its own.
  putHunter(Vec3(29, 0, 29));
  creeper& b = *obj("Beast")->get<creeper>();
  GroundAgent& a = *obj("Beast")->get<GroundAgent>();
  frames(1);  // first wander frame: a goal near the start
  ASSERT_TRUE(a.hasGoal());
  const Vec3 goal = a.goal();
  // The wander radius is 8 and the floor reaches 30 units from the origin, so no draw around this
  // start can find ground.
  b.startposition = Vec3(500, 0, 500);  // every draw now lies far off the ground
  // Six seconds outlast the wander timer of five, so at least one new goal is tried and refused in
  // this time.
  frames(60 * 6);
  EXPECT_EQ(a.goal(), goal);
}

// ---------------------------------------------------------------- hit points

TEST_F(Quarry, SixPelletsInOneFrameMakeOneKillCountedAndSavedOnce) {
  load(floorScene(R"(, {"name": "Bird", "tag": "Animal", "components": [
      {"type": "DamageManager", "spawnobject": "Carcass", "explosion": "Burst"}]})",
                  R"(, "Burst": {"name": "Burst", "components": [{"type": "ShortLived", "seconds": 1}]})"));
  DataCentre::BirdHunted = 7;
  DamageManager& d = *obj("Bird")->get<DamageManager>();
  // All six arrive before the bird takes a step. The count must go from 7 to 8, not up once for
  // each pellet past the killing one.
  for (int i = 0; i < 6; ++i) obj("Bird")->send("Damage", 50.0f);
  EXPECT_FALSE(d.dead());  // dealt with on the bird's next step
  frames(1);
  EXPECT_EQ(obj("Bird"), nullptr);
  EXPECT_NE(obj("Burst 1"), nullptr);
  EXPECT_EQ(DataCentre::BirdHunted, 8);
  // Clearing the value in memory first means the 8 read back can have come only from the saved
  // data.
  DataCentre::BirdHunted = 0;
  DataCentre::Load();
  EXPECT_EQ(DataCentre::BirdHunted, 8);  // saved
  ASSERT_NE(obj("Carcass 1"), nullptr);
  EXPECT_EQ(obj("Carcass 1")->tag(), "Untagged");
}

TEST_F(Quarry, KillCountSaturatesAndATaggedCarcassIsUntagged) {
  load(floorScene(R"(, {"name": "Bird", "tag": "Animal", "components": [
      {"type": "DamageManager", "spawnobject": "Tagged"}]})"));
  // One more kill would overflow a signed integer, which is undefined behaviour in C++, so the
  // count has to stop at its largest value.
  DataCentre::BirdHunted = INT32_MAX;
  obj("Bird")->send("Damage", 100.0f);
  frames(1);
  EXPECT_EQ(DataCentre::BirdHunted, INT32_MAX);
  // The "Tagged" template carries the tag "Animal". Were the carcass to keep it, the hunt would go
  // on counting a dead bird as a living one.
  EXPECT_EQ(runtime().countWithTag("Animal"), 0);
}

TEST_F(Quarry, CountByTagDropsOnTheNextFrame) {
  load(floorScene(R"(, {"name": "Bird", "tag": "Animal", "components": [{"type": "DamageManager"}]},
                      {"name": "Other", "tag": "Animal", "components": [{"type": "DamageManager"}]})"));
  obj("Bird")->send("Damage", 100.0f);
  EXPECT_EQ(runtime().countWithTag("Animal"), 2);
  frames(1);
  EXPECT_EQ(runtime().countWithTag("Animal"), 1);
}

// ---------------------------------------------------------------- roaming animals

TEST_F(Quarry, RoamingGoalsFillTheSquareRoundTheHunterAtTheAnimalsHeight) {
  // No terrain and no play area: the square is the whole story.
  load(R"({"objects": [{"name": "Hunter", "tag": "Player"},
    {"name": "Stag", "position": [0, 2, 0], "components": [{"type": "RunningScript"}]}]})");
  // The hunter stands at the origin, so the goal's coordinates are also its offsets from him and
  // can be held directly against the square's limits.
  RunningScript& r = *obj("Stag")->get<RunningScript>();
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 300; ++i) {
    // Zero makes the animal choose a new goal on the next frame, so each pass gives one fresh
    // draw.
    r.timethink = 0;
    frames(1);
    lo = std::min({lo, r.targetPosition.x, r.targetPosition.z});
    hi = std::max({hi, r.targetPosition.x, r.targetPosition.z});
    EXPECT_EQ(r.targetPosition.y, obj("Stag")->transform().position().y);
    EXPECT_GE(r.timethink, 100);
    EXPECT_LE(r.timethink, 149);
  }
  EXPECT_GE(lo, -400);
  EXPECT_LE(hi, 399);
  // Three hundred goals give 600 coordinates. With an even spread over the 800-unit square,
  // missing the outer hundred units on one side is practically impossible, so a failure here means
  // the square is too small.
  EXPECT_LT(lo, -300);
  EXPECT_GT(hi, 300);
}

TEST_F(Quarry, RoamingGoalsStayInThePlayAreaAndTheAnimalOnTheGround) {
  // The area is wider in x than in z, so mixing up the axes would show as a goal beyond 20 in z.
  load(R"({"objects": [{"name": "Hunter", "tag": "Player"},
    {"name": "Ground", "components": [{"type": "TerrainCollider"}]},
    {"name": "Area", "components": [{"type": "PlayArea", "xMin": -30, "xMax": 30, "zMin": -20, "zMax": 20}]},
    {"name": "Stag", "position": [10, 0, 10], "components": [{"type": "RunningScript"}]}]})");
  RunningScript& r = *obj("Stag")->get<RunningScript>();
  const TerrainCollider& ground = *runtime().findFirst<TerrainCollider>();
  for (int i = 0; i < 60 * 60; ++i) {
    // A new goal every seventh frame gives over 500 goals in the minute and sends the animal
    // across the slopes in many directions.
    if (i % 7 == 0) r.timethink = 0;
    frames(1);
    const Vec3 p = obj("Stag")->transform().position();
    ASSERT_LE(std::abs(r.targetPosition.x), 30.0f);
    ASSERT_LE(std::abs(r.targetPosition.z), 20.0f);
    ASSERT_NEAR(p.y, ground.heightAt(p.x, p.z), 1e-3f);
  }
}

TEST_F(Quarry, RunningAnimalSetToDyingPlaysDeathAndGoesAfterTwoAndAHalfSeconds) {
  load(R"({"objects": [{"name": "Hunter", "tag": "Player"},
    {"name": "Stag", "components": [{"type": "RunningScript"}, {"type": "ClipPlayer", "clips": [
      {"name": "walk", "length": 1, "loop": true}, {"name": "death", "length": 1}]}]}]})");
  // State 2 is dying and state 1 is hurt and bolting, as the shot stag below shows. Setting it by
  // hand tests the death without hit points being involved.
  obj("Stag")->get<RunningScript>()->isDead = 2;
  frames(1);
  EXPECT_TRUE(obj("Stag")->get<ClipPlayer>()->isPlaying("death"));
  // With the frame above this makes 141 frames, or 2.35 s; the 12 that follow bring it to 153, or
  // 2.55 s, so the two checks close in on 2.5 s from both sides.
  frames(140);  // 2.35 s
  EXPECT_NE(obj("Stag"), nullptr);
  frames(12);
  EXPECT_EQ(obj("Stag"), nullptr);
}

// A stag as the classic hunts hold it: it roams, takes shots through its hit points and plays
// its clips; the hunter 12 m off stands in his capsule.
std::string shotStagScene(const Vec3& stag) {
  // The stag has 100 hit points, so one shot of 50 hurts it and a second kills. There is no floor
  // or terrain here, and the hunter stands at the origin, so a position's length is also the
  // distance from him.
  return R"({"templates": {"StagCarcass": {"name": "Stag carcass"}}, "objects": [
    {"name": "Hunter", "tag": "Player", "components": [{"type": "CharacterController", "radius": 0.4,
      "height": 2, "center": [0, 1, 0]}]},
    {"name": "Stag", "tag": "Animal", "position": [)" +
         std::to_string(stag.x) + ", " + std::to_string(stag.y) + ", " + std::to_string(stag.z) +
         R"(], "components": [{"type": "RunningScript"},
      {"type": "DamageManager", "hitpoints": 100, "spawnobject": "StagCarcass"},
      {"type": "ClipPlayer", "clips": [{"name": "walk", "length": 1, "loop": true},
        {"name": "run", "length": 0.5, "loop": true}, {"name": "getHit", "length": 0.4},
        {"name": "death", "length": 1}], "clip": "walk"}]}]})";
}

TEST_F(Quarry, HurtStagBoltsStraightAwayFromTheHunterAndAKillingShotPlaysItsDeath) {
  // Wherever it stands round the hunter, and wherever it was walking to.
  for (const Vec3 at : {Vec3(0, 0, 12), Vec3(-9, 0, -8), Vec3(12, 0, 0.5f)}) {
    SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.z));
    runtime().unloadScene();
    load(shotStagScene(at));
    SceneObject* stag = obj("Stag");
    RunningScript& r = *stag->get<RunningScript>();
    // The worst goal to be hit with: a stag that kept to it would run at the hunter.
    r.targetPosition = Vec3(0);  // on its way to the hunter's feet
    // Long enough that the stag does not pick another goal by itself during the run.
    r.timethink = 500;
    EXPECT_TRUE(stag->send("Damage", 50.0f));  // how a shot arrives
    EXPECT_EQ(r.isDead, 1);
    frames(1);
    EXPECT_EQ(r.Speed, 9);
    EXPECT_TRUE(stag->get<ClipPlayer>()->isPlaying("getHit"));
    float last = glm::length(stag->transform().position());
    for (int f = 0; f < 90; ++f) {
      frames(1);
      const float now = glm::length(stag->transform().position());
      ASSERT_GT(now, last) << "frame " << f;  // never a step back toward the hunter
      last = now;
    }
    // Ninety frames are 1.5 s, so a stag hit at 12 units should end near 12 + 13.5 = 25.5. A
    // detour or a slow start of more than half a unit fails.
    EXPECT_NEAR(last, glm::length(at) + 9 * 1.5f, 0.5f);  // the whole run at 9 a second, away
    // The "getHit" clip lasts 0.4 s, so by now it has ended and given way to the run.
    EXPECT_TRUE(stag->get<ClipPlayer>()->isPlaying("run"));

    const int hunted = DataCentre::BirdHunted;
    stag->send("Damage", 50.0f);
    frames(1);
    EXPECT_EQ(r.isDead, 2);
    EXPECT_EQ(runtime().countWithTag("Animal"), 0);  // down for the hunt at once
    EXPECT_EQ(DataCentre::BirdHunted, hunted + 1);
    EXPECT_TRUE(stag->get<ClipPlayer>()->isPlaying("death"));
    const Vec3 fell = stag->transform().position();
    // Two seconds are short of the 2.5 s of dying; the 40 frames further down bring it to about
    // 2.7 s, past the end.
    frames(60 * 2);
    EXPECT_NE(obj("Stag"), nullptr);  // lies dying for 2.5 s, where it fell
    EXPECT_EQ(stag->transform().position(), fell);
    EXPECT_EQ(obj("Stag carcass 1"), nullptr);
    frames(40);
    EXPECT_EQ(obj("Stag"), nullptr);
    SceneObject* carcass = obj("Stag carcass 1");
    ASSERT_NE(carcass, nullptr);
    EXPECT_EQ(carcass->transform().position(), fell);
    // The kill was counted when the stag went down; its removal and the carcass must not count it
    // again.
    EXPECT_EQ(DataCentre::BirdHunted, hunted + 1);
  }
}

TEST_F(Quarry, RoamingAnimalGoesRoundTheHunterStandingInItsWayInsteadOfThroughHim) {
  struct Case {
    int state;
    // Zero is the hard case, since neither side is the shorter way round. The other values put the
    // hunter off to either side of the path.
    float sideways;  // how far off the straight line through the hunter it starts
  } cases[] = {{0, 0}, {1, 0}, {1, 0.3f}, {1, -0.7f}, {0, 1.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + ", " + std::to_string(c.sideways) + " off the line");
    runtime().unloadScene();
    load(shotStagScene(Vec3(c.sideways, 0, -15)));
    SceneObject* stag = obj("Stag");
    RunningScript& r = *stag->get<RunningScript>();
    const float room = 0.4f + r.reach;  // the hunter's capsule and the stag's half length
    float nearest = 1e9f;
    for (int f = 0; f < 60 * 9; ++f) {
      // State, goal and think time are set again on each frame, so the stag can neither calm down
      // nor choose another goal before it has passed the hunter.
      r.isDead = c.state;
      r.targetPosition = Vec3(c.sideways, 0, 15);
      r.timethink = 500;
      frames(1);
      const Vec3 p = stag->transform().position();
      // Measured flat, in x and z, because the room to keep is the radius of an upright capsule
      // plus the stag's reach.
      nearest = std::min(nearest, std::hypot(p.x, p.z));
    }
    EXPECT_GE(nearest, room - 1e-3f);
    EXPECT_GT(stag->transform().position().z, 10.0f);  // and it got past him
  }
}

TEST_F(Quarry, ProwlerMovesAtTurnSpeedForThreeSecondsAfterEachGoal) {
  load(R"({"objects": [{"name": "Hunter", "tag": "Player"},
    {"name": "Fox", "components": [{"type": "AttackScript", "WalkSpeed": 2.5, "TurnSpeed": 1.2}]}]})");
  AttackScript& f = *obj("Fox")->get<AttackScript>();
  frames(1);  // first goal
  EXPECT_EQ(f.AnimalSpeed, 1.2f);
  // Counting the frame in load, this is frame 172, or 2.87 s, still inside the three seconds.
  // Twenty more make 3.2 s, when the walk speed must be back.
  frames(60 * 3 - 10);
  EXPECT_EQ(f.AnimalSpeed, 1.2f);
  frames(20);
  EXPECT_EQ(f.AnimalSpeed, 2.5f);
}

// ---------------------------------------------------------------- birds

std::string groundBird(const std::string& extra, int waypoints) {
  std::string loop = R"(, {"name": "Loop", "tag": "WayPoints", "children": [)";
  for (int i = 0; i < waypoints; ++i)
    loop += (i ? ", " : "") + std::string(R"({"name": "W)") + std::to_string(i + 1) + R"(", "position": [)" +
            std::to_string(8 * std::cos(i * 1.2566f)) + ", 0, " + std::to_string(8 * std::sin(i * 1.2566f)) + "]}";
  loop += "]}";
  return floorScene(loop + R"(, {"name": "Escape", "tag": "RunPoint", "position": [20, 0, 20]},
    {"name": "Bird", "tag": "Animal", "components": [{"type": "GroundAgent", "speed": 2},
      {"type": "BirdAIScript", "Anim": 1)" +
                    extra + "}]}");
}

TEST_F(Quarry, WalkingBirdVisitsItsWaypointsInOrderAndNeverTheContainer) {
  load(groundBird("", 5));
  BirdAIScript& b = *obj("Bird")->get<BirdAIScript>();
  // The container takes index 0 and its five children 1 to 5. The walk must therefore wrap from 5
  // back to 1.
  ASSERT_EQ(b.waypoint.size(), 6u);
  EXPECT_EQ(b.waypoint[0].get(), obj("Loop"));
  std::vector<int> visits{b.waypointIndex};
  // The time limit only stops a stuck bird from hanging the test: at 2 units a second the six legs
  // take about 28 s.
  for (int i = 0; i < 60 * 90 && visits.size() < 7; ++i) {
    frames(1);
    if (b.waypointIndex != visits.back()) visits.push_back(b.waypointIndex);
  }
  EXPECT_EQ(visits, (std::vector<int>{1, 2, 3, 4, 5, 1, 2}));
}

TEST_F(Quarry, BirdWithAnEmptyContainerWaitsWhereItIs) {
  load(groundBird("", 0));
  const Vec3 at = obj("Bird")->transform().position();
  frames(120);
  EXPECT_LT(glm::length(obj("Bird")->transform().position() - at), 0.01f);
  // The container lies at the origin just like the bird, so standing still would not by itself
  // prove that the bird is not heading for it. Having no goal does.
  EXPECT_FALSE(obj("Bird")->get<GroundAgent>()->hasGoal());
}

TEST_F(Quarry, HunterWithinEightMetresStartlesAGroundBirdThatFliesOffThreeSecondsLater) {
  load(groundBird("", 5));
  BirdAIScript& b = *obj("Bird")->get<BirdAIScript>();
  putHunter(obj("Bird")->transform().position() + Vec3(0, 0, 9));
  frames(5);
  EXPECT_EQ(b.Anim, BirdAIScript::AnimState::walk);
  putHunter(obj("Bird")->transform().position() + Vec3(0, 0, 7.5f));
  frames(1);
  EXPECT_EQ(b.Anim, BirdAIScript::AnimState::Alert);
  // 176 frames after the fright the bird must still be alert; ten more pass the 180 that make
  // three seconds.
  frames(60 * 3 - 5);
  EXPECT_EQ(b.Anim, BirdAIScript::AnimState::Alert);
  frames(10);
  EXPECT_EQ(b.Anim, BirdAIScript::AnimState::run);
  frames(60 * 10);
  EXPECT_LT(glm::length(obj("Bird")->transform().position() - obj("Escape")->transform().position()), 1.5f);
}

TEST_F(Quarry, ShotLandingWithinFifteenMetresStartlesAGroundBirdAndAsksForTheRunOnce) {
  load(groundBird("", 5));
  BirdAIScript& b = *obj("Bird")->get<BirdAIScript>();
  // The camera hangs on the hunter at eye height, and where it points decides where the shot
  // lands. He stays about 25 units away, so his nearness cannot be what startles the bird.
  SceneObject* eye = runtime().create("Camera", obj("Hunter"));
  eye->transform().setLocalPosition(Vec3(0, 1.6f, 0));
  auto shootAt = [&](const Vec3& ground) {
    eye->transform().setRotation(lookRotation(ground - eye->transform().position()));
    // The flag is static and so shared by everything in the program. It is up for one frame and
    // then lowered, so that one call is one shot and nothing is left firing for a later test.
    GameMaster::isFiring = true;
    frames(1);
    GameMaster::isFiring = false;
    frames(1);
  };
  const Vec3 bird = obj("Bird")->transform().position();
  shootAt(Vec3(bird.x, 0, bird.z - 16.5f));  // lands on the floor 16.5 m short of the bird
  EXPECT_EQ(b.Anim, BirdAIScript::AnimState::walk);
  // The bird has walked on during the first shot's frames, so the second is aimed from where it
  // stands now.
  const Vec3 now = obj("Bird")->transform().position();
  shootAt(Vec3(now.x, 0, now.z - 14));
  EXPECT_EQ(b.Anim, BirdAIScript::AnimState::Alert);
  EXPECT_TRUE(b.isCallPending("ActivateRun"));
  // One call asked for, due 3 s later; none is left pending once the bird runs.
  frames(60 * 3);
  EXPECT_EQ(b.Anim, BirdAIScript::AnimState::run);
  EXPECT_FALSE(b.isCallPending("ActivateRun"));
}

TEST_F(Quarry, BirdThatCannotFlyStaysPutWhenStartled) {
  load(groundBird(R"(, "CanFly": false)", 5));
  BirdAIScript& b = *obj("Bird")->get<BirdAIScript>();
  // Sets the state by hand to skip the fright and its delay: even a bird already told to run must
  // not move.
  b.Anim = BirdAIScript::AnimState::run;
  const Vec3 at = obj("Bird")->transform().position();
  frames(120);
  EXPECT_LT(glm::length(obj("Bird")->transform().position() - at), 0.01f);
}

TEST_F(Quarry, TwoShotBirdIsStartledByItsFirstHitAndTakesOneMoreTwoSecondsLater) {
  load(groundBird(R"(, "deadState": 1)", 5));
  BirdAIScript& b = *obj("Bird")->get<BirdAIScript>();
  obj("Bird")->send("Damage", 50.0f);
  EXPECT_TRUE(b.Anim == BirdAIScript::AnimState::run || b.Anim == BirdAIScript::AnimState::Alert);
  // The first hit does not change the state at once. Only after two seconds, 120 of the 125 frames
  // below, does one more shot suffice.
  EXPECT_EQ(b.deadState, BirdAIScript::DeadState::TwoShot);
  frames(125);
  EXPECT_EQ(b.deadState, BirdAIScript::DeadState::OneShot);
}

// The tests below find and replace the two position entries by their exact text and length, 23
// characters for the target and 22 for the flyer, so their spacing must not change.
const char* const kFlyer = R"(, {"name": "Target", "tag": "Pos", "position": [0, 10, 30]},
    {"name": "Flyer", "tag": "Animal", "position": [0, 10, 0], "components": [{"type": "FlyingBirdAI"}]})";

TEST_F(Quarry, FlyingBirdFliesAtZeroPointEightFacingAwayAndTwoPointEightFacingTheTarget) {
  // The target lies toward +z, so a yaw of 180 faces straight away from it and 0 straight at it.
  // The two speeds lie one unit either side of the 1.8 a bird keeps without a target.
  for (float yaw : {180.0f, 0.0f}) {
    runtime().unloadScene();
    std::string s = floorScene(kFlyer);
    s.replace(s.find(R"("position": [0, 10, 0])"), 22,
              R"("position": [0, 10, 0], "rotation": [0, )" + std::to_string(yaw) + ", 0]");
    load(s);
    Transform& t = obj("Flyer")->transform();
    const Vec3 before = t.position();
    // One frame only, because the bird turns as it flies and its speed changes with its heading.
    frames(1);
    const float speed = glm::length(t.position() - before) / kFrame;
    EXPECT_NEAR(speed, yaw == 0 ? 2.8f : 0.8f, 0.01f) << "yaw " << yaw;
  }
}

TEST_F(Quarry, FlyingBirdAtItsTargetOrWithoutOneHoldsCourseWithoutNaN) {
  std::string s = floorScene(kFlyer);
  // Puts the target exactly on the bird, where the direction to it has no length and cannot be
  // normalised.
  s.replace(s.find(R"("position": [0, 10, 30])"), 23, R"("position": [0, 10, 0])");
  load(s);
  frames(30);
  const Vec3 p = obj("Flyer")->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  runtime().destroy(obj("Target"));
  // This frame lets the loss of the target take effect before the course is noted; from here on
  // the bird must fly straight.
  frames(1);
  const Vec3 from = obj("Flyer")->transform().position(), ahead = obj("Flyer")->transform().forward();
  frames(60);
  // Straight on at 1.8 units a second, looking for a target all the while.
  EXPECT_LT(glm::length(obj("Flyer")->transform().position() - (from + ahead * 1.8f)), 0.01f);
}

TEST_F(Quarry, FlightTargetDriftingPastItsBoxIsPlacedBackInTheSameFrame) {
  load(floorScene(R"(, {"name": "Pos", "tag": "Pos", "components": [{"type": "RandomPositionScript",
      "xPos1": -10, "xPos2": 10, "yPos1": 5, "yPos2": 8, "zPos1": -10, "zPos2": 10}]})"));
  Transform& t = obj("Pos")->transform();
  // A hundredth of a unit inside the edge and, with a yaw of 90, facing +x, so the target drifts
  // out almost at once. Checking after each frame would catch a target put back even one frame
  // late.
  t.setPosition(Vec3(9.99f, 6, 0));
  t.setEulerAngles(Vec3(0, 90, 0));
  for (int i = 0; i < 60 * 20; ++i) {
    frames(1);
    const Vec3 p = t.position();
    ASSERT_TRUE(p.x >= -10 && p.x <= 10 && p.z >= -10 && p.z <= 10 && p.y >= 5 && p.y <= 8) << i;
  }
}

TEST_F(Quarry, FlightBoxWrittenBackwardsIsTurnedRoundOnce) {
  load(floorScene(R"(, {"name": "Pos", "tag": "Pos", "components": [{"type": "RandomPositionScript",
      "xPos1": 10, "xPos2": -10, "yPos1": 8, "yPos2": 5, "zPos1": -10, "zPos2": 10}]})"));
  const RandomPositionScript& r = *obj("Pos")->get<RandomPositionScript>();
  // The ends must be in order before the box is used: with the lower limit above the upper no
  // point lies inside, and the target would be placed anew on each frame.
  EXPECT_EQ(r.xPos1, -10);
  EXPECT_EQ(r.yPos1, 5);
  int placed = 0;
  // Drops what was logged while loading, so the count covers just the 60 frames that follow.
  log_.clear();
  frames(60);
  for (const std::string& l : log_.lines()) placed += l.find("placed again") != std::string::npos;
  EXPECT_LE(placed, 6);  // a few times as it drifts out, not once a frame
}

TEST_F(Quarry, UntouchedCarcassIsGoneAfterFiveSeconds) {
  load(floorScene(R"(, {"name": "Carcass2", "position": [0, 30, 0], "components": [{"type": "BirdDeadScript"}]})"));
  // With the frame in load this is frame 295, or 4.92 s; eight more make 303, or 5.05 s, so the
  // removal has to fall close to five seconds.
  frames(60 * 5 - 6);
  EXPECT_NE(obj("Carcass2"), nullptr);
  frames(8);
  EXPECT_EQ(obj("Carcass2"), nullptr);
}

}  // namespace
