// The save tool lives with the executable, so its source is compiled into this test directly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "app/SaveCommand.cpp"  // NOLINT(bugprone-suspicious-include)
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::exists;
using testing::readText;
using testing::TempDir;
using testing::writeText;

// Holds the exit code and the two streams apart. The tests expect 0 for a sound or missing save, 1
// for damage and 2 for bad arguments.
struct CommandResult {
  int code;
  std::string out, err;
};

// Calls the tool's entry point inside this process, with string streams in place of the terminal.
// DataCentre's values in memory are therefore still around during a call, and a test that wants to
// prove something came from the file must reset them first.
CommandResult run(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = runSaveCommand(args, out, err);
  return {code, out.str(), err.str()};
}

// getline drops the line ends, so "a\nb\n" gives two lines, not three, and empty text gives none.
// The tests count on this when they compare sizes.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// DataCentre, the shared FastStore and DataDir are process-wide, so they are put back around each
// test; otherwise one test's coins or folder would show up in the next. The shared EngineStore is
// not reset here: a test that uses it has to do so itself.
class SaveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setQuiet(true);
    DataCentre::ResetToDefaults();
    FastStore::resetShared();
  }
  void TearDown() override {
    FastStore::resetShared();
    DataDir::clear();
    DataCentre::ResetToDefaults();
  }
  // The file DataCentre::Save writes once DataDir points at this folder. A copy set aside has the
  // same path with ".damaged" added.
  std::string storeFile() const { return dir.file("a.bin"); }
  TempDir dir;
};

TEST_F(SaveCommandTest, ShowListsEveryEntryOfASave) {
  DataDir::set(dir.path());
  DataCentre::Coins = 777;
  // A line break cannot forge an entry line, nor an escape byte reach the terminal.
  DataCentre::LastDateAd1 = "1:2;3\nCoins\tSystem.Int32\t5\x1b[2J\\";
  DataCentre::Save();
  // With 777 gone from memory, the listing below can only have it from the file.
  DataCentre::ResetToDefaults();

  const CommandResult r = run({"show", "--data-dir", dir.path()});
  EXPECT_EQ(r.code, 0) << r.err;
  const auto l = lines(r.out);
  // One line for each entry. An unescaped line break in LastDateAd1 would make this 263.
  ASSERT_EQ(l.size(), 262u);
  EXPECT_EQ(l[0], "Coins\tSystem.Int32\t777");
  EXPECT_EQ(l[11], "LastDateAd1\tSystem.String\t1:2;3\\nCoins\\tSystem.Int32\\t5\\x1b[2J\\\\");
  EXPECT_EQ(l[261], "AdsIncrement50000\tSystem.Int32\t0");
  EXPECT_TRUE(r.err.empty());
  // The folder may follow the option as its own argument or after an equals sign, with the same
  // result.
  EXPECT_EQ(run({"show", "--data-dir=" + dir.path()}).out, r.out);
}

TEST_F(SaveCommandTest, ShowWithoutASaveListsTheDefaultsAndWritesNothing) {
  const CommandResult r = run({"show", "--data-dir", dir.path()});
  EXPECT_EQ(r.code, 0);
  const auto l = lines(r.out);
  ASSERT_EQ(l.size(), 263u);
  EXPECT_NE(l[0].find("No save yet"), std::string::npos);
  EXPECT_EQ(l[1], "Coins\tSystem.Int32\t1000");
  EXPECT_FALSE(exists(storeFile()));
}

TEST_F(SaveCommandTest, CheckSaysSoundMissingOrDamaged) {
  EXPECT_EQ(run({"check", "--data-dir", dir.path()}).code, 0);  // no save yet

  DataDir::set(dir.path());
  DataCentre::Save();
  const CommandResult sound = run({"check", "--data-dir", dir.path()});
  EXPECT_EQ(sound.code, 0);
  EXPECT_NE(sound.out.find("sound, 262 entries"), std::string::npos) << sound.out;

  // Entries are counted from 1 in the report: Coins is entry 1, the intact BirdHunted entry 2 and
  // MUSIC entry 3. One bad entry does not end the check, as both 1 and 3 must be named.
  writeText(storeFile(), "Coins : lots : System.Int32 ; BirdHunted : 3 : System.Int32 ; MUSIC : x : System.String");
  const CommandResult bad = run({"check", "--data-dir", dir.path()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.out.find("damaged"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("entry 1: bad number \"lots\""), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("entry 3: \"MUSIC\" is stored as System.String"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("missing"), std::string::npos) << bad.out;
  EXPECT_EQ(run({"show", "--data-dir", dir.path()}).code, 1);

  // The settings beside the save are checked too: a key stored twice is damage there as well.
  DataCentre::Save();
  // The save just above has replaced the damaged a.bin, so from here on the exit code depends on
  // prefs.json alone.
  writeText(dir.file("prefs.json"), R"({"LevelD": 3, "Music": 1})");
  const CommandResult both = run({"check", "--data-dir", dir.path()});
  EXPECT_EQ(both.code, 0) << both.out;
  EXPECT_NE(both.out.find(dir.file("prefs.json") + ": sound, 2 keys"), std::string::npos) << both.out;
  writeText(dir.file("prefs.json"), R"({"LevelD": 3, "LevelD": 9})");
  const CommandResult twice = run({"check", "--data-dir", dir.path()});
  EXPECT_EQ(twice.code, 1) << twice.out;
  EXPECT_NE(
      twice.out.find(dir.file("prefs.json") +
                     ": damaged: a key is stored more than once (first: key \"LevelD\"); the later value was kept"),
      std::string::npos)
      << twice.out;
}

// Files a player or an editor may leave: the game's reading and `save check` agree on each.
struct FileCase {
  // Also compared in the loop below, to pick the one case whose log message is checked. Renaming
  // "truncated type name" here alone would silently skip that check.
  const char* name;
  std::string text;
  int checkCode;          // 0 sound, 1 damaged
  const char* checkSays;  // part of the check's report
  bool copiedAside;       // the game keeps a copy before its next save
  // 1000 is the default, expected wherever the file has no Coins entry or one that is refused.
  std::int32_t coins;     // what the game reads
  // The value after clamping: 5 becomes 1 and -0.5 becomes 0. A file without MUSIC gives the
  // default, 1.
  float music;
};

TEST_F(SaveCommandTest, GameAndCheckAgreeOnNoiseAndDamage) {
  // Ends every case, so reading 77 back proves that the odd or damaged entry before it did not
  // stop the reading.
  const std::string rest = "BirdHunted : 77 : System.Int32";
  // The byte-order mark needs a string literal of its own: a hex escape takes in every hex digit
  // that follows, so \xBF would swallow the C of Coins.
  const FileCase cases[] = {
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "Coins : 4321 : System.Int32 ; " +
           rest,
       0, "sound", false, 4321, 1.0f},
      {"line breaks first", "\r\n\nCoins : 4321 : System.Int32 ; " + rest, 0, "sound", false, 4321, 1.0f},
      {"CRLF between entries", "Coins : 4321 : System.Int32 ;\r\n" + rest + "\r\n", 0, "sound", false, 4321, 1.0f},
      {"one entry a line", "Coins : 4321 : System.Int32\r\n ; " + rest, 0, "sound", false, 4321, 1.0f},
      {"wrong type name", "Coins : 4321 : System.String ; " + rest, 1, "\"Coins\" is stored as System.String", true,
       1000, 1.0f},
      {"truncated type name", "Coins : 4321 : System.In ; " + rest, 1, "\"Coins\" is stored as System.In", true, 1000,
       1.0f},
      {"unknown type under another key", "Other : 5 : System.Int64 ; Coins : 4321 : System.Int32 ; " + rest, 0, "sound",
       false, 4321, 1.0f},
      // A volume out of its range is no damage: the game holds it to 0..1, as the check says.
      {"volume nan", "MUSIC : nan : System.Single ; " + rest, 0,
       "volume \"MUSIC\" is nan: out of range, will be clamped", false, 1000, 1.0f},
      {"volume inf", "MUSIC : inf : System.Single ; " + rest, 0,
       "volume \"MUSIC\" is inf: out of range, will be clamped (the game reads 1)", false, 1000, 1.0f},
      {"volume -inf", "MUSIC : -inf : System.Single ; " + rest, 0,
       "volume \"MUSIC\" is -inf: out of range, will be clamped (the game reads 0)", false, 1000, 0.0f},
      {"volume too loud", "MUSIC : 5 : System.Single ; " + rest, 0,
       "volume \"MUSIC\" is 5: out of range, will be clamped (the game reads 1)", false, 1000, 1.0f},
      {"volume below 0", "MUSIC : -0.5 : System.Single ; " + rest, 0,
       "volume \"MUSIC\" is -0.5: out of range, will be clamped (the game reads 0)", false, 1000, 0.0f},
      // A key stored twice: the game reads the later value and keeps the file with the other.
      {"key stored twice", "Coins : 999999 : System.Int32 ; Coins : 5 : System.Int32 ; " + rest, 1,
       "entry 2: \"Coins\" is stored again (first in entry 1)", true, 5, 1.0f},
      {"volume fine", "MUSIC : 0.25 : System.Single ; " + rest, 0, "sound", false, 1000, 0.25f},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Also removes the last case's ".damaged" copy, which would otherwise be found in a case that
    // expects none.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    writeText(storeFile(), c.text);
    // The check has to run before the game does, because the Save further down rewrites the file.
    const CommandResult check = run({"check", "--data-dir", dir.path()});
    EXPECT_EQ(check.code, c.checkCode) << check.out;
    EXPECT_NE(check.out.find(c.checkSays), std::string::npos) << check.out;

    LogCapture log;
    DataCentre::ResetToDefaults();
    FastStore::resetShared();
    DataDir::set(dir.path());
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, c.coins);
    EXPECT_EQ(DataCentre::BirdHunted, 77);
    // Exact comparison works because 0, 0.25 and 1 have exact float values. A NaN that slipped
    // through would fail, since it equals nothing.
    EXPECT_EQ(DataCentre::MUSIC, c.music);
    if (std::string(c.name) == "truncated type name") {
      EXPECT_EQ(log.count("Unsupported type: System.In"), 1);
    }
    DataCentre::Save();
    EXPECT_EQ(exists(storeFile() + ".damaged"), c.copiedAside);
    if (c.copiedAside) {
      // The copy must hold the whole original text, including the entries the game could not use.
      EXPECT_EQ(testing::readText(storeFile() + ".damaged"), c.text);
    }
    EXPECT_EQ(run({"check", "--data-dir", dir.path()}).code, 0);  // what the game saved is sound
  }
}

// A pipe (or a folder) under the name of a stored file would be waited on forever: `save check`
// names it at once, and the game moves it aside as it does an unreadable file and saves anew.
TEST_F(SaveCommandTest, APipeOrAFolderInPlaceOfAStoredFileIsDamagedAndNeverWaitedOn) {
  for (const std::string name : {"a.bin", "prefs.json"}) {
    for (const bool pipe : {true, false}) {
      SCOPED_TRACE(name + (pipe ? " pipe" : " folder"));
      std::filesystem::remove_all(dir.path());
      std::filesystem::create_directories(dir.path());
      const std::string path = dir.file(name);
      if (pipe) {
        // Opening a pipe that has no writer blocks, so a reader that fails to look at the file
        // type first would hang this test instead of failing it.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        std::filesystem::create_directory(path);
      }
      const CommandResult check = run({"check", "--data-dir", dir.path()});
      EXPECT_EQ(check.code, 1) << check.out;
      EXPECT_NE(check.out.find(path + ": damaged: cannot read: not a regular file"), std::string::npos) << check.out;

      DataCentre::ResetToDefaults();
      FastStore::resetShared();
      EngineStore::resetShared();
      DataDir::set(dir.path());
      DataCentre::Load();
      // Gives the settings something to store, so that a regular prefs.json is expected
      // afterwards, just as Save gives a.bin its content.
      EngineStore::shared().setInt("LevelD", 2);
      DataCentre::Save();
      EXPECT_TRUE(std::filesystem::is_regular_file(path));
      // symlink_status looks at the entry without opening it. The type must still be pipe or
      // folder, which shows the original itself was moved and not replaced by a file with its
      // content.
      const auto aside = std::filesystem::symlink_status(path + ".damaged").type();
      EXPECT_EQ(aside, pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
      EXPECT_EQ(run({"check", "--data-dir", dir.path()}).code, 0);
      // Keeps LevelD 2 from staying in the shared store for later rounds and tests, as TearDown
      // does not clear it.
      EngineStore::resetShared();
    }
  }
}

TEST_F(SaveCommandTest, AFileForTheDataFolderIsABadArgument) {
  writeText(dir.file("plain"), "x");
  for (const char* action : {"show", "check"}) {
    const CommandResult r = run({action, "--data-dir", dir.file("plain")});
    // A path that cannot be a data folder counts as a wrong argument, 2, and not as a damaged
    // save, 1.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(dir.file("plain")), std::string::npos) << r.err;
  }
}

TEST_F(SaveCommandTest, BadArgumentsGiveOneLineAndCode2) {
  // In order: no action, an unknown action, an option without its value, an unknown option and a
  // stray word.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"wipe"}, {"show", "--data-dir"}, {"check", "--verbose"}, {"show", "extra"}}) {
    const CommandResult r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
}  // namespace sky
