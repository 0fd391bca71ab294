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
  // The copy's temporary file cannot be created: as on a full disk, nothing can be written.
  const std::string blocker = file() + ".damaged.tmp-" + std::to_string(::getpid());
  std::filesystem::create_directory(blocker);
  {
    LogCapture log;
    EXPECT_FALSE(GetParam().changeAndSave(file()));
    EXPECT_TRUE(log.contains("Did not save")) << (log.lines().empty() ? "" : log.lines().back());
  }
  EXPECT_EQ(readText(file()), GetParam().damaged);
  EXPECT_FALSE(exists(file() + ".damaged"));
  std::filesystem::remove(blocker);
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
  // Copies 1 and 2 made room for the newer ones; 3 to 7 hold the files in the order they came.
  EXPECT_FALSE(exists(copy));
  EXPECT_FALSE(exists(copy + ".2"));
  for (int n = 3; n <= 7; ++n) EXPECT_EQ(readText(copy + "." + std::to_string(n)), contents[n - 1]) << n;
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
  for (const std::string& name :
       std::vector<std::string>{"a.bin" + goneTag, "prefs.json" + goneTag, "a.bin.damaged" + goneTag, "a.bin" + liveTag,
                                "a.bin.tmp-x", "notes.txt", "a.bin"})
    writeText(dir.file(name), "x");
  std::filesystem::create_directory(dir.file("prefs.json.tmp-1"));

  DataDir::set(dir.path());
  EXPECT_EQ(DataDir::get(), dir.path());
  for (const std::string& name : {"a.bin" + goneTag, "prefs.json" + goneTag, "a.bin.damaged" + goneTag})
    EXPECT_FALSE(exists(dir.file(name))) << name;
  for (const std::string& name :
       std::vector<std::string>{"a.bin" + liveTag, "a.bin.tmp-x", "notes.txt", "a.bin", "prefs.json.tmp-1"})
    EXPECT_TRUE(exists(dir.file(name))) << name;
  DataDir::clear();
}

}  // namespace
}  // namespace sky
