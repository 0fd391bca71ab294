/*
 * Checks a key-value store that keeps whole numbers and strings in a JSON file, mostly by writing
 * through one store object and reading back through a second one opened on the same path. Values
 * seen by the second object can only have come from disk. The damage tests write a broken file
 * first, then follow the order of events: a log line, the default returned for what does not read,
 * and a copy beside the file before the first replacing write. Temporary folders keep the tests
 * apart, and only the shared store depends on the global data folder.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/EngineStore.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::exists;
using testing::readText;
using testing::TempDir;
using testing::writeText;

class EngineStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::setQuiet(true); }
  // Dropping the shared store makes the next test that asks for it open its own file. The
  // temporary folder still exists here, since gtest destroys the fixture after TearDown.
  void TearDown() override {
    EngineStore::resetShared();
    DataDir::clear();
  }
  std::string prefsFile() const { return dir.file("prefs.json"); }

  TempDir dir;
};

TEST_F(EngineStoreTest, EveryChangeIsOnDiskAndSurvivesARestart) {
  {
    EngineStore store(prefsFile());
    EXPECT_FALSE(store.hasKey("gun2"));
    EXPECT_EQ(store.getInt("gun2", 3), 3);
    store.setInt("gun2", 1);
    EXPECT_TRUE(exists(prefsFile()));  // no flush call needed
    // The two ends of the int range must come back exactly, so number text may not lose digits or
    // the sign.
    store.setInt("Coins", INT_MIN);
    store.setInt("Max", INT_MAX);
    store.setString("name", "a \"quoted\" : ; value\n");
    store.setInt("gone", 5);
    store.deleteKey("gone");
    EXPECT_EQ(store.getInt("gun2", 0), 1);  // visible at once
  }
  EngineStore again(prefsFile());
  EXPECT_EQ(again.getInt("gun2", 0), 1);
  EXPECT_EQ(again.getInt("Coins", 0), INT_MIN);
  EXPECT_EQ(again.getInt("Max", 0), INT_MAX);
  EXPECT_EQ(again.getString("name"), "a \"quoted\" : ; value\n");
  EXPECT_FALSE(again.hasKey("gone"));
}

TEST_F(EngineStoreTest, AKeyHoldsOneKindAtATime) {
  EngineStore store(prefsFile());
  store.setInt("k", 4);
  // Reading with the wrong getter gives the caller's default, not the number 4 turned into text.
  EXPECT_EQ(store.getString("k", "def"), "def");
  store.setString("k", "four");
  EXPECT_EQ(store.getInt("k", -1), -1);
  EXPECT_EQ(store.getString("k"), "four");
  EXPECT_TRUE(store.hasKey("k"));
}

TEST_F(EngineStoreTest, SharedStoreRestartsFromItsFile) {
  // The shared store takes its path from the data folder, so the folder is set before the first
  // use.
  DataDir::set(dir.path());
  EngineStore::shared().setInt("level", 7);
  EXPECT_EQ(EngineStore::shared().path(), prefsFile());
  EngineStore::resetShared();
  EXPECT_EQ(EngineStore::shared().getInt("level", 0), 7);
}

struct DamagedCase {
  const char* text;
  std::vector<std::string> kept;
  std::int32_t a = 0;  // what "a" reads when kept
};

TEST_F(EngineStoreTest, DamagedFileWarnsKeepsWhatReadsAndACopy) {
  // In the fourth text only "a" and "c" read: 1.5 is a fraction, [1] an array, true a boolean, and
  // 99999999999 is above the 32-bit maximum of 2147483647.
  const std::vector<DamagedCase> cases = {
      {"{\"a\": 1, \"b\":", {}},
      {"", {}},
      {"[1, 2]", {}},
      {"{\"a\": 1, \"b\": 1.5, \"c\": \"x\", \"d\": [1], \"e\": 99999999999, \"f\": true}", {"a", "c"}, 1},
      // A key stored twice: the later value is read, the file with the other one is kept.
      {"{\"a\": 3, \"c\": \"x\", \"a\": 9}", {"a", "c"}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir here;
    const std::string path = here.file("prefs.json");
    writeText(path, c.text);
    // Capturing starts before the store is built because loading happens in the constructor;
    // several bad values still give one line.
    LogCapture log;
    EngineStore store(path);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(path));
    for (const char* k : {"a", "b", "c", "d", "e", "f"}) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), k) != c.kept.end();
      EXPECT_EQ(store.hasKey(k), kept) << k;
    }
    if (store.hasKey("a")) {
      EXPECT_EQ(store.getInt("a", 0), c.a);
    }
    // Opening alone makes no copy; the first write does.
    EXPECT_FALSE(exists(path + ".damaged"));
    store.setInt("new", 1);
    EXPECT_EQ(readText(path + ".damaged"), c.text);
    EngineStore again(path);
    EXPECT_EQ(again.getInt("new", 0), 1);
  }
}

// A value of the other kind than the game reads ("7" where a number is read) is damage, as in
// the save: one line, and a copy of the file before the game's own value replaces it, whether
// it is found before the first write or after one.
TEST_F(EngineStoreTest, AValueOfTheWrongKindIsLoggedAndCopiedBeforeItIsReplaced) {
  const std::string text = R"({"LevelN": "7", "Restart": 4, "Music": 1})";
  for (const bool writtenFirst : {false, true}) {
    SCOPED_TRACE(writtenFirst ? "after a write" : "before any write");
    TempDir here;
    const std::string path = here.file("prefs.json");
    writeText(path, text);
    EngineStore store(path);
    if (writtenFirst) store.setInt("Music", 0);
    // Read after the optional write: in the second pass the copy must match the file as the store
    // rewrote it, not the starting text.
    const std::string before = readText(path);
    LogCapture log;
    EXPECT_EQ(store.getInt("LevelN", 1), 1);
    EXPECT_EQ(store.getString("Restart", "none"), "none");
    EXPECT_EQ(store.getInt("LevelN", 1), 1);  // told once per key
    // Three reads give two lines, one for "LevelN" and one for "Restart".
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("\"LevelN\" holds a string, the game reads a number"));
    EXPECT_TRUE(log.contains(path + ".damaged"));
    store.setInt("LevelN", 2);
    EXPECT_EQ(readText(path + ".damaged"), before);
    EXPECT_NE(readText(path + ".damaged").find("\"7\""), std::string::npos);
    EXPECT_EQ(EngineStore(path).getInt("LevelN", 0), 2);
  }
}

TEST_F(EngineStoreTest, UnwritableFolderWarnsWithPathKeepsValuesAndRetries) {
  const std::string blocker = dir.file("blocker");
  writeText(blocker, "x");
  // The parent of this path is a regular file, so no file can be created under it.
  const std::string path = blocker + "/prefs.json";
  EngineStore store(path);
  LogCapture log;
  store.setInt("gun1", 1);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(path));
  EXPECT_EQ(store.getInt("gun1", 0), 1);
  std::filesystem::remove(blocker);
  std::filesystem::create_directory(blocker);
  // Nothing is set again: flush writes the value still held in memory from the failed save.
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(EngineStore(path).getInt("gun1", 0), 1);
}

}  // namespace
}  // namespace sky
