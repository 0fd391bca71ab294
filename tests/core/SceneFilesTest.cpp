// Broken scene files met through the real loader (files on disk, by name and by build index) and
// through the game's command line: every error names the file, the object and the field, and a
// request that fails leaves the running scene as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "GameRunner.h"
#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"

using namespace sky;

namespace {

// Has plain numbers next to the fields that must be resolved against other objects: an object, a
// component on an object, a template and a handler. Reset takes no argument and SetCount takes an
// int, which lets the cases tell a missing handler from one with the wrong argument type.
class Gauge : public Component {
 public:
  int count = 0;
  float level = 0;
  ObjectRef other;
  Ref<Gauge> peer;
  TemplateRef spawnMe;
  Binding onPress;
  void Reset() { count = 0; }
  void SetCount(int n) { count = n; }
};

// Runs before main, so the type exists when the first scene loads. The quoted names are the ones
// the expected messages repeat, such as "Gauge.count", so renaming one here means changing the
// cases as well. Only operations listed with op can be called from a scene: the case that calls
// "Open" relies on its absence.
const bool registered = registerComponent<Gauge>("Gauge", [](auto& t) {
  t.field("count", &Gauge::count)
      .field("level", &Gauge::level)
      .field("other", &Gauge::other)
      .field("peer", &Gauge::peer)
      .field("spawnMe", &Gauge::spawnMe)
      .field("onPress", &Gauge::onPress)
      .op("Reset", &Gauge::Reset)
      .op("SetCount", &Gauge::SetCount);
});

// One broken file and the message it must cause. The struct holds bare pointers and owns nothing,
// so each text must outlive the test run; string literals do, and so do the static strings that
// the generators below return.
struct BadFile {
  const char* label;
  const char* objects;  // the "objects" list, or a whole file when it does not start with '['
  const char* object;   // the object the message must name ("" for file-level faults)
  const char* what;     // the field and fault the message must name
};

// GoogleTest finds this by argument lookup and uses it to print a parameter; without it a failing
// case would be shown as raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

// A list is wrapped into a full file that also defines the template Crate, so a case such as
// UnknownFieldInTemplateOverride can use it without defining it. Text starting with anything else
// is written as it stands: the NotJson case starts with '{' and reaches the loader still unclosed.
std::string fileText(const BadFile& c) {
  const std::string body = c.objects;
  if (body.empty() || body[0] != '[') return body;
  return R"({"templates": {"Crate": {"components": [{"type": "Gauge", "count": 1}]}}, "objects": )" + body + "}";
}

// Children inside children, `levels` deep.
const std::string& deepChildren(int levels) {
  // Built once, on the first call, and kept until the program ends, so a pointer from c_str()
  // stays valid in the case table. The first call also fixes the depth: a later call with another
  // number gets the same text.
  static const std::string text = [levels] {
    std::string t = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) t += R"({"name": "Level", "children": [)";
    // Closes one array and one object per level. With two levels the brackets after "objects" open
    // as [{[{[ and close as ]}]}]}, the last pair being the file's own.
    for (int i = 0; i < levels; ++i) t += "]}";
    return t + "]}";
  }();
  return text;
}

// Templates each holding an instance of the next, `levels` deep.
const std::string& deepTemplates(int levels) {
  // Kept in a static for the same reason as in deepChildren, and likewise fixed to the depth of
  // the first call.
  static const std::string text = [levels] {
    std::string t = R"({"templates": {)";
    for (int i = 0; i < levels; ++i)
      t += "\"T" + std::to_string(i) + R"(": {"children": [{"template": "T)" + std::to_string(i + 1) + "\"}]},";
    // The last template is empty, which ends the chain. For 300 levels, T0 to T299 each hold one
    // instance of the next and T300 holds nothing. The JSON itself is nested only a few levels, so
    // the depth appears only when the templates are expanded.
    return t + "\"T" + std::to_string(levels) + R"(": {}}, "objects": []})";
  }();
  return text;
}

// A small file whose templates hold a hundred copies of the one below, three times over.
const std::string& templateBomb() {
  // Expanding C gives 1 C, 100 B, 10,000 A and 1,000,000 Leaf, or 1,010,101 objects, just past the
  // limit of 1,000,000 in the expected message. The scene's object list is empty, so the limit has
  // to be applied to the templates themselves.
  static const std::string text = [] {
    auto hundred = [](const char* inner) {
      std::string list;
      // The comma goes in front of each entry but the first, which keeps the list valid JSON.
      for (int i = 0; i < 100; ++i) list += std::string(i ? ", " : "") + R"({"template": ")" + inner + "\"}";
      return list;
    };
    return R"({"templates": {"Leaf": {}, "A": {"children": [)" + hundred("Leaf") + R"(]}, "B": {"children": [)" +
           hundred("A") + R"(]}, "C": {"children": [)" + hundred("B") + R"(]}}, "objects": []})";
  }();
  return text;
}

// Runs each test below once per broken file. A good scene is already running when the bad one is
// asked for, so a test can check both the message and that the running scene was left alone.
class BadSceneOnDisk : public skytest::RuntimeTest, public ::testing::WithParamInterface<BadFile> {
 protected:
  void SetUp() override {
    // This override replaces the base set-up, so it has to call it before using the runtime
    // helpers.
    RuntimeTest::SetUp();
    // The order gives the build indices: Good is 0 and Bad is 1, the number the load-by-index
    // check uses.
    scenes_.write("build.json", R"({"scenes": ["Good", "Bad"]})");
    // The count of 3 differs from Gauge's default of 0 and from the 1 in the Crate template, so
    // finding it later shows that this very object is still there.
    scenes_.write("Good.json", R"({"objects": [{"name": "Keeper", "components": [{"type": "Gauge", "count": 3}]}]})");
    scenes_.write("Bad.json", fileText(GetParam()));
    startRuntime(scenes_.str());
    // The files are all written before the runtime starts, and the good scene gets a frame to run
    // before any request for the bad one.
    runtime().scenes().loadNow("Good");
    frames(1);
  }
  // Looks for the three parts separately, so the words between them may change. The path must be
  // followed by a colon and a space, and the object's name must stand in single quotes.
  void expectNamesFileObjectAndField(const std::string& msg) const {
    EXPECT_NE(msg.find(scenes_.str() + "/Bad.json: "), std::string::npos) << msg;
    // An empty name marks a fault of the file as a whole, for which no object can be expected in
    // the message.
    if (*GetParam().object) {
      EXPECT_NE(msg.find(std::string("object '") + GetParam().object + "'"), std::string::npos) << msg;
    }
    EXPECT_NE(msg.find(GetParam().what), std::string::npos) << msg;
  }
  void expectGoodSceneStillRuns() {
    EXPECT_EQ(runtime().scenes().activeName(), "Good");
    SceneObject* keeper = runtime().find("Keeper");
    // Has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->get<Gauge>()->count, 3);
  }
  skytest::TempDir scenes_;
};

TEST_P(BadSceneOnDisk, LoadNowThrowsNamingFileObjectAndField) {
  try {
    // Only SceneError is caught below. An exception of another type, such as one from the JSON
    // library, escapes and fails the test.
    runtime().scenes().loadNow("Bad");
    FAIL() << "expected an error";
  } catch (const SceneError& e) {
    expectNamesFileObjectAndField(e.what());
  }
  expectGoodSceneStillRuns();
  EXPECT_EQ(runtime().objectCount(), 1u);  // nothing of the broken scene is left over
}

TEST_P(BadSceneOnDisk, LoadByNameOrIndexIsRefusedAndTheSceneStays) {
  EXPECT_FALSE(runtime().scenes().load("Bad"));
  // Exactly one line means that loading Good logged nothing and that the refusal is reported once.
  // It is an ASSERT because the next line reads the first entry.
  ASSERT_EQ(log_.lines().size(), 1u);
  expectNamesFileObjectAndField(log_.lines()[0]);
  EXPECT_FALSE(runtime().scenes().load(1));
  // A load that was accepted by mistake might switch scenes only on a later frame, so some frames
  // pass before the check.
  frames(2);
  expectGoodSceneStillRuns();
}

TEST_P(BadSceneOnDisk, AsynchronousLoadReportsFailedAndTheSceneStays) {
  auto op = runtime().scenes().loadAsync("Bad");
  // The broken file is found during the call itself: the operation is finished before any frame
  // has run, so a caller waiting on done() is not left waiting and must ask failed() as well.
  EXPECT_TRUE(op->done());
  EXPECT_TRUE(op->failed());
  // With an empty log, at() throws and fails the test instead of reading past the end.
  expectNamesFileObjectAndField(log_.lines().at(0));
  frames(2);
  expectGoodSceneStillRuns();
}

// The label becomes part of the test's name, so labels must be unique and hold only letters,
// digits or underscores. The number cases sit just past what a type holds: 1e400 exceeds a double,
// 1e39 exceeds a float (about 3.4e38) and 10000000000 exceeds a 32-bit int (2147483647). The layer
// 4294967297 is 2^32 + 1, which would wrap to the valid layer 1 if it were narrowed before the
// range check.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneOnDisk,
    ::testing::Values(
        BadFile{"UnknownComponent", R"([{"name": "Lamp", "components": [{"type": "Lantern"}]}])", "Lamp",
                "unknown component 'Lantern'"},
        BadFile{"UnknownField", R"([{"name": "Lamp", "components": [{"type": "Gauge", "brightness": 2}]}])", "Lamp",
                "Gauge: unknown field 'brightness'"},
        BadFile{"UnknownFieldInTemplateOverride",
                R"([{"name": "Box", "template": "Crate", "set": {"Gauge": {"cont": 2}}}])", "Box",
                "Gauge: unknown field 'cont'"},
        BadFile{"WrongTypeInt", R"([{"name": "Lamp", "components": [{"type": "Gauge", "count": "ten"}]}])", "Lamp",
                "Gauge.count: expected an integer"},
        BadFile{"WrongTypeFloat", R"([{"name": "Lamp", "components": [{"type": "Gauge", "level": true}]}])", "Lamp",
                "Gauge.level: expected a number"},
        BadFile{"WrongTypeInTemplate",
                R"({"templates": {"Crate": {"components": [{"type": "Gauge", "count": 1.5}]}}, "objects": []})",
                "Crate", "Gauge.count: expected an integer"},
        BadFile{"DanglingReference",
                R"([{"name": "Lamp", "components": [{"type": "Gauge", "other": {"ref": "ghost"}}]}])", "Lamp",
                "Gauge.other: no object with id 'ghost'"},
        BadFile{"UnknownTemplateReference",
                R"([{"name": "Lamp", "components": [{"type": "Gauge", "spawnMe": "Barrel"}]}])", "Lamp",
                "Gauge.spawnMe: unknown template 'Barrel'"},
        BadFile{"DuplicateId", R"([{"id": "lamp", "name": "Lamp"}, {"id": "lamp", "name": "Lamp2"}])", "lamp",
                "duplicate id 'lamp'"},
        BadFile{"DuplicateIdInChildren", R"([{"id": "rig", "children": [{"id": "eye"}, {"id": "eye"}]}])", "eye",
                "duplicate id 'eye'"},
        BadFile{"NotJson", R"({"objects": [)", "", "not valid JSON"},
        BadFile{"ShortPosition", R"([{"name": "Lamp", "position": [1, 2]}])", "Lamp", "'position' must be [x, y, z]"},
        // What a reference or handler points at is resolved at load, as the build would.
        BadFile{"HandlerTargetLacksTheHandler",
                R"([{"id": "t", "name": "Target"}, {"name": "Lamp", "components": [{"type": "Gauge",
                    "onPress": {"target": "t", "call": "Reset"}}]}])",
                "Lamp", "Gauge.onPress: object 't' has no handler Reset"},
        BadFile{"HandlerArgumentOfTheWrongType",
                R"([{"id": "t", "components": [{"type": "Gauge"}]}, {"name": "Lamp", "components": [{"type": "Gauge",
                    "onPress": {"target": "t", "call": "SetCount", "arg": "now"}}]}])",
                "Lamp", "Gauge.onPress: object 't' has no handler SetCount taking string"},
        BadFile{"ComponentReferenceToAnObjectWithoutIt",
                R"([{"id": "t"}, {"name": "Lamp", "components": [{"type": "Gauge", "peer": {"ref": "t"}}]}])", "Lamp",
                "Gauge.peer: object 't' has no Gauge"},
        BadFile{"ReferenceToAMissingChild",
                R"([{"id": "t", "children": [{"name": "Leg"}]}, {"name": "Lamp", "components": [{"type": "Gauge",
                    "other": {"ref": "t/Arm"}}]}])",
                "Lamp", "Gauge.other: object 't' has no child 'Arm'"},
        // Inside a template, only the template's own objects can be named: a spawn builds nothing else.
        BadFile{"TemplateReferenceOutsideItself",
                R"({"templates": {"Crate": {"components": [{"type": "Gauge", "other": {"ref": "keeper"}}]}},
                    "objects": [{"id": "keeper"}]})",
                "Crate", "template 'Crate': object 'Crate': Gauge.other: no object with id 'keeper'"},
        BadFile{"TemplateComponentReferenceToAPartWithoutIt",
                R"({"templates": {"Crate": {"children": [{"id": "lid"}],
                    "components": [{"type": "Gauge", "peer": {"ref": "lid"}}]}}, "objects": []})",
                "Crate", "template 'Crate': object 'Crate': Gauge.peer: object 'lid' has no Gauge"},
        BadFile{"TemplateHandlerWithoutTheOperation",
                R"({"templates": {"Crate": {"id": "box", "components": [{"type": "Gauge",
                    "onPress": {"target": "box", "call": "Open"}}]}}, "objects": []})",
                "box", "template 'Crate': object 'box': Gauge.onPress: object 'box' has no handler Open"},
        BadFile{"TemplateInstanceReachingIntoTheScene",
                R"({"templates": {"Crate": {"components": [{"type": "Gauge", "other": {"ref": "keeper"}}]}},
                    "objects": [{"id": "keeper"}, {"name": "Box", "template": "Crate"}]})",
                "Crate", "Gauge.other: no object with id 'keeper'"},
        // Values the JSON library would refuse with an exception of its own.
        BadFile{"NumberTooLargeForAnyField", "{\"objects\": [\n{\"name\": \"Lamp\", \"position\": [1e400, 0, 0]}]}", "",
                "line 2: the number 1e400 is too large for any field"},
        BadFile{"PositionBeyondAFloat", R"([{"name": "Lamp", "position": [1e39, 0, 0]}])", "Lamp",
                "'position': number out of range"},
        BadFile{"IntegerBeyondAnInt", R"([{"name": "Lamp", "components": [{"type": "Gauge", "count": 10000000000}]}])",
                "Lamp", "Gauge.count: integer out of range"},
        BadFile{"LayerBeyondAnInt", R"([{"name": "Lamp", "layer": 4294967297}])", "Lamp",
                "'layer' must be an integer 0 to 31"},
        BadFile{"IdNotAString", R"([{"id": 5}])", "", "'id' must be a string"},
        BadFile{"NameNotAString", R"([{"name": 5}])", "", "'name' must be a string"},
        BadFile{"HandlerComponentNotAString",
                R"([{"id": "t", "components": [{"type": "Gauge"}]}, {"name": "Lamp", "components": [{"type": "Gauge",
                    "onPress": {"target": "t", "call": "Reset", "component": 5}}]}])",
                "Lamp", "Gauge.onPress: 'component' must be a component type name"},
        // Limits that keep a broken file from taking the stack or the memory.
        BadFile{"ChildrenNestedTooDeep", deepChildren(20000).c_str(), "", "children nested deeper than 256 levels"},
        BadFile{"TemplatesNestedTooDeep", deepTemplates(300).c_str(), "", "children nested deeper than 256 levels"},
        BadFile{"TemplatesExpandingBeyondAMillionObjects", templateBomb().c_str(), "", "more than 1000000 objects"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.label); });

// The build list holds Good alone, so 0 is the only valid index and each other name or index has
// to be refused.
class UnknownScene : public skytest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    scenes_.write("build.json", R"({"scenes": ["Good"]})");
    scenes_.write("Good.json", R"({"objects": [{"name": "Keeper"}]})");
    startRuntime(scenes_.str());
    runtime().scenes().loadNow("Good");
  }
  skytest::TempDir scenes_;
};

// Requests for scenes that are not in the build list: refused with a message naming the scene,
// and nothing switches.
TEST_F(UnknownScene, NameOrIndexOutsideTheBuildListIsRefused) {
  // Wraps the different calls so one loop can check them all. The asynchronous ones return an
  // operation, not a bool, so their rows turn "not failed" into "accepted".
  struct Request {
    std::function<bool(Scenes&)> run;  // true when the request was accepted
    const char* named;
  };
  const Request requests[] = {
      {[](Scenes& s) { return s.load("Nowhere"); }, "'Nowhere' is not in the build list"},
      {[](Scenes& s) { return s.load(1); }, "build index 1 is not in the build list"},
      {[](Scenes& s) { return s.load(-1); }, "build index -1 is not in the build list"},
      {[](Scenes& s) { return !s.loadAsync("Nowhere")->failed(); }, "'Nowhere' is not in the build list"},
      {[](Scenes& s) { return !s.loadAsync(7)->failed(); }, "build index 7 is not in the build list"},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.named);
    // Without this, a message left by an earlier request could satisfy the check for this one.
    log_.clear();
    EXPECT_FALSE(r.run(runtime().scenes()));
    // The log may be empty when this fails, so the first line is read only if there is one.
    EXPECT_TRUE(log_.contains(r.named)) << (log_.lines().empty() ? "" : log_.lines()[0]);
    frames(2);
    EXPECT_EQ(runtime().scenes().activeName(), "Good");
    EXPECT_NE(runtime().find("Keeper"), nullptr);
  }
  // The immediate form has no return value to signal refusal and throws instead; the scene must
  // survive that too.
  EXPECT_THROW(runtime().scenes().loadNow("Nowhere"), SceneError);
  EXPECT_NE(runtime().find("Keeper"), nullptr);
}

#ifdef SKYHUNT_GAME_BINARY
using skytest::GameRun;

// Runs the game through the shell with `env` assignments in front of it.
GameRun runGame(const std::string& env, const std::string& args) { return skytest::runGameLine(env, args); }

// The command line refuses a broken start scene with a non-zero exit and the file, object and
// field in its message; the game's own components are used, as the executable holds no others.
TEST(GameCommandLine, BrokenStartSceneExitsNonZeroNamingFileObjectAndField) {
  // The runs get a data folder of their own, which also lets the last check see what they wrote
  // there.
  skytest::TempDir scenes, data;
  // Bad comes first because the first case passes no --scene and expects the game to start with
  // it. Nowhere is left out of the list on purpose, for the last case.
  scenes.write("build.json", R"({"scenes": ["Bad", "Stranger"]})");
  scenes.write("Bad.json",
               R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "volume": "loud"}]}]})");
  // A component the game's build does not hold (this test program registers it) is unknown there.
  scenes.write("Stranger.json", R"({"objects": [{"name": "Dial", "components": [{"type": "Gauge"}]}]})");
  // The single quotes keep a folder path with spaces in one piece when the shell splits the line.
  const std::string common = "--headless --frames 2 --data-dir '" + data.str() + "'";
  // The space at the end separates the assignment from the command that follows it.
  const std::string env = "SKYHUNT_SCENES_DIR='" + scenes.str() + "' ";
  // The exit code tells two failures apart: 1 when the scene is in the build list but cannot be
  // loaded, 2 when the requested name is not in the list at all.
  struct Case {
    std::string args;
    std::vector<std::string> named;
    int code;
  };
  const Case cases[] = {
      {common, {scenes.str() + "/Bad.json", "object 'Speaker'", "AudioSource.volume", "expected a number"}, 1},
      {common + " --scene Bad", {scenes.str() + "/Bad.json", "object 'Speaker'", "AudioSource.volume"}, 1},
      {common + " --scene Stranger",
       {scenes.str() + "/Stranger.json", "object 'Dial'", "unknown component 'Gauge'"},
       1},
      {common + " --scene Nowhere", {"Nowhere"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const GameRun r = runGame(env, c.args);
    // The output is attached to the failure, since the game runs as a separate process and its
    // messages would otherwise not be seen.
    EXPECT_EQ(r.code, c.code) << r.output;
    for (const std::string& part : c.named)
      EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
  }
  // All the runs shared this data folder, so one check after the loop covers them together: a
  // refused start must not leave this file behind.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "a.bin"));
}
#endif

}  // namespace
