// Broken scene files met through the real loader (files on disk, by name and by build index) and
// through the game's command line: every error names the file, the object and the field, and a
// request that fails leaves the running scene as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"

using namespace sky;

namespace {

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

struct BadFile {
  const char* label;
  const char* objects;  // the "objects" list, or a whole file when it does not start with '['
  const char* object;   // the object the message must name ("" for file-level faults)
  const char* what;     // the field and fault the message must name
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.label; }

std::string fileText(const BadFile& c) {
  const std::string body = c.objects;
  if (body.empty() || body[0] != '[') return body;
  return R"({"templates": {"Crate": {"components": [{"type": "Gauge", "count": 1}]}}, "objects": )" + body + "}";
}

class BadSceneOnDisk : public skytest::RuntimeTest, public ::testing::WithParamInterface<BadFile> {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    scenes_.write("build.json", R"({"scenes": ["Good", "Bad"]})");
    scenes_.write("Good.json", R"({"objects": [{"name": "Keeper", "components": [{"type": "Gauge", "count": 3}]}]})");
    scenes_.write("Bad.json", fileText(GetParam()));
    startRuntime(scenes_.str());
    runtime().scenes().loadNow("Good");
    frames(1);
  }
  void expectNamesFileObjectAndField(const std::string& msg) const {
    EXPECT_NE(msg.find(scenes_.str() + "/Bad.json: "), std::string::npos) << msg;
    if (*GetParam().object) {
      EXPECT_NE(msg.find(std::string("object '") + GetParam().object + "'"), std::string::npos) << msg;
    }
    EXPECT_NE(msg.find(GetParam().what), std::string::npos) << msg;
  }
  void expectGoodSceneStillRuns() {
    EXPECT_EQ(runtime().scenes().activeName(), "Good");
    SceneObject* keeper = runtime().find("Keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->get<Gauge>()->count, 3);
  }
  skytest::TempDir scenes_;
};

TEST_P(BadSceneOnDisk, LoadNowThrowsNamingFileObjectAndField) {
  try {
    runtime().scenes().loadNow("Bad");
    FAIL() << "expected an error";
  } catch (const SceneError& e) {
    expectNamesFileObjectAndField(e.what());
  }
  expectGoodSceneStillRuns();
}

TEST_P(BadSceneOnDisk, LoadByNameOrIndexIsRefusedAndTheSceneStays) {
  EXPECT_FALSE(runtime().scenes().load("Bad"));
  ASSERT_EQ(log_.lines().size(), 1u);
  expectNamesFileObjectAndField(log_.lines()[0]);
  EXPECT_FALSE(runtime().scenes().load(1));
  frames(2);
  expectGoodSceneStillRuns();
}

TEST_P(BadSceneOnDisk, AsynchronousLoadReportsFailedAndTheSceneStays) {
  auto op = runtime().scenes().loadAsync("Bad");
  EXPECT_TRUE(op->done());
  EXPECT_TRUE(op->failed());
  expectNamesFileObjectAndField(log_.lines().at(0));
  frames(2);
  expectGoodSceneStillRuns();
}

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
        BadFile{"NotJson", R"({"objects": [)", "", "not valid JSON"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.label); });

// Faults that show only while the objects are built (what a reference or handler points at):
// a load by name is accepted, fails when it would take effect, and the running scene stays.
class BrokenWhileBuilding : public BadSceneOnDisk {};

TEST_P(BrokenWhileBuilding, LoadNowThrowsAndTheSceneStays) {
  try {
    runtime().scenes().loadNow("Bad");
    FAIL() << "expected an error";
  } catch (const SceneError& e) {
    expectNamesFileObjectAndField(e.what());
  }
  expectGoodSceneStillRuns();
  EXPECT_EQ(runtime().objectCount(), 1u);  // nothing of the broken scene is left over
}

TEST_P(BrokenWhileBuilding, LoadByNameFailsAtTheSwitchAndTheSceneStays) {
  EXPECT_TRUE(runtime().scenes().load("Bad"));
  frames(1);
  ASSERT_EQ(log_.lines().size(), 1u);
  expectNamesFileObjectAndField(log_.lines()[0]);
  expectGoodSceneStillRuns();
  EXPECT_EQ(runtime().objectCount(), 1u);

  log_.clear();
  auto op = runtime().scenes().loadAsync(1);
  frames(2);
  EXPECT_TRUE(op->done());
  EXPECT_TRUE(op->failed());
  ASSERT_EQ(log_.lines().size(), 1u);
  expectNamesFileObjectAndField(log_.lines()[0]);
  expectGoodSceneStillRuns();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenWhileBuilding,
    ::testing::Values(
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
                "Lamp", "Gauge.other: object 't' has no child 'Arm'"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.label); });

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
    log_.clear();
    EXPECT_FALSE(r.run(runtime().scenes()));
    EXPECT_TRUE(log_.contains(r.named)) << (log_.lines().empty() ? "" : log_.lines()[0]);
    frames(2);
    EXPECT_EQ(runtime().scenes().activeName(), "Good");
    EXPECT_NE(runtime().find("Keeper"), nullptr);
  }
  EXPECT_THROW(runtime().scenes().loadNow("Nowhere"), SceneError);
  EXPECT_NE(runtime().find("Keeper"), nullptr);
}

#ifdef SKYHUNT_GAME_BINARY
struct GameRun {
  int code;
  std::string output;
};

// Runs the game through the shell with `env` assignments in front of it.
GameRun runGame(const std::string& env, const std::string& args) {
  const std::string cmd = env + "'" + SKYHUNT_GAME_BINARY + "' " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot start " + cmd};
  std::string out;
  std::array<char, 4096> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  const int status = ::pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The command line refuses a broken start scene with exit code 1 and the file, object and
// field in its message; the game's own components are used, as the executable holds no others.
TEST(GameCommandLine, BrokenStartSceneExitsWithItsCodeNamingFileObjectAndField) {
  skytest::TempDir scenes, data;
  scenes.write("build.json", R"({"scenes": ["Bad"]})");
  scenes.write("Bad.json",
               R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "volume": "loud"}]}]})");
  const std::string common = "--headless --frames 2 --data-dir '" + data.str() + "'";
  const std::string env = "SKYHUNT_SCENES_DIR='" + scenes.str() + "' ";
  struct Case {
    std::string args;
    int code;  // as the README gives them: 1 for a broken scene file, 2 for an unknown scene name
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {common, 1, {scenes.str() + "/Bad.json", "object 'Speaker'", "AudioSource.volume", "expected a number"}},
      {common + " --scene Bad", 1, {scenes.str() + "/Bad.json", "object 'Speaker'", "AudioSource.volume"}},
      {common + " --scene Nowhere", 2, {"Nowhere"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const GameRun r = runGame(env, c.args);
    EXPECT_EQ(r.code, c.code) << r.output;
    for (const std::string& part : c.named)
      EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(data.path() / "a.bin"));
}
#endif

}  // namespace
