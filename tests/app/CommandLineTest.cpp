// The game's command line, run as a player runs it: the real executable, its exit code and what
// it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "TestSupport.h"
#include "platform/store/FastStore.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::exists;
using testing::readText;
using testing::TempDir;
using testing::writeText;

using skytest::GameRun;
using skytest::runGame;

// Splits at '\n' only. A final line break adds no empty entry, so "a\nb\n" gives two lines and
// empty text gives none, but a blank line in the middle counts. A '\r' stays inside its line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST(CommandLine, BadOptionsExitWithCode2AndOneLine) {
  TempDir data, folder;
  writeText(folder.file("plain"), "not a folder");
  const std::string script = data.file("bytes.txt");
  // The explicit length 11 covers the nine characters of "0.5 dance" and the two control bytes.
  // The zero byte is added as a string of its own length, since a plain C string would end there.
  // The error line must show all three bytes written out as \x01, \x1b and \x00.
  writeText(script, std::string("0.5 dance\x01\x1b", 11) + std::string(1, '\0') + "x\n");
  struct Case {
    std::vector<std::string> args;
    std::string named;  // part of the line
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "'--bogus'"},
      {{"--hunt", "4:1:0"}, "environment must be 1 to 3"},
      {{"--hunt", "1:8:0"}, "bird must be 1 to 7"},
      {{"--hunt", "1:1:10"}, "level index must be 0 to 9"},
      {{"--hunt", "1-1-0"}, "ENV:BIRD:LEVEL"},
      {{"--hunt"}, "--hunt needs a value"},
      {{"--frames", "-1"}, "--frames"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "1.5"}, "--frames"},
      {{"--seconds", "inf"}, "--seconds"},
      {{"--seconds", "1e400"}, "--seconds"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--seconds", "-1"}, "--seconds"},
      {{"--seconds", "2e6"}, "--seconds"},
      {{"--seconds", "0x10"}, "--seconds needs a number of seconds"},  // decimal only
      {{"--seconds", "+5"}, "--seconds"},
      {{"--data-dir", folder.file("plain")}, "--data-dir " + folder.file("plain") + " is not a folder"},
      {{"--screenshot", folder.path()}, "--screenshot cannot write '" + folder.path() + "': it is a folder"},
      {{"--screenshot", folder.file("none/shot.png")}, "there is no folder " + folder.file("none")},
      {{"--size", "100x100"}, "--size"},
      {{"--size", "800"}, "--size"},
      {{"--seed", "-1"}, "--seed"},
      {{"--now", "yesterday"}, "--now needs a date and time"},
      {{"--now", "2026-02-30T08:00:00"}, "--now needs a date and time"},
      {{"--now"}, "--now needs a value"},
      {{"--scene", ""}, "--scene"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--log", ""}, "--log"},
      {{"--script", folder.path()}, folder.path() + ": is a folder"},
      {{"--script", data.file("none.txt")}, data.file("none.txt")},
      {{"--script", script}, script + ":1: unknown command 'dance\\x01\\x1b\\x00x'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--frames", "1"};
    // A case about the data folder brings its own --data-dir, so the good one is left out there
    // and the bad value is the only one given.
    if (c.args.front() != "--data-dir") args.insert(args.end(), {"--data-dir", data.path()});
    // The case's arguments go last. For an option whose value is missing, such as a bare --hunt,
    // nothing may follow that could be taken as its value.
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const GameRun r = runGame(args);
    EXPECT_EQ(r.code, 2) << r.output;
    ASSERT_EQ(lines(r.output).size(), 1u) << r.output;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(r.output.rfind("skyhunt: ", 0), 0u) << r.output;
    EXPECT_NE(r.output.find(c.named), std::string::npos) << c.named << "\n" << r.output;
  }
  // The runs that were given this folder were refused before they stored a game in it.
  EXPECT_FALSE(exists(data.file("a.bin")));
}

TEST(CommandLine, ReportsNameAnOptionTheyDoNotKnow) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // An unknown option is named without the value after it, as with "--bogus 3". The known --plot
  // at the end of the line gets a different message, about its missing value.
  const std::vector<Case> cases = {
      {{"report", "economy", "--bogus"}, "skyhunt: unknown option '--bogus' for report economy"},
      {{"report", "economy", "--bogus", "3"}, "skyhunt: unknown option '--bogus' for report economy"},
      {{"report", "economy", "--plot"}, "skyhunt: --plot needs a value"},
      {{"report", "levels", "--bogus"}, "skyhunt: unknown option '--bogus' for report levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const GameRun r = runGame(c.args);
    EXPECT_EQ(r.code, 2) << r.output;
    // Compares the whole output, so one extra line or a different wording fails.
    EXPECT_EQ(lines(r.output), std::vector<std::string>{c.says});
  }
}

// A line break inside an argument cannot become a command of the replay: the head of the
// recording is comments only, the break written out.
TEST(CommandLine, NoArgumentCanEndALineOfTheRecordingsHead) {
  TempDir data;
  // With the break left raw, the text after '\n' would read as a command of its own, "0 call
  // Nobody Quit".
  const std::string log = data.file("x\n0 call Nobody Quit\r1 end");
  const GameRun r = runGame(
      {"--headless", "--frames", "3", "--data-dir", data.path(), "--record", data.file("rec.txt"), "--log", log});
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string recording = readText(data.file("rec.txt"));
  std::vector<std::string> commands;
  for (const std::string& line : lines(recording))
    if (!line.starts_with('#')) commands.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(commands.back(), "end");
  for (const std::string& c : commands) EXPECT_EQ(c.find("call"), std::string::npos) << recording;
  // The loop above can't see a raw '\r', which does not split a line and would stay within the
  // comment. This search covers it by asking for both breaks in written-out form.
  EXPECT_NE(recording.find("x\\n0 call Nobody Quit\\r1 end"), std::string::npos) << recording;
}

// Progress that could not reach the disk is said on the run's last line, and a headless run
// fails with it (here the data folder takes no new files at all).
TEST(CommandLine, ARunWhoseLastSaveFailedSaysSoOnItsLastLineAndFails) {
  // /proc/self exists and is a folder, so it is accepted as a data folder and the run goes ahead;
  // it fails only when a.bin has to be created. Hence exit code 3, not the 2 of a bad argument.
  const GameRun r = runGame({"--headless", "--frames", "2", "--hunt", "1:1:0", "--data-dir", "/proc/self"});
  EXPECT_EQ(r.code, 3) << r.output;
  const auto l = lines(r.output);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back().rfind("skyhunt: progress could not be saved: ", 0), 0u) << r.output;
  EXPECT_NE(l.back().find("/proc/self/a.bin"), std::string::npos) << r.output;
  TempDir data;
  // The same run with a writable folder ends with 0, so the failure above comes from the folder
  // and not from the hunt.
  EXPECT_EQ(runGame({"--headless", "--frames", "2", "--hunt", "1:1:0", "--data-dir", data.path()}).code, 0);
}

TEST(CommandLine, SaveCheckOnAFileInsteadOfAFolderIsABadArgument) {
  TempDir data;
  writeText(data.file("a.bin"), "Coins : 5 : System.Int32");
  const GameRun r = runGame({"save", "check", "--data-dir", data.file("a.bin")});
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_EQ(lines(r.output).size(), 1u) << r.output;
  EXPECT_NE(r.output.find("not a folder"), std::string::npos) << r.output;
  // The same a.bin passes when its folder is named, which shows that the path was refused and not
  // the content.
  EXPECT_EQ(runGame({"save", "check", "--data-dir", data.path()}).code, 0);
}

// A run that starts in a scene other than the logo (here one whose script watches the coin video,
// which pays and saves) keeps the player's progress: the stored game is loaded first.
TEST(CommandLine, ARunStartingInAnySceneLoadsTheSaveBeforeItsFirstScene) {
  TempDir data;
  skytest::TempDir scenes;
  scenes.write("build.json", R"({"scenes": ["Coins"]})");
  scenes.write("Coins.json", R"({"objects": [{"name": "Ads", "components": [
      {"type": "AdNetworkSetup", "fillRate": 1, "loadLatency": 0.2, "seed": 1},
      {"type": "AdsService", "rewardedAdID": "coin-video"}]}]})");
  // The video is asked for at 1.0 and takes 0.2 to load, so it is ready well before it is shown at
  // 2.5, and the run still has half a second left. A fill rate of 1 keeps chance out of it.
  writeText(data.file("coins.txt"), "1.0 call Ads RequestRewardBasedVideo\n2.5 call Ads ShowRewardBasedVideo22\n");
  // The coins start 647 below the int limit, so the video's 1500 would overflow and must stop at
  // 2147483647. Had the save not been loaded first, the total would be far smaller.
  writeText(data.file("a.bin"), "Coins : 2147483000 : System.Int32 ; BirdHunted : 77 : System.Int32");
  const GameRun r = runGame({"--headless", "--seconds", "3", "--scene", "Coins", "--data-dir", data.path(), "--script",
                             data.file("coins.txt")},
                            "SKYHUNT_SCENES_DIR=" + skytest::shellQuoted(scenes.str()) + " ");
  ASSERT_EQ(r.code, 0) << r.output;
  FastStore saved(data.file("a.bin"));
  EXPECT_EQ(saved.getInt("Coins", 0), 2147483647) << r.output;  // paid, held at the int range
  // The video does not touch this value, so it shows that the rest of the stored game came through
  // the save as well.
  EXPECT_EQ(saved.getInt("BirdHunted", 0), 77);
  // Two entries went in and 262 come out: a save writes the whole game, not just the entries it
  // found.
  EXPECT_EQ(saved.size(), 262u);
}

}  // namespace
}  // namespace sky
