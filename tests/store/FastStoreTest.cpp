/*
 * Pins down the text format of a typed key-value store and how it behaves when files are missing,
 * damaged or unwritable. Sets change memory and mark the store as changed; flush then puts the
 * whole text on disk, so most tests set, flush, and read the file or open a second store on it.
 * Damaged input is read as far as possible, and the original is copied aside only when a save is
 * about to replace it. The last tests parse text directly, without the fixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/FastStore.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::exists;
using testing::readText;
using testing::TempDir;
using testing::writeText;

// tag + i (built in place: GCC 12 warns falsely about "x" + std::to_string(i)).
std::string numbered(const char* tag, std::size_t i) {
  std::string key(tag);
  key += std::to_string(i);
  return key;
}

class FastStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::setQuiet(true); }
  void TearDown() override {
    // The shared store and the data folder outlive a single test, so both are reset here;
    // otherwise the next test could be served values loaded from this test's folder.
    FastStore::resetShared();
    DataDir::clear();
  }
  std::string storeFile() const { return dir.file("a.bin"); }

  TempDir dir;
};

TEST_F(FastStoreTest, WritesTheFileLayoutExactly) {
  FastStore store(storeFile());
  store.setString("Date:Key", "a:b;c");
  store.setInt("Coins", -5);
  store.setBool("Owned", true);
  store.setBool("Shown", false);
  store.setFloat("MUSIC", 0.1f);
  ASSERT_TRUE(store.flush());
  // Fields are joined by " : " and entries by " ; ", so a colon or semicolon inside a key or value
  // gets a backslash in front: Date:Key is written as Date\:Key. Entries appear in the order they
  // were first set.
  EXPECT_EQ(readText(storeFile()),
            "Date\\:Key : a\\:b\\;c : System.String ; Coins : -5 : System.Int32 ; "
            "Owned : True : System.Boolean ; Shown : False : System.Boolean ; "
            "MUSIC : 0.1 : System.Single");
}

TEST_F(FastStoreTest, ValuesSurviveARestartExactly) {
  // These texts are the ones a careless split, trim or unescape would spoil: blanks at the ends,
  // separators with and without blanks, and backslashes before a separator or at the very end.
  const std::vector<std::string> texts = {
      "",   " lead", "trail ", "a : b", "x;y",         " ; ",         "::;;",
      "\\", "a\\:b", "\\;",    "end\\", "line\nbreak", "caf\xc3\xa9", "638412345678901234"};
  // 1/3 needs enough digits to read back to the same float, 1e-45f rounds to the smallest
  // subnormal, and infinity has no ordinary decimal form.
  const std::vector<float> floats = {0.0f,    -0.0f,   0.1f,     1.0f / 3.0f, 1e-45f,
                                     FLT_MIN, FLT_MAX, -FLT_MAX, INFINITY,    0.7f};
  const std::vector<std::int32_t> ints = {0, 1, -1, INT32_MAX, INT32_MIN, 1000};
  {
    FastStore store(storeFile());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      store.setString(numbered("S", i), texts[i]);
      // The same texts also serve as the tail of a key, since keys go through the same separators
      // as values.
      store.setString("key:with;" + texts[i], "v");
    }
    for (std::size_t i = 0; i < floats.size(); ++i) store.setFloat(numbered("F", i), floats[i]);
    for (std::size_t i = 0; i < ints.size(); ++i) store.setInt(numbered("I", i), ints[i]);
    store.setBool("T", true);
    store.setBool("N", false);
    ASSERT_TRUE(store.flush());
  }
  FastStore again(storeFile());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // "?" is not among the texts, so a lost entry cannot pass for the stored empty string.
    EXPECT_EQ(again.getString(numbered("S", i), "?"), texts[i]) << i;
    EXPECT_EQ(again.getString("key:with;" + texts[i], "?"), "v") << i;
  }
  for (std::size_t i = 0; i < floats.size(); ++i) {
    const float got = again.getFloat(numbered("F", i), 42.0f);
    EXPECT_EQ(got, floats[i]) << i;
    // -0.0f == 0.0f is true, so the comparison above would miss a lost minus sign.
    EXPECT_EQ(std::signbit(got), std::signbit(floats[i])) << i;
  }
  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(again.getInt(numbered("I", i), 42), ints[i]) << i;
  EXPECT_TRUE(again.getBool("T", false));
  EXPECT_FALSE(again.getBool("N", true));
  // Each text made two entries, one as value and one within a key: 2 * 14 + 10 + 6 + 2 = 46. A
  // smaller size would mean that keys had merged or entries were dropped.
  EXPECT_EQ(again.size(), 2 * texts.size() + floats.size() + ints.size() + 2);
}

TEST_F(FastStoreTest, AbsentKeyOrOtherTypeReadsTheDefault) {
  FastStore store(storeFile());
  store.setInt("Coins", 7);
  EXPECT_EQ(store.getInt("Nope", 11), 11);
  EXPECT_EQ(store.getString("Coins", "def"), "def");
  EXPECT_EQ(store.getFloat("Coins", 0.5f), 0.5f);
  EXPECT_TRUE(store.getBool("Coins", true));
  store.setString("Coins", "seven");  // a set replaces the type too
  EXPECT_EQ(store.getInt("Coins", -1), -1);
  EXPECT_EQ(store.getString("Coins", ""), "seven");
}

TEST_F(FastStoreTest, MissingFileIsAnEmptyStoreAndNothingIsWrittenUntilASet) {
  LogCapture log;
  FastStore store(storeFile());
  EXPECT_EQ(store.size(), 0u);
  EXPECT_EQ(store.getInt("Coins", 1000), 1000);
  // With no set pending, flush succeeds without creating a file.
  EXPECT_TRUE(store.flush());
  EXPECT_FALSE(exists(storeFile()));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FastStoreTest, EverySetRewritesTheFileEvenWithTheSameValue) {
  FastStore store(storeFile());
  store.setInt("Coins", 5);
  ASSERT_TRUE(store.flush());
  const std::string first = readText(storeFile());
  // Removing the file makes the second save visible: if setting 5 over 5 counted as no change,
  // flush would write nothing and the file would stay absent.
  std::filesystem::remove(storeFile());
  store.setInt("Coins", 5);
  EXPECT_TRUE(store.changed());
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(readText(storeFile()), first);
  EXPECT_FALSE(store.changed());
}

TEST_F(FastStoreTest, KeepsFileOrderThenInsertionOrder) {
  writeText(storeFile(), "B : 2 : System.Int32 ; A : 1 : System.Int32");
  FastStore store(storeFile());
  store.setInt("C", 3);
  store.setInt("A", 10);
  // A is set last but keeps its second place from the file; only the new key C goes to the end.
  EXPECT_EQ(store.serialize(), "B : 2 : System.Int32 ; A : 10 : System.Int32 ; C : 3 : System.Int32");
}

TEST_F(FastStoreTest, UnsupportedTypeGetsNoValueLogsAndIsWrittenBackUnchanged) {
  writeText(storeFile(), "Big : 12345678901 : System.Int64 ; Coins : 2 : System.Int32");
  LogCapture log;
  FastStore store(storeFile());
  EXPECT_EQ(log.count("Unsupported type: System.Int64"), 1);
  EXPECT_EQ(log.lines().size(), 1u);  // an entry nobody reads is no damage
  EXPECT_EQ(store.getInt("Coins", 0), 2);
  store.setInt("Coins", 3);
  ASSERT_TRUE(store.flush());
  // Big keeps its text, type name and position although the store cannot read it, so saving Coins
  // does not lose data of a type it does not support.
  EXPECT_EQ(readText(storeFile()), "Big : 12345678901 : System.Int64 ; Coins : 3 : System.Int32");
  EXPECT_FALSE(exists(storeFile() + ".damaged"));
  // Read as a type it does not hold, it gets no value.
  FastStore again(storeFile());
  EXPECT_EQ(again.getInt("Big", 7), 7);
  EXPECT_EQ(again.getString("Big", "none"), "none");
}

TEST_F(FastStoreTest, DamagedFileKeepsReadableEntriesWarnsOnceAndKeepsACopy) {
  const std::string damaged =
      "A : 1 : System.Int32 ; B : x12 : System.Int32 ; C : True : System.Boolean ; "
      "D : maybe : System.Boolean ; E : 2 ; F : 1.5 : System.Single ; G : 1e99 : System.Single ; "
      "H : 99999999999 : System.Int32 ; : 3 : System.Int32 ; I : 4 : System.Int32\n";
  writeText(storeFile(), damaged);
  LogCapture log;
  FastStore store(storeFile());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(storeFile()));
  EXPECT_TRUE(log.contains("damaged"));
  EXPECT_EQ(store.getInt("A", 0), 1);
  EXPECT_TRUE(store.getBool("C", false));
  EXPECT_EQ(store.getFloat("F", 0.0f), 1.5f);
  EXPECT_EQ(store.getInt("I", 0), 4);
  for (const char* gone : {"B", "D", "E", "G", "H", ""}) EXPECT_FALSE(store.hasKey(gone)) << gone;
  EXPECT_EQ(store.size(), 4u);
  // Reading leaves the file alone; the copy is made only when a save replaces it.
  EXPECT_EQ(readText(storeFile()), damaged);
  EXPECT_FALSE(exists(storeFile() + ".damaged"));

  store.setInt("A", 2);
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(readText(storeFile() + ".damaged"), damaged);
  EXPECT_EQ(readText(storeFile()),
            "A : 2 : System.Int32 ; C : True : System.Boolean ; F : 1.5 : System.Single ; "
            "I : 4 : System.Int32");
}

TEST_F(FastStoreTest, GarbageFileNeverCrashes) {
  std::string garbage;
  // 7919 is odd, so i * 7919 + 13 runs through all 256 byte values, zero included, before it
  // repeats. The 4096 bytes hold each value 16 times and are the same on every run.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
  garbage += "\\";  // an escape with nothing after it
  writeText(storeFile(), garbage);
  LogCapture log;
  FastStore store(storeFile());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(storeFile()));
  store.setInt("Coins", 1);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(readText(storeFile() + ".damaged"), garbage);
}

TEST_F(FastStoreTest, UnwritableFolderWarnsWithPathKeepsValuesAndRetries) {
  // A plain file where the folder should be: no one, not even root, can write below it.
  const std::string blocker = dir.file("blocker");
  writeText(blocker, "x");
  const std::string path = blocker + "/a.bin";
  FastStore store(path);
  store.setInt("Coins", 1234);
  LogCapture log;
  EXPECT_FALSE(store.flush());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(path));
  EXPECT_EQ(store.getInt("Coins", 0), 1234);
  // A failed flush leaves the change pending, which is what lets the later flush succeed without
  // another set.
  EXPECT_TRUE(store.changed());

  std::filesystem::remove(blocker);
  std::filesystem::create_directory(blocker);
  EXPECT_TRUE(store.flush());  // no new set: the failed one is still pending
  EXPECT_EQ(readText(path), "Coins : 1234 : System.Int32");
}

TEST_F(FastStoreTest, MissingDataFolderIsCreatedOnSave) {
  const std::string path = dir.file("new/deeper/a.bin");
  FastStore store(path);
  store.setBool("B", true);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(readText(path), "B : True : System.Boolean");
}

TEST_F(FastStoreTest, SharedStoreReadsItsFileOnceUntilReset) {
  // The folder is given with a trailing slash, and the path must still come out with just one
  // slash before the file name.
  DataDir::set(dir.path() + "/");
  writeText(storeFile(), "Coins : 1 : System.Int32");
  EXPECT_EQ(FastStore::shared().path(), storeFile());
  EXPECT_EQ(FastStore::shared().getInt("Coins", 0), 1);
  // The file changes behind the store's back, and only a reset makes the shared store read it
  // again.
  writeText(storeFile(), "Coins : 2 : System.Int32");
  EXPECT_EQ(FastStore::shared().getInt("Coins", 0), 1);  // served from memory
  FastStore::resetShared();
  EXPECT_EQ(FastStore::shared().getInt("Coins", 0), 2);
}

TEST_F(FastStoreTest, InspectListsEntriesAndProblemsWithoutTouchingAnything) {
  const std::string text =
      "A : 1 : System.Int32 ; B : x : System.Int32 ; C : 1 : System.Decimal ; D : 2 ; "
      "S : a\\:b : System.String";
  writeText(storeFile(), text);
  LogCapture log;
  const FastStore::Report report = FastStore::inspect(storeFile());
  EXPECT_TRUE(report.exists);
  EXPECT_FALSE(report.sound());
  ASSERT_EQ(report.problems.size(), 3u);
  // Entries are numbered from 1 by their place in the text: B is 2, C is 3 and D is 4.
  EXPECT_EQ(report.problems[0].entry, 2u);
  EXPECT_NE(report.problems[0].what.find("System.Int32"), std::string::npos);
  EXPECT_EQ(report.problems[1].entry, 3u);
  EXPECT_NE(report.problems[1].what.find("System.Decimal"), std::string::npos);
  EXPECT_EQ(report.problems[2].entry, 4u);
  EXPECT_NE(report.problems[2].what.find("2 fields"), std::string::npos);
  ASSERT_EQ(report.entries.size(), 4u);
  EXPECT_EQ(report.entries[3].key, "S");
  EXPECT_EQ(report.entries[3].value, "a:b");
  // S is fourth in the list but fifth in the text, so `number` follows the text and not the index
  // in `entries`.
  EXPECT_EQ(report.entries[3].number, 5u);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(readText(storeFile()), text);
  EXPECT_FALSE(exists(storeFile() + ".damaged"));

  const FastStore::Report missing = FastStore::inspect(dir.file("none.bin"));
  EXPECT_FALSE(missing.exists);
  EXPECT_TRUE(missing.sound());
}

TEST_F(FastStoreTest, UnreadableFileIsMovedAsideBeforeTheFirstSave) {
  // A folder where the file should be cannot be read as one.
  std::filesystem::create_directory(storeFile());
  // The file inside shows that the folder is moved whole: it must turn up under the ".damaged"
  // name with its content intact.
  writeText(storeFile() + "/inside", "keep me");
  LogCapture log;
  FastStore store(storeFile());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains(storeFile()));
  store.setInt("Coins", 9);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(readText(storeFile()), "Coins : 9 : System.Int32");
  EXPECT_EQ(readText(storeFile() + ".damaged/inside"), "keep me");
}

TEST_F(FastStoreTest, FlushReplacesTheFileByRenameNeverRewritingItInPlace) {
  // A second name for the old file shows whether the save wrote into it or put a new file in
  // its place: a crash half-way through an in-place write would leave neither save whole.
  writeText(storeFile(), "Coins : 1 : System.Int32");
  const std::string oldName = dir.file("previous.bin");
  std::filesystem::create_hard_link(storeFile(), oldName);
  FastStore store(storeFile());
  // The second round saves over a file that the store itself wrote, so replacement is checked
  // beyond the first save.
  for (int coins : {2, 3}) {
    store.setInt("Coins", coins);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readText(storeFile()), "Coins : " + std::to_string(coins) + " : System.Int32");
  }
  EXPECT_EQ(readText(oldName), "Coins : 1 : System.Int32");
  // A count of 1 means the current file no longer shares its data with the old name.
  EXPECT_EQ(std::filesystem::hard_link_count(storeFile()), 1u);
  // Nothing but the two names is left in the folder (no temporary file).
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.bin", "previous.bin"}));
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// The readers that take a file's text (the fuzz targets use them) read exactly as the file readers.
TEST(FastStoreText, ReadsAsTheFileReadersDo) {
  // This test has no fixture, so it silences the log itself.
  Log::setQuiet(true);
  testing::TempDir dir;
  // The text combines a leading byte-order mark, a CRLF after a separator, one bad value (B) and
  // escapes in both a key and a value. Both ways of reading must treat these alike.
  const std::string text =
      "\xEF\xBB\xBF"
      "A : 1 : System.Int32 ;\r\nB : x : System.Int32 ; C\\: : a\\;b : System.String";
  testing::writeText(dir.file("a.bin"), text);
  const FastStore fromFile(dir.file("a.bin"));
  const auto fromText = FastStore::parse(text);
  EXPECT_EQ(fromText->serialize(), fromFile.serialize());
  EXPECT_EQ(fromText->getString("C:", ""), "a;b");
  const FastStore::Report a = FastStore::inspect(dir.file("a.bin"));
  const FastStore::Report b = FastStore::inspectText(text);
  ASSERT_EQ(a.entries.size(), b.entries.size());
  ASSERT_EQ(a.problems.size(), 1u);
  EXPECT_EQ(b.problems.size(), 1u);
  EXPECT_EQ(a.problems[0].what, b.problems[0].what);
}

}  // namespace
// Two saves pasted together leave a byte-order mark in front of a key in the middle of the text.
// It is no part of the key: the key reads the same whether it comes first or not, so what the game
// writes reads back as written.
TEST(FastStoreText, MarkInFrontOfALaterKeyIsNotPartOfIt) {
  Log::setQuiet(true);
  // "Broken" has a single field and is dropped. The marks stand right after a separator, before a
  // line break, and after a blank, so stripping has to cope with marks and white space mixed.
  const auto store = FastStore::parse(
      "Broken ; \xEF\xBB\xBF"
      "Coins : 5 : System.Int32 ; \xEF\xBB\xBF\n \xEF\xBB\xBFSOUND : 1 : System.Single");
  EXPECT_EQ(store->getInt("Coins", 0), 5);
  EXPECT_EQ(store->getFloat("SOUND", 0.0f), 1.0f);
  const std::string written = store->serialize();
  EXPECT_EQ(written, "Coins : 5 : System.Int32 ; SOUND : 1 : System.Single");
  // Parsing the written text and writing it again must change nothing.
  EXPECT_EQ(FastStore::parse(written)->serialize(), written);
}

}  // namespace sky
