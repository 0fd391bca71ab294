// Destruction waits for the end of the frame, whatever a script does in between: a spawn that
// fails frees only what it built, and the lists the frame walks never shrink under it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"

using namespace sky;

namespace {

std::vector<std::string> gSeen;

// Destroys what it is told to, then spawns a template whose build fails, from its step or from
// a routine; says when the call that asked has returned.
class Spawner : public Component {
 public:
  int value = 0;
  TemplateRef broken;
  ObjectRef victim;
  bool destroySelf = false;
  bool armed = false;
  int ticks = 0;

  void onStep() override {
    if (!armed) return;
    armed = false;
    act("step");
  }
  void onDestroy() override { gSeen.push_back(object().name() + ":destroy"); }
  void act(const char* where) {
    if (victim) rt().destroy(victim.get());
    if (destroySelf) rt().destroy(&object());
    const bool spawned = rt().spawn(broken) != nullptr;
    gSeen.push_back(object().name() + ":" + where + (spawned ? ":spawned" : ":refused"));
  }
  Task spawnNextFrame() {
    co_await nextFrame();
    act("routine");
  }
  Task tick() {
    for (;;) {
      ++ticks;
      co_await nextFrame();
    }
  }
  Task jam() {
    co_await nextFrame();
    throw std::runtime_error("the magazine jammed");
  }
};

const bool registered = registerComponent<Spawner>("Spawner", [](auto& t) { t.field("value", &Spawner::value); });

class EndOfFrame : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    gSeen.clear();
    startRuntime();
    // A template that passes no load check: its field has the wrong type, so the build fails
    // after its objects were made and registered.
    auto doc = std::make_shared<SceneDoc>();
    doc->path = "<test>";
    ObjectDesc& d = doc->templates["Broken"];
    d.name = "Broken";
    ObjectDesc child;
    child.name = "BrokenPart";
    child.components.push_back({&TypeInfo::of<Spawner>(), true, Json::object()});
    d.children.push_back(child);
    d.components.push_back({&TypeInfo::of<Spawner>(), true, Json{{"value", "ten"}}});
    broken_ = TemplateRef{doc, &doc->templates["Broken"], "Broken"};
  }
  Spawner* spawner(const char* name) {
    Spawner* s = runtime().create(name)->add<Spawner>();
    s->broken = broken_;
    return s;
  }
  TemplateRef broken_;
};

TEST_F(EndOfFrame, AFailedSpawnInAStepLeavesEveryDestructionToTheEndOfTheFrame) {
  Spawner* victim = spawner("Victim");
  Spawner* self = spawner("Self");
  Spawner* after = spawner("After");  // steps after the one that spawns
  self->victim = &victim->object();
  self->destroySelf = true;
  self->armed = true;
  frames(1);
  // The step returned before any destruction hook ran; the one stepping after it was not
  // disturbed; nothing of the broken template is left.
  EXPECT_EQ(gSeen, (std::vector<std::string>{"Self:step:refused", "Victim:destroy", "Self:destroy"}));
  EXPECT_EQ(runtime().objectCount(), 1u);
  EXPECT_EQ(runtime().find("Broken"), nullptr);
  EXPECT_EQ(runtime().find("BrokenPart"), nullptr);
  EXPECT_EQ(runtime().find("After")->get<Spawner>(), after);
  EXPECT_TRUE(log_.contains("Spawner.value: expected an integer"));
}

TEST_F(EndOfFrame, AFailedSpawnInARoutineLeavesTheOtherRoutinesOnePassEach) {
  Spawner* first = spawner("First");
  Spawner* victim = spawner("Victim");
  Spawner* last = spawner("Last");
  first->victim = &victim->object();
  first->startRoutine(first->spawnNextFrame());
  victim->startRoutine(victim->tick());
  last->startRoutine(last->tick());
  frames(3);
  EXPECT_EQ(last->ticks, 4);  // once at its start, then once a frame
  EXPECT_EQ(gSeen, (std::vector<std::string>{"First:routine:refused", "Victim:destroy"}));
  EXPECT_EQ(runtime().objectCount(), 2u);
}

TEST_F(EndOfFrame, ARoutineStopsOnItsOwnAndAnEscapingErrorNamesItsComponent) {
  Spawner* gun = spawner("Gun");
  const RoutineId a = gun->startRoutine(gun->tick());
  Spawner* other = spawner("Other");
  const RoutineId b = other->startRoutine(other->tick());
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  frames(2);
  gun->stopRoutine(a);
  EXPECT_FALSE(runtime().isRoutineRunning(a));
  frames(2);
  EXPECT_EQ(gun->ticks, 3);
  EXPECT_EQ(other->ticks, 5);
  EXPECT_TRUE(runtime().isRoutineRunning(b));

  const RoutineId jam = gun->startRoutine(gun->jam());
  frames(1);
  EXPECT_TRUE(log_.contains("A routine of 'Gun' (Spawner) stopped on an error: the magazine jammed"));
  EXPECT_FALSE(runtime().isRoutineRunning(jam));
  frames(1);
  EXPECT_EQ(other->ticks, 7);
}

}  // namespace
