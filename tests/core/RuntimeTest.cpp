/*
 * Runs a runtime frame by frame and checks the order and timing of hooks, routines, delayed calls,
 * messages, tags, handles and scene loads. Tests that need a scene load A from files the fixture
 * writes, then read the counters and flags in Probe or the shared gEvents list; the others build
 * their objects by hand. Recorder keeps a list per component, so a whole frame can be compared at
 * once. Many expectations depend on how many frames have run, so adding or removing a frame shifts
 * their numbers.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"

using namespace sky;

namespace {

// Shared by all Probe objects, so it shows the order of hooks between objects as well as within
// one. The fixture empties it before each test.
std::vector<std::string> gEvents;

// Records its hooks, offers operations by name and a routine on each clock.
class Probe : public Component {
 public:
  int value = 0;
  float amount = 0;
  std::string label;
  ObjectRef other;
  TemplateRef spawnMe;
  std::vector<int> list;
  std::vector<Binding> onPress;

  void onCreate() override { gEvents.push_back(object().name() + ":create"); }
  void onShow() override { gEvents.push_back(object().name() + ":show"); }
  void onFirstFrame() override { gEvents.push_back(object().name() + ":first"); }
  void onStep() override { ++steps; }
  // Tells something only in the first frame: once a step has run, steps stays above zero and this
  // is true whatever the order.
  void onLateStep() override { lateAfterStep = steps > 0; }
  void onHide() override { gEvents.push_back(object().name() + ":hide"); }
  void onDestroy() override { gEvents.push_back(object().name() + ":destroy"); }

  void Ping() { gEvents.push_back(object().name() + ":Ping"); }
  void Damage(float a) { amount += a; }
  void SetValue(int v) { value = v; }

  Task gameWait(double s) {
    co_await waitGameSeconds(s);
    gameDone = true;
  }
  Task realWait(double s) {
    co_await waitRealSeconds(s);
    realDone = true;
  }
  // The operation is taken by value, so the suspended routine holds its own share of it while it
  // waits. The frame number is noted on resuming, which lets a test check exactly when the wait
  // ended.
  Task awaitLoad(std::shared_ptr<LoadOperation> op) {
    co_await waitLoaded(op);
    loadSeenAtFrame = static_cast<int>(rt().currentFrame());
    loadSeenDone = op->done();
  }
  // Counts before it waits, so ticks is 1 as soon as the routine starts and grows by one on each
  // resumption. It never ends by itself.
  Task counter() {
    for (;;) {
      ++ticks;
      co_await nextFrame();
    }
  }

  int steps = 0;
  int ticks = 0;
  bool lateAfterStep = false;
  bool gameDone = false;
  bool realDone = false;
  // Stays -1 until the load wait is over, so a test can tell "not resumed yet" from a real frame
  // number.
  int loadSeenAtFrame = -1;
  bool loadSeenDone = false;
};

// Has no per-frame step of its own.
class Quiet : public Component {};

// The field names are the keys used in the scene files; the operation names are what bindings,
// messages and delayed calls look up. A method left out of this list cannot be reached by name.
const bool registered = registerComponent<Probe>("Probe",
                                                 [](auto& t) {
                                                   t.field("value", &Probe::value)
                                                       .field("amount", &Probe::amount)
                                                       .field("label", &Probe::label)
                                                       .field("other", &Probe::other)
                                                       .field("spawnMe", &Probe::spawnMe)
                                                       .field("list", &Probe::list)
                                                       .field("onPress", &Probe::onPress)
                                                       .op("Ping", &Probe::Ping)
                                                       .op("Damage", &Probe::Damage)
                                                       .op("SetValue", &Probe::SetValue);
                                                 }) &&
                        registerComponent<Quiet>("Quiet", [](auto&) {});

class RuntimeCore : public skytest::RuntimeTest {
 protected:
  // The scene files are written before the runtime starts on their folder. The order in build.json
  // gives the indices, A as 0 and B as 1, which the tests that load by number rely on.
  void SetUp() override {
    RuntimeTest::SetUp();
    gEvents.clear();
    scenes_.write("build.json", R"({"scenes": ["A", "B"]})");
    // Alpha refers to "b" before that object appears, so loading has to cope with a forward
    // reference. The Bullet template carries the same tag as Beta, which lets the tag test show
    // that a template alone is not counted.
    scenes_.write("A.json", R"({
      "templates": {"Bullet": {"name": "Bullet", "tag": "Animal", "components": [{"type": "Probe", "value": 7}]}},
      "objects": [
        {"id": "a", "name": "Alpha", "components": [{"type": "Probe", "other": {"ref": "b"}, "spawnMe": "Bullet",
                     "onPress": [{"target": "b", "call": "SetValue", "arg": 5}]}]},
        {"id": "b", "name": "Beta", "tag": "Animal", "components": [{"type": "Probe", "list": [1, 2, 3]}],
         "children": [{"name": "Child", "components": [{"type": "Quiet"}]}]}
      ]})");
    scenes_.write("B.json", R"({"objects": [{"name": "Gamma", "components": [{"type": "Probe"}]}]})");
    startRuntime(scenes_.str());
  }
  Probe* probe(const char* name) { return runtime().find(name)->get<Probe>(); }
  skytest::TempDir scenes_;
};

TEST_F(RuntimeCore, HooksRunInOrderAndFirstFrameBeforeStep) {
  runtime().scenes().loadNow("A");
  // Each object gets both create and show before the next one begins. First-frame hooks are absent
  // because no frame has run yet.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"Alpha:create", "Alpha:show", "Beta:create", "Beta:show"}));
  EXPECT_EQ(probe("Alpha")->steps, 0);
  frames(1);
  EXPECT_EQ(gEvents.back(), "Beta:first");
  EXPECT_EQ(probe("Alpha")->steps, 1);
  EXPECT_TRUE(probe("Alpha")->lateAfterStep);
  // Fields and references came from the file.
  EXPECT_EQ(probe("Alpha")->other.get(), runtime().find("Beta"));
  EXPECT_EQ(probe("Beta")->list, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(probe("Alpha")->onPress.size(), 1u);
  // The binding from the file calls SetValue on Beta with 5, which is why Beta's value is checked
  // rather than Alpha's.
  EXPECT_TRUE(probe("Alpha")->onPress[0].invoke());
  EXPECT_EQ(probe("Beta")->value, 5);
}

TEST_F(RuntimeCore, StepOnlyForTypesThatDeclareOne) {
  EXPECT_TRUE(TypeInfo::of<Probe>().hasStep);
  EXPECT_FALSE(TypeInfo::of<Quiet>().hasStep);
}

TEST_F(RuntimeCore, RoutinesOnGameTimeStandStillAtTimeScaleZeroButRealTimeRuns) {
  runtime().scenes().loadNow("A");
  frames(1);
  Probe* p = probe("Alpha");
  runtime().setTimeScale(0);
  p->startRoutine(p->gameWait(0.5));
  p->startRoutine(p->realWait(0.5));
  // With the time scale at 0, this second passes in real time only: the real wait of 0.5 ends and
  // the game wait makes no progress.
  runFor(1.0);
  EXPECT_TRUE(p->realDone);
  EXPECT_FALSE(p->gameDone);
  runtime().setTimeScale(1);
  // A little more than the 0.5 awaited, so that stepping in whole frames cannot stop just short of
  // it.
  runFor(0.55);
  EXPECT_TRUE(p->gameDone);
}

TEST_F(RuntimeCore, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
  runtime().scenes().loadNow("A");
  frames(1);
  Probe* a = probe("Alpha");
  a->startRoutine(a->counter());
  EXPECT_EQ(a->ticks, 1);  // runs at once up to its first wait
  frames(3);
  // One count at the start plus one for each of the three frames.
  EXPECT_EQ(a->ticks, 4);
  a->object().setActive(false);
  frames(3);
  EXPECT_EQ(a->ticks, 4);
  a->object().setActive(true);  // stays stopped: a routine does not come back
  frames(2);
  EXPECT_EQ(a->ticks, 4);

  Probe* b = probe("Beta");
  b->startRoutine(b->counter());
  // Destroyed while its routine is still waiting; the frames that follow must get past that
  // routine without resuming it.
  runtime().destroy(&b->object());
  frames(2);
  EXPECT_EQ(runtime().find("Beta"), nullptr);
}

TEST_F(RuntimeCore, DelayedCallsByNameCountGameTimeAndDieWithTheirObject) {
  runtime().scenes().loadNow("A");
  frames(1);
  // Both calls are due after one second of game time. The two seconds run at time scale 0 use up
  // none of it, and Beta is destroyed before the clock moves again.
  probe("Alpha")->callLater("Ping", 1.0f);
  probe("Beta")->callLater("Ping", 1.0f);
  runtime().setTimeScale(0);
  runFor(2);
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Alpha:Ping"), 0);
  runtime().setTimeScale(1);
  runtime().destroy(&runtime().find("Beta")->transform().object());
  runFor(1.05);
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Alpha:Ping"), 1);
  EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "Beta:Ping"), 0);
  // An unknown name is reported, not silently dropped.
  probe("Alpha")->callLater("NoSuchOp", 0.1f);
  // No frame has run since the call, so the unknown name is reported when the call is requested,
  // not when it falls due.
  EXPECT_TRUE(log_.contains("NoSuchOp"));
}

TEST_F(RuntimeCore, MessagesReachEveryReceiverUpwardsAndReportAMissingRequiredOne) {
  runtime().scenes().loadNow("A");
  frames(1);
  SceneObject* child = runtime().find("Child");
  ASSERT_NE(child, nullptr);
  // Child has no handler of its own, so the message climbs to its parent Beta, whose amount goes
  // from 0 to 50 and then to 75.
  EXPECT_TRUE(child->sendUpwards("Damage", 50.0f, Receiver::NotRequired));
  EXPECT_FLOAT_EQ(probe("Beta")->amount, 50.0f);
  EXPECT_TRUE(child->sendUpwards("Damage", 25, Receiver::NotRequired));  // an int reaches a float handler
  EXPECT_FLOAT_EQ(probe("Beta")->amount, 75.0f);

  log_.clear();
  // Unlike sendUpwards, send does not climb: Beta could handle "Damage", yet the result is false.
  // NotRequired keeps the log empty, while Required writes a line for the missing handler.
  EXPECT_FALSE(child->send("Damage", 1.0f, Receiver::NotRequired));
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_FALSE(child->send("pickAmmo", 3, Receiver::Required));
  EXPECT_TRUE(log_.contains("message \"pickAmmo\" reached no handler"));
}

TEST_F(RuntimeCore, HandlesReadEmptyOnceTheTargetIsDestroyed) {
  runtime().scenes().loadNow("A");
  frames(1);
  ObjectRef beta = runtime().find("Beta");
  Ref<Probe> betaProbe = probe("Beta");
  runtime().destroy(beta.get());
  EXPECT_FALSE(beta);  // at once
  EXPECT_FALSE(betaProbe);
  frames(1);
  // A new object never revives an old handle, even when it takes the freed slot.
  runtime().create("New");
  EXPECT_FALSE(beta);
  // The handle filled in from the scene file goes empty just like the ones taken in code.
  EXPECT_FALSE(probe("Alpha")->other);
}

TEST_F(RuntimeCore, CopiesSpawnedDuringPlayAreNumberedByTemplateAndEachLoadCountsAfresh) {
  runtime().scenes().loadNow("A");
  // Objects the file places keep their names.
  EXPECT_NE(runtime().find("Alpha"), nullptr);
  Probe* a = probe("Alpha");
  std::vector<std::string> names;
  // Copies placed at a position and the one spawned without a position share one count per
  // template, so the fourth is "Bullet 4".
  for (int i = 0; i < 3; ++i) names.push_back(runtime().spawn(a->spawnMe, Vec3(i, 0, 0), Quat(1, 0, 0, 0))->name());
  names.push_back(runtime().spawn(a->spawnMe)->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Bullet 1", "Bullet 2", "Bullet 3", "Bullet 4"}));
  ASSERT_NE(runtime().find("Bullet 2"), nullptr);
  EXPECT_EQ(runtime().find("Bullet 2")->get<Probe>()->value, 7);
  runtime().scenes().loadNow("A");
  // Alpha is looked up again because the load replaced the object that the pointer a belongs to.
  EXPECT_EQ(runtime().spawn(probe("Alpha")->spawnMe)->name(), "Bullet 1");
}

TEST_F(RuntimeCore, AChildDestroyedBeforeItsParentInOneFrameIsFreedOnce) {
  SceneObject* parent = runtime().create("Wall");
  SceneObject* mark = runtime().create("Mark", parent);
  // Counts both objects. Destroying the parent reaches the mark a second time, and the total must
  // still drop by 2, not 3.
  const std::size_t before = runtime().objectCount();
  runtime().destroy(mark);
  runtime().destroy(parent);
  frames(1);
  EXPECT_EQ(runtime().objectCount(), before - 2);
}

TEST_F(RuntimeCore, TagIndexCountsOnlyActiveTaggedObjectsAndFollowsTagChanges) {
  runtime().scenes().loadNow("A");
  // Only Beta counts here: Alpha has no tag, and the template is not an object in the scene. Three
  // copies then bring the count to 4.
  EXPECT_EQ(runtime().countWithTag("Animal"), 1);
  Probe* a = probe("Alpha");
  for (int i = 0; i < 3; ++i) runtime().spawn(a->spawnMe, Vec3(i, 0, 0), Quat(1, 0, 0, 0));
  EXPECT_EQ(runtime().countWithTag("Animal"), 4);
  runtime().find("Beta")->setTag("Dead");
  EXPECT_EQ(runtime().countWithTag("Animal"), 3);
  runtime().findWithTag("Animal")->setActive(false);
  EXPECT_EQ(runtime().countWithTag("Animal"), 2);
  // Five objects hold a Probe: Alpha, Beta and three copies. The deactivated one is a copy, since
  // Beta has lost the tag, and it is left out, giving 4.
  EXPECT_EQ(runtime().findAll<Probe>().size(), 4u);
}

TEST_F(RuntimeCore, SurvivingObjectsStayAcrossALoadAndTheRestGo) {
  runtime().scenes().loadNow("A");
  frames(1);
  SceneObject* keep = runtime().find("Alpha");
  keep->surviveLoads();
  // The result says that the request was accepted, not that the scene has changed.
  ASSERT_TRUE(runtime().scenes().load("B"));
  EXPECT_NE(runtime().find("Beta"), nullptr);  // the switch happens at the end of the frame
  frames(1);
  EXPECT_EQ(runtime().find("Beta"), nullptr);
  EXPECT_EQ(runtime().find("Alpha"), keep);
  EXPECT_NE(runtime().find("Gamma"), nullptr);
  EXPECT_EQ(runtime().scenes().activeName(), "B");
  EXPECT_EQ(runtime().scenes().activeIndex(), 1);
}

TEST_F(RuntimeCore, AsynchronousLoadIsPolledOncePerFrame) {
  runtime().scenes().loadNow("A");
  frames(1);
  // Index 1 is B. The operation is still open after one frame, with A's objects in place, and done
  // after the second.
  auto op = runtime().scenes().loadAsync(1);
  EXPECT_FALSE(op->done());
  frames(1);
  EXPECT_FALSE(op->done());
  EXPECT_NE(runtime().find("Alpha"), nullptr);
  frames(1);
  EXPECT_TRUE(op->done());
  EXPECT_NE(runtime().find("Gamma"), nullptr);

  EXPECT_FALSE(runtime().scenes().load("Nowhere"));
  EXPECT_TRUE(log_.contains("Nowhere"));
  // Only indices 0 and 1 exist, so 9 is refused just as an unknown name is.
  EXPECT_FALSE(runtime().scenes().load(9));
}

TEST_F(RuntimeCore, RoutineWaitingForAnAsynchronousLoadResumesOnceItIsDone) {
  runtime().scenes().loadNow("A");
  frames(1);
  Probe* keeper = probe("Alpha");
  // The routine belongs to this object, so the object has to outlive the switch to B for the
  // routine to resume.
  keeper->object().surviveLoads();
  auto op = runtime().scenes().loadAsync("B");
  keeper->startRoutine(keeper->awaitLoad(op));
  const long long requested = runtime().currentFrame();
  frames(1);
  EXPECT_EQ(keeper->loadSeenAtFrame, -1);
  frames(2);
  ASSERT_TRUE(op->done());
  EXPECT_TRUE(keeper->loadSeenDone);
  // The switch happens at the end of the second frame after the request (one full frame of
  // loading); the routine, polled once per frame, sees it in the frame after that.
  EXPECT_EQ(keeper->loadSeenAtFrame, requested + 3);
  EXPECT_NE(runtime().find("Gamma"), nullptr);
}

// Leaves an object behind when it is hidden (as an effect left on the ground would).
class LeavesDebris : public Component {
 public:
  // Adds an object in the middle of tear-down, when hiding the emitters runs this hook.
  void onHide() override { rt().create("Debris"); }
};
const bool debrisRegistered = registerComponent<LeavesDebris>("LeavesDebris", [](auto&) {});

TEST_F(RuntimeCore, TearDownSurvivesHooksThatCreateObjects) {
  for (int i = 0; i < 3; ++i) runtime().create("Emitter")->add<LeavesDebris>();
  frames(1);
  // Still only the three emitters: nothing has been hidden yet, so no debris exists.
  EXPECT_EQ(runtime().objectCount(), 3u);
  runtime_.reset();  // every object goes, and its hooks run while the roots are walked
  EXPECT_EQ(Runtime::currentOrNull(), nullptr);
}

// Records every hook, its routine and its delayed call in one list, in the order they run.
class Recorder : public Component {
 public:
  std::vector<std::string> seen;
  void onCreate() override { seen.push_back("create"); }
  void onShow() override { seen.push_back("show"); }
  void onFirstFrame() override {
    seen.push_back("first");
    startRoutine(afterOneFrame());
    // Even with no delay the call waits for the delayed-call pass of the frame: "call" is recorded
    // after "step", not straight after "first".
    callLater("Call", 0.0f);
  }
  void onFixedStep() override { seen.push_back("fixed"); }
  void onStep() override { seen.push_back("step"); }
  void onLateStep() override { seen.push_back("late"); }
  void onHide() override { seen.push_back("hide"); }
  void onDestroy() override {
    seen.push_back("destroy");
    // Copies the list out because the component is about to go. The vector pointed to has to live
    // until then; without one, nothing is copied.
    if (sink) *sink = seen;
  }
  void Call() { seen.push_back("call"); }
  Task afterOneFrame() {
    seen.push_back("routine-start");
    co_await nextFrame();
    seen.push_back("routine");
  }
  std::vector<std::string>* sink = nullptr;  // gets the list when the component goes
};

const bool recorderRegistered = registerComponent<Recorder>("Recorder", [](auto& t) { t.op("Call", &Recorder::Call); });

TEST_F(RuntimeCore, HookOrderOverFramesAndTheObjectsLife) {
  using V = std::vector<std::string>;
  SceneObject* o = runtime().create("R");
  Recorder* r = o->add<Recorder>();
  V last;
  r->sink = &last;
  // Adding a component to an active object runs both hooks inside add, before any frame.
  EXPECT_EQ(r->seen, (V{"create", "show"}));
  // One fixed step per frame: frames of exactly the fixed step.
  const float dt = Time::kFixedStep;
  // Clears the list, runs one frame and compares everything recorded, so an empty list means that
  // no hook ran at all. Hooks that run between frames need their own check, because the next call
  // clears them.
  auto frame = [&](V want) {
    r->seen.clear();
    frames(1, dt);
    EXPECT_EQ(r->seen, want);
  };
  // First-frame step before physics; routines and due delayed calls after the per-frame steps,
  // late steps after everything.
  frame({"first", "routine-start", "fixed", "step", "call", "late"});
  // The routine resumes after the step in the frame following its start, and the delayed call does
  // not repeat.
  frame({"fixed", "step", "routine", "late"});
  // Switched off on its own: hidden, no steps; switched on: shown again, never created or started twice.
  r->seen.clear();
  r->setEnabled(false);
  EXPECT_EQ(r->seen, (V{"hide"}));
  frame({});
  r->seen.clear();
  r->setEnabled(true);
  EXPECT_EQ(r->seen, (V{"show"}));
  frame({"fixed", "step", "late"});
  // The object deactivated, then active again: the same.
  r->seen.clear();
  o->setActive(false);
  EXPECT_EQ(r->seen, (V{"hide"}));
  frame({});
  r->seen.clear();
  o->setActive(true);
  EXPECT_EQ(r->seen, (V{"show"}));
  // Destroyed: hidden at once, no more steps, the destruction hook at the end of the frame.
  r->seen.clear();
  runtime().destroy(o);
  EXPECT_EQ(r->seen, (V{"hide"}));
  // Run directly rather than through the helper, which would read the component's list after the
  // component has gone. The copy in last starts with "hide" because the list was cleared just
  // before the destruction.
  frames(1, dt);
  EXPECT_EQ(last, (V{"hide", "destroy"}));
}

TEST_F(RuntimeCore, ComponentAddedToAnInactiveObjectIsCreatedWhenTheObjectComesOn) {
  using V = std::vector<std::string>;
  SceneObject* o = runtime().create("R");
  o->setActive(false);
  Recorder* r = o->add<Recorder>();
  frames(2);
  // Two frames pass with no hook at all, not even create: the component waits for its object to
  // become active.
  EXPECT_TRUE(r->seen.empty());
  o->setActive(true);
  EXPECT_EQ(r->seen, (V{"create", "show"}));
  r->seen.clear();
  frames(1, Time::kFixedStep);
  // The same list as for a component added to an active object, so the idle frames used up none of
  // its first-frame work.
  EXPECT_EQ(r->seen, (V{"first", "routine-start", "fixed", "step", "call", "late"}));
}

}  // namespace

namespace {

TEST_F(RuntimeCore, AHandleConvertedToAnotherComponentTypeIsEmptyUnlessTheComponentIsOne) {
  SceneObject* o = runtime().create("Mixed");
  Probe* p = o->add<Probe>();
  Quiet* q = o->add<Quiet>();
  // Both handles have the base type, so the conversions below have to go by the component actually
  // held, not by the handle's declared type.
  const Ref<Component> anyProbe(p), anyQuiet(q);
  EXPECT_EQ(Ref<Probe>(anyProbe).get(), p);
  EXPECT_FALSE(Ref<Probe>(anyQuiet));
  // Converting between two unrelated component types compiles and gives an empty handle, so the
  // result needs testing before use.
  EXPECT_FALSE(Ref<Quiet>(Ref<Probe>(p)));
  EXPECT_EQ(Ref<Component>(Ref<Quiet>(q)).get(), q);
}

}  // namespace
