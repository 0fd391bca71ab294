// Scripted input: what a script file may say, the errors that name its line, and commands
// running at their times on the running game.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Registry.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Widgets.h"

namespace sky {
namespace {

// Parsing needs no runtime: parseScript takes the text and a file name and returns the commands in
// file order. The names and components in this script need not exist, since they are looked up
// only when a command runs.
TEST(ScriptParse, ReadsEveryCommandWithCommentsQuotesAndArguments) {
  const auto cmds = parseScript(
      "# a whole-line comment\n"
      "\n"
      "0.5  press PlayButton        # trailing comment\n"
      "1    axis Horizontal -0.5\n"
      "1.0  axis \"Mouse X\" 2\n"
      "1.0  hold Jump\n"
      "1.5  release Jump\n"
      "2    tap Crouch\n"
      "2    key 27\n"
      "3    look 10 -5\n"
      "4    call Hud FirePressed\n"
      "4.5  call \"Level Menu\" SetLevel 3\n"
      "4.5  call Menu SetName \"3\"\n"
      "4.5  call Menu SetName \"# not a comment\"\n"
      "5    call Menu SetOn true\n"
      "5    call Menu SetScale 0.25\r\n",
      "run.txt");
  // Sixteen lines go in and fourteen commands come out, as the whole-line comment and the blank
  // line yield none. It is an ASSERT because the lines below index up to cmds[13].
  ASSERT_EQ(cmds.size(), 14u);
  using K = ScriptCommand::Kind;
  EXPECT_EQ(cmds[0].kind, K::Press);
  EXPECT_EQ(cmds[0].name, "PlayButton");
  EXPECT_DOUBLE_EQ(cmds[0].time, 0.5);
  EXPECT_EQ(cmds[0].line, 3);
  EXPECT_EQ(cmds[1].kind, K::Axis);
  EXPECT_FLOAT_EQ(cmds[1].x, -0.5f);
  EXPECT_EQ(cmds[2].name, "Mouse X");
  // text holds the command as it was written, quotes kept and time left out. It is what the log
  // prints after "script: " when the command runs.
  EXPECT_EQ(cmds[2].text, "axis \"Mouse X\" 2");
  EXPECT_EQ(cmds[3].kind, K::Hold);
  EXPECT_EQ(cmds[4].kind, K::Release);
  EXPECT_EQ(cmds[5].kind, K::Tap);
  EXPECT_EQ(cmds[6].kind, K::Key);
  EXPECT_EQ(cmds[6].code, 27);
  EXPECT_EQ(cmds[7].kind, K::Look);
  EXPECT_FLOAT_EQ(cmds[7].y, -5.0f);
  EXPECT_EQ(cmds[8].kind, K::Call);
  EXPECT_EQ(kindOf(cmds[8].arg), ArgKind::None);
  EXPECT_EQ(cmds[9].name, "Level Menu");
  // std::get throws when the variant holds another type, so these checks pin the type picked for
  // each argument as well as its value: a bare 3 is an int, true a bool, 0.25 a float.
  EXPECT_EQ(std::get<int>(cmds[9].arg), 3);
  EXPECT_EQ(std::get<std::string>(cmds[10].arg), "3");  // quoted: stays a string
  EXPECT_EQ(std::get<std::string>(cmds[11].arg), "# not a comment");
  EXPECT_EQ(std::get<bool>(cmds[12].arg), true);
  // This line of the script ends in \r\n, so a carriage return must not become part of the last
  // argument.
  EXPECT_FLOAT_EQ(std::get<float>(cmds[13].arg), 0.25f);
}

TEST(ScriptParse, ABadLineNamesTheFileAndTheLine) {
  struct Case {
    const char* line;
    const char* says;
  };
  // Each case pairs one bad line with a part of the message it must give. Most start at time 2,
  // later than the good line put before them, so the order of times is not what gets them refused.
  const Case cases[] = {
      {"soon press Play", "'soon' is not a time in seconds"},
      {"-1 press Play", "is not a time in seconds"},
      {"nan press Play", "is not a time in seconds"},
      {"2", "a command is missing after the time"},
      {"2 jump", "unknown command 'jump'"},
      {"2 press", "'press' is written: <time> press <object>"},
      {"2 press Play Now", "'press' is written"},
      {"2 axis Sideways 1", "'Sideways' is not a control axis"},
      {"2 axis Horizontal lots", "'lots' is not a number"},
      {"2 look 1e38 0", "'1e38' is out of range"},
      {"2 axis Vertical -2000000", "'-2000000' is out of range"},
      {"2 hold Dance", "'Dance' is not a control button"},
      {"2 tap", "'tap' is written: <time> tap <button>"},
      {"2 key escape", "'escape' is not a key code"},
      {"2 key -3", "'-3' is not a key code"},
      {"2 look 1", "'look' is written: <time> look <x> <y>"},
      {"2 call Hud", "'call' is written"},
      {"2 call Hud .Fire", "'.Fire' is not written Component.operation"},
      {"2 include", "'include' is written: <time> include <file>"},
      {"2 seed", "'seed' is written: <time> seed <whole number>"},
      {"2 seed -1", "'-1' is not a seed"},
      {"2 seed 12x", "'12x' is not a seed"},
      {"2 seed 7", "'seed' is written at time 0"},  // the seed the run starts from
      {"2 press \"Play", "a quote is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad line always lands third, after a comment and a valid command, which is why every
    // message must start with "scripts/run.txt:3: ".
    const std::string text = std::string("# header\n1 press Play\n") + c.line + "\n";
    try {
      parseScript(text, "scripts/run.txt");
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the very start, so this is a "starts with" test.
      EXPECT_EQ(what.rfind("scripts/run.txt:3: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
    }
  }
  // Times must not go back.
  try {
    // Only a smaller time is refused. Equal times are fine, as with the three commands at 1 and
    // 1.0 in the first test.
    parseScript("2 press A\n1.5 press B\n", "t.txt");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), "t.txt:2: time 1.5 comes before the line above it");
  }
}

TEST(ScriptParse, AMissingFileIsNamed) {
  ScriptedInput s;
  try {
    s.load("/nonexistent/run.txt");
    ADD_FAILURE() << "accepted";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/run.txt"), std::string::npos);
  }
}

// Writes down what the script did to it.
class ScriptTarget : public Component {
 public:
  // Every handler and the key check append to this one list, so it also shows the order in which
  // things happened within a frame.
  std::vector<std::string> calls;
  void Clicked() { calls.push_back("Clicked at " + std::to_string(rt().time().realTime)); }
  void SetLevel(int n) { calls.push_back("SetLevel " + std::to_string(n)); }
  void SetName(std::string s) { calls.push_back("SetName " + s); }
  void onStep() override {
    if (rt().device().keyDown(27)) calls.push_back("back key");
  }
};
// The initialiser of this constant does the registering, so the type is known before a test runs.
// The strings given to op are the names that bindings and call commands use; a method left out
// here cannot be reached by a script.
const bool registered = registerComponent<ScriptTarget>("TestScriptTarget", [](auto& t) {
  t.op("Clicked", &ScriptTarget::Clicked).op("SetLevel", &ScriptTarget::SetLevel).op("SetName", &ScriptTarget::SetName);
});

// A second answer to SetLevel on the same object, for calls that name their component.
class SecondTarget : public Component {
 public:
  std::vector<std::string> calls;
  void SetLevel(int n) { calls.push_back("second SetLevel " + std::to_string(n)); }
};
// The operation has the same name as the one on ScriptTarget on purpose: only the component name
// in front of the dot can tell the two apart.
const bool secondRegistered =
    registerComponent<SecondTarget>("TestSecondTarget", [](auto& t) { t.op("SetLevel", &SecondTarget::SetLevel); });

class ScriptRun : public skytest::RuntimeTest {
 protected:
  // The base SetUp and startRuntime come first, since objects and systems are taken from the
  // running game. The button is wired to the target by object reference and operation name, so
  // "Clicked" must match the registered name.
  void SetUp() override {
    RuntimeTest::SetUp();
    startRuntime();
    target = runtime().create("Target")->add<ScriptTarget>();
    SceneObject* button = runtime().create("Go Button");
    ui::Button* b = button->add<ui::Button>();
    Binding click;
    click.target = target->object().ref();
    click.call = "Clicked";
    b->onClick.push_back(click);
    script = runtime().system<ScriptedInput>();
    ASSERT_NE(script, nullptr);
  }
  // Both pointers are borrowed from the runtime and filled in by SetUp; the fixture never deletes
  // them.
  ScriptTarget* target = nullptr;
  ScriptedInput* script = nullptr;
};

TEST_F(ScriptRun, CommandsRunAtTheFirstFrameThatBeginsAtOrAfterTheirTime) {
  script->loadText(
      "0.1 press \"Go Button\"\n"
      "0.5 key 27\n"
      "0.5 call Target SetLevel 4\n"
      "0.6 call Target SetName \"4\"\n"
      "0.7 press Nobody\n"
      "0.7 call Nobody Clicked\n"
      "0.7 call Target Fly\n"
      "0.8 hold Jump\n");
  // Stops between 0.7 and 0.8 s, so everything but the final hold has fallen due.
  runFor(0.75);
  ASSERT_EQ(target->calls.size(), 4u);
  // 0.1 s is reached by the frame that begins at 6/60 s.
  EXPECT_EQ(target->calls[0], "Clicked at " + std::to_string(6.0 / 60.0));
  // Commands run as the frame begins, before the per-frame steps that see the key (once: it is
  // down for one frame only).
  EXPECT_EQ(target->calls[1], "SetLevel 4");
  // SetLevel was written at the same 0.5 s as the key but is logged before it: the key command
  // only marks the key as down, and the target notices that later, in its onStep.
  EXPECT_EQ(target->calls[2], "back key");
  EXPECT_EQ(target->calls[3], "SetName 4");
  // Commands naming what is not there say so and the run goes on.
  EXPECT_TRUE(log_.contains("no active button named 'Nobody'"));
  EXPECT_TRUE(log_.contains("no active object named 'Nobody'"));
  EXPECT_TRUE(log_.contains("'Target' has no operation Fly"));
  EXPECT_EQ(log_.count("script: press \"Go Button\""), 1);
  // The command left is the hold at 0.8 s. The three failed ones at 0.7 s count as done and are
  // not tried again.
  EXPECT_EQ(script->pending(), 1u);
  EXPECT_FALSE(runtime().system<Controls>()->button("Jump"));
  runFor(0.1);
  EXPECT_TRUE(script->finished());
  // A hold has no end of its own: with no release in the script, Jump is still down after the last
  // command has run.
  EXPECT_TRUE(runtime().system<Controls>()->button("Jump"));
}

TEST_F(ScriptRun, ACallNamingItsComponentReachesThatComponentOnly) {
  auto* second = target->object().add<SecondTarget>();
  script->loadText(
      "0.1 call Target SetLevel 1\n"
      "0.1 call Target TestSecondTarget.SetLevel 2\n"
      "0.1 call Target TestScriptTarget.SetLevel 3\n"
      "0.1 call Target Nothing.SetLevel 4\n");
  runFor(0.2);
  // The call without a component name reached ScriptTarget alone, the one added first, although
  // SecondTarget has a SetLevel too. Level 4 reached neither, because no component is called
  // Nothing.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"SetLevel 1", "SetLevel 3"}));
  EXPECT_EQ(second->calls, (std::vector<std::string>{"second SetLevel 2"}));
  EXPECT_TRUE(log_.contains("script: 'Target' has no Nothing"));
}

// Scripts share their common parts: an included file's commands are timed from the include's
// time, read beside the including script, and fall due among the lines that follow it.
TEST_F(ScriptRun, AnIncludedFilePlaysFromTheIncludesTimeAmongTheLinesAfterIt) {
  skytest::TempDir dir;
  dir.write("part.txt", "0 call Target SetLevel 2\n0.5 call Target SetLevel 4\n");
  dir.write("main.txt", "0.2 call Target SetLevel 1\n0.4 include part.txt\n0.6 call Target SetLevel 3\n");
  script->load(dir.str() + "/main.txt");
  // Includes are unfolded while loading, so the count is known before a frame runs: two calls in
  // main.txt and two from part.txt. The include line itself is not a command.
  EXPECT_EQ(script->pending(), 4u);
  // By 0.85 s the calls at 0.2, 0.4 + 0 and 0.6 s have run, while the part's second call still
  // waits for 0.9 s.
  runFor(0.85);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"SetLevel 1", "SetLevel 2", "SetLevel 3"}));
  runFor(0.1);
  EXPECT_EQ(target->calls.back(), "SetLevel 4");  // due at 0.4 + 0.5 s
  // A part in a folder below the script's is read from there.
  std::filesystem::create_directory(dir.path() / "parts");
  dir.write("parts/more.txt", "0 call Target SetLevel 5\n");
  dir.write("below.txt", "0 include parts/more.txt\n");
  script->load(dir.str() + "/below.txt");
  EXPECT_EQ(script->pending(), 1u);
  // A missing part names the line that includes it; a file that includes itself is refused.
  dir.write("lost.txt", "0 call Target SetLevel 1\n1 include nowhere.txt\n");
  dir.write("loop.txt", "0 include loop.txt\n");
  // Includes that fan out: ten lines a file, seven files deep, would come to 10^7 commands.
  std::string ten;
  for (int level = 1; level <= 7; ++level) {
    std::string lines;
    for (int i = 0; i < 10; ++i)
      lines += level < 7 ? "0 include f" + std::to_string(level + 1) + ".txt\n" : "0 tap Jump\n";
    dir.write("f" + std::to_string(level) + ".txt", lines);
  }
  // Files that are not scripts: a pipe would be waited on, /dev/zero read until memory runs out,
  // a file over 64 MB is no script. Nor is anything outside the script's folder one of its parts.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.txt").c_str(), 0600), 0);
  dir.write("pipes.txt", "0 include pipe.txt\n");
  dir.write("huge.txt", "");
  // 65 * 1024 * 1024 is 68157440, the size the expected message quotes.
  std::filesystem::resize_file(dir.path() / "huge.txt", std::uintmax_t{65} * 1024 * 1024);
  skytest::TempDir outside;
  // This is no valid script line, and parse errors quote the words they refuse. Had the file been
  // read, "topsecret" would turn up in the message, which the loop below checks for.
  outside.write("secret.txt", "topsecret line\n");
  // The link's own name lies inside the folder and only its target lies outside, so looking at the
  // written path is not enough to refuse it.
  std::filesystem::create_symlink(outside.path() / "secret.txt", dir.path() / "link.txt");
  dir.write("up.txt", "0 include ../" + outside.path().filename().string() + "/secret.txt\n");
  dir.write("absolute.txt", "0 include " + outside.str() + "/secret.txt\n");
  dir.write("linked.txt", "0 include link.txt\n");
  // The path leads back into the folder of nested.txt and is refused all the same: a part cannot
  // climb above the folder it is in.
  dir.write("parts/back.txt", "0 include ../loop.txt\n");
  dir.write("nested.txt", "0 include parts/back.txt\n");
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"lost.txt", "lost.txt:2: " + dir.str() + "/nowhere.txt: cannot be read"},
      {"loop.txt", "includes nest deeper than 8"},
      {"f1.txt", "f7.txt:1: the script and its includes come to more than 1000000 commands"},
      {"pipe.txt", dir.str() + "/pipe.txt: is not a regular file"},
      {"pipes.txt", "pipes.txt:1: " + dir.str() + "/pipe.txt: is not a regular file"},
      {"huge.txt", "huge.txt: is 68157440 bytes; a script file is at most 64 MB"},
      {"up.txt", "up.txt:1: '../"},
      {"absolute.txt", "absolute.txt:1: '" + outside.str() + "/secret.txt' is not in the script's folder"},
      {"linked.txt", "linked.txt:1: 'link.txt' leads out of the script's folder"},
      {"nested.txt", "parts/back.txt:1: '../loop.txt' is not in the script's folder"}};
  for (const auto& [file, message] : bad) {
    SCOPED_TRACE(file);
    try {
      script->load(dir.str() + "/" + file);
      ADD_FAILURE() << file << " accepted";
    } catch (const ScriptError& e) {
      // The message is searched for anywhere in the text, because the full path of the temporary
      // folder may stand in front of it.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("topsecret"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(script->load("/dev/zero"), ScriptError);
}

// Fields of every kind a scene file sets, to be printed.
class PrintTarget : public Component {
 public:
  int count = 3;
  float time = 29.5f;
  // The nearest float to 0.1 is about 0.1000000015, so the expected "= 0.1" shows that the value
  // is printed in short form, without the stray digits.
  float tenth = 0.1f;
  bool on = true;
  std::string title = "Say \"hi\"";
  std::vector<int> table = {100, 120};
  Vec3 at{1, 2.5f, -3};
  ObjectRef friendly;
  Binding onGo;
};
// A script can print only the fields named here. onGo is registered as well, yet a binding has no
// printed form, which gives a different error from an unknown field.
const bool printRegistered = registerComponent<PrintTarget>("TestPrintTarget", [](auto& t) {
  t.field("count", &PrintTarget::count)
      .field("time", &PrintTarget::time)
      .field("tenth", &PrintTarget::tenth)
      .field("on", &PrintTarget::on)
      .field("title", &PrintTarget::title)
      .field("table", &PrintTarget::table)
      .field("at", &PrintTarget::at)
      .field("friendly", &PrintTarget::friendly)
      .field("onGo", &PrintTarget::onGo);
});

TEST(ScriptParse, PrintTakesAnObjectAndOptionallyComponentDotField) {
  const auto cmds = parseScript("1 print TimeLabel\n2 print \"Crow 1\" QuarryTarget.hitpoints\n");
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, ScriptCommand::Kind::Print);
  EXPECT_EQ(cmds[0].name, "TimeLabel");
  // An empty op asks for the object's label; otherwise op keeps "Component.field" in one piece.
  EXPECT_TRUE(cmds[0].op.empty());
  EXPECT_EQ(cmds[1].name, "Crow 1");
  EXPECT_EQ(cmds[1].op, "QuarryTarget.hitpoints");
  // In turn: no object, a field without a component, an empty component, an empty field, and one
  // word too many.
  for (const char* bad :
       {"1 print\n", "1 print A hitpoints\n", "1 print A .x\n", "1 print A B.\n", "1 print A B.c d\n"})
    EXPECT_THROW(parseScript(bad, "p.txt"), ScriptError) << bad;
}

TEST_F(ScriptRun, PrintLogsLabelsAndFieldsAsTheSceneFormatWritesThem) {
  SceneObject* label = runtime().create("Clock");
  label->add<ui::Text>()->text = "00:30";
  SceneObject* button = runtime().create("Next");
  // The caption is a child of Next, which has no text of its own, so printing Next has to find the
  // label below it.
  runtime().create("Caption", button)->add<ui::Text>()->text = "NEXT";
  PrintTarget* p = runtime().create("Probe")->add<PrintTarget>();
  // A reference is printed as the name of the object it points to, here "Clock".
  p->friendly = label->ref();
  script->loadText(
      "0 print Clock\n"
      "0 print Next\n"
      "0 print Probe TestPrintTarget.count\n"
      "0 print Probe TestPrintTarget.time\n"
      "0 print Probe TestPrintTarget.tenth\n"
      "0 print Probe TestPrintTarget.on\n"
      "0 print Probe TestPrintTarget.title\n"
      "0 print Probe TestPrintTarget.table\n"
      "0 print Probe TestPrintTarget.at\n"
      "0 print Probe TestPrintTarget.friendly\n"
      "0 print Ghost\n"
      "0 print Probe\n"
      "0 print Probe Nothing.count\n"
      "0 print Probe TestPrintTarget.nothing\n"
      "0 print Probe TestPrintTarget.onGo\n"
      "0 print Clock TestScriptTarget.calls\n");
  // All sixteen commands are due at time 0, so a single frame runs them all, the six that fail
  // included.
  frames(1);
  for (const char* line :
       {"print: Clock = \"00:30\"", "print: Next = \"NEXT\"", "print: Probe TestPrintTarget.count = 3",
        "print: Probe TestPrintTarget.time = 29.5", "print: Probe TestPrintTarget.tenth = 0.1",
        "print: Probe TestPrintTarget.on = true", "print: Probe TestPrintTarget.title = \"Say \\\"hi\\\"\"",
        "print: Probe TestPrintTarget.table = [100, 120]", "print: Probe TestPrintTarget.at = [1, 2.5, -3]",
        "print: Probe TestPrintTarget.friendly = \"Clock\""})
    EXPECT_EQ(log_.count(line), 1) << line;
  // What is not there is logged, and the run goes on.
  EXPECT_TRUE(log_.contains("print: Ghost: no active object named 'Ghost'"));
  EXPECT_TRUE(log_.contains("print: Probe: 'Probe' has no label"));
  EXPECT_TRUE(log_.contains("print: Probe Nothing.count: 'Probe' has no Nothing"));
  EXPECT_TRUE(log_.contains("print: Probe TestPrintTarget.nothing: TestPrintTarget has no field nothing"));
  EXPECT_TRUE(log_.contains("print: Probe TestPrintTarget.onGo: the field cannot be shown"));
  // The component is looked for on the object first, so the missing TestScriptTarget is reported
  // and not that calls was never registered as a field.
  EXPECT_TRUE(log_.contains("print: Clock TestScriptTarget.calls: 'Clock' has no TestScriptTarget"));
  EXPECT_TRUE(script->finished());
}

}  // namespace
}  // namespace sky
