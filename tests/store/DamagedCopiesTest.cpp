// A damaged save or settings file may be the only copy of a player's progress: it is kept
// beside itself before anything replaces it, and never replaced when that copy fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::exists;
using testing::readText;
using testing::TempDir;
using testing::writeText;

// Both stores, as a damaged file meets them: read it, change one value, save.
struct StoreKind {
  std::string file;
  std::string damaged;  // a file whose parts do not read
  std::function<bool(const std::string& path)> changeAndSave;
};

const StoreKind kKinds[] = {
    {"a.bin", "Coins : lots : System.Int32 ; BirdHunted : 3 : System.Int32",
     [](const std::string& path) {
       FastStore store(path);
       store.setInt("Coins", 5);
       return store.flush();
     }},
    {"prefs.json", R"({"Cash": 2.5, "Level": 3})",
     [](const std::string& path) {
       EngineStore store(path);
       store.setInt("Cash", 5);
       return store.flush();
     }},
};

void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.file; }

class DamagedCopies : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { Log::setQuiet(true); }
  std::string file() const { return dir.file(GetParam().file); }
  TempDir dir;
};

TEST_P(DamagedCopies, WhenTheCopyCannotBeWrittenTheOriginalStaysAndNothingIsSaved) {
  writeText(file(), GetParam().damaged);
  // The copy's temporary files cannot be created: as on a full disk, nothing can be written.
  const std::vector<std::string> blockers = temporaryNames(file() + ".damaged");
  for (const std::string& blocker : blockers) std::filesystem::create_directory(blocker);
  {
    LogCapture log;
    EXPECT_FALSE(GetParam().changeAndSave(file()));
    EXPECT_TRUE(log.contains("Did not save")) << (log.lines().empty() ? "" : log.lines().back());
  }
  EXPECT_EQ(readText(file()), GetParam().damaged);
  EXPECT_FALSE(exists(file() + ".damaged"));
  for (const std::string& blocker : blockers) std::filesystem::remove(blocker);
  EXPECT_TRUE(GetParam().changeAndSave(file()));
  EXPECT_EQ(readText(file() + ".damaged"), GetParam().damaged);
  EXPECT_NE(readText(file()), GetParam().damaged);
}

TEST_P(DamagedCopies, EachDamageGetsItsOwnCopyAndOnlyTheNewestFewAreKept) {
  const std::string copy = file() + ".damaged";
  std::vector<std::string> contents;
  for (int n = 1; n <= 7; ++n) {
    contents.push_back(GetParam().damaged + std::string(static_cast<std::size_t>(n), ' '));
    writeText(file(), contents.back());
    ASSERT_TRUE(GetParam().changeAndSave(file())) << n;
  }
  // The first two made room for the newer ones; the five kept are numbered 1 to 5 in the order
  // they came.
  EXPECT_EQ(readText(copy), contents[2]);
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(readText(copy + "." + std::to_string(n)), contents[n + 1]) << n;
  EXPECT_FALSE(exists(copy + ".6"));
}

// Copies numbered far beyond what the folder keeps (an old game's, or a hand's) do not send every
// later copy onto one name: the next copy is numbered from the copies kept.
TEST_P(DamagedCopies, CopiesWithHugeNumbersDoNotMakeLaterOnesReplaceEachOther) {
  const std::string copy = file() + ".damaged";
  writeText(copy + ".99999999", "an old copy");
  writeText(copy + ".123456789012345678901234567890", "a copy with a very large number");
  std::vector<std::string> contents;
  for (int n = 1; n <= 3; ++n) {
    contents.push_back(GetParam().damaged + std::string(static_cast<std::size_t>(n), ' '));
    writeText(file(), contents.back());
    ASSERT_TRUE(GetParam().changeAndSave(file())) << n;
  }
  EXPECT_EQ(readText(copy), "an old copy");
  EXPECT_EQ(readText(copy + ".2"), "a copy with a very large number");
  for (int n = 3; n <= 5; ++n) EXPECT_EQ(readText(copy + "." + std::to_string(n)), contents[n - 3]) << n;
}

INSTANTIATE_TEST_SUITE_P(BothStores, DamagedCopies, ::testing::ValuesIn(kKinds),
                         [](const auto& param) { return param.param.file == "a.bin" ? "Save" : "Preferences"; });

TEST(StaleTemporaries, OpeningTheDataFolderRemovesThoseOfKilledSavesOnly) {
  Log::setQuiet(true);
  TempDir dir;
  // A process that is gone: a child that has exited and been waited for.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  const std::string goneTag = ".tmp-" + std::to_string(gone);
  const std::string liveTag = ".tmp-" + std::to_string(::getppid());  // still running
  std::filesystem::create_directories(dir.file("cache/navigation"));
  const std::vector<std::string> stale = {"a.bin" + goneTag,
                                          "prefs.json" + goneTag,
                                          "a.bin.damaged" + goneTag,
                                          "a.bin" + goneTag + "-2",
                                          "cache/navigation/3f2a.nav" + goneTag,
                                          "cache/navigation/3f2a.nav" + goneTag + "-3"};
  const std::vector<std::string> kept = {"a.bin" + liveTag,
                                         "a.bin.tmp-x",
                                         "notes.txt",
                                         "a.bin",
                                         "prefs.json.tmp-1",
                                         "cache/navigation/3f2a.nav",
                                         "cache/navigation/1.nav" + liveTag,
                                         "a.bin" + goneTag + "-x"};
  for (const std::string& name : stale) writeText(dir.file(name), "x");
  for (const std::string& name : kept)
    if (name != "prefs.json.tmp-1") writeText(dir.file(name), "x");
  std::filesystem::create_directory(dir.file("prefs.json.tmp-1"));

  DataDir::set(dir.path());
  EXPECT_EQ(DataDir::get(), dir.path());
  for (const std::string& name : stale) EXPECT_FALSE(exists(dir.file(name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(exists(dir.file(name))) << name;
  DataDir::clear();
}

}  // namespace
}  // namespace sky
