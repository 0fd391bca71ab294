#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device/DataDir.h"
#include "store/TempDir.h"

namespace sky {
namespace {

using testing::readText;
using testing::TempDir;
using testing::writeText;

TEST(DataDirTest, GivenFolderWinsThenTheEnvironment) {
  ::setenv("SKYHUNT_DATA_DIR", "/tmp/from-env", 1);
  // A folder given earlier in this process would hide the environment.
  DataDir::clear();
  EXPECT_EQ(DataDir::get(), "/tmp/from-env");
  DataDir::set("/tmp/given//");
  // Trailing slashes are dropped.
  EXPECT_EQ(DataDir::get(), "/tmp/given");
  ::unsetenv("SKYHUNT_DATA_DIR");
  EXPECT_EQ(DataDir::get(), "/tmp/given");
  DataDir::clear();
}

TEST(DataDirTest, WithoutEnvironmentTheUserFolderIsUsed) {
  TempDir home;
  ::unsetenv("SKYHUNT_DATA_DIR");
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied at once, because the setenv below may invalidate the pointer from getenv.
  const std::string saved = oldXdg ? oldXdg : "";
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  const std::string dir = DataDir::resolveDefault();
  // Null means the variable was unset, which differs from set but empty.
  if (oldXdg)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(dir.rfind(home.path(), 0), 0u) << dir;
  EXPECT_NE(dir.find("skyhunt"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(DataDirTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.file("a.bin");
  writeText(path, "old");
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, "new text", &error)) << error;
  EXPECT_EQ(readText(path), "new text");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(DataDirTest, FailedAtomicWriteKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.file("a.bin");
  writeText(path, "previous save");
  // Something in the way of every temporary file it may use: the write cannot even start.
  for (const std::string& temp : temporaryNames(path)) std::filesystem::create_directory(temp);
  std::string error;
  EXPECT_FALSE(writeFileAtomically(path, "new", &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(readText(path), "previous save");

  // And a target that cannot be replaced (a folder) stays, with no temporary left behind.
  TempDir other;
  const std::string folder = other.file("a.bin");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(writeFileAtomically(folder, "new", &error));
  EXPECT_NE(error.find(folder), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.path()), std::filesystem::directory_iterator()), 1);
}

// A link planted under the temporary file's name would carry the save out of the data folder,
// and a file there may be another writer's: the write makes a new file under the next name.
TEST(DataDirTest, AtomicWriteNeitherFollowsNorReplacesWhatHoldsItsTemporaryName) {
  TempDir dir, elsewhere;
  const std::string path = dir.file("a.bin");
  const std::vector<std::string> temps = temporaryNames(path);
  ASSERT_GE(temps.size(), 3u);
  EXPECT_EQ(temps[0], path + ".tmp-" + std::to_string(::getpid()));
  std::filesystem::create_symlink(elsewhere.file("stolen"), temps[0]);  // dangling
  writeText(temps[1], "another writer's");
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path, "the save", &error)) << error;
  EXPECT_EQ(readText(path), "the save");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.file("stolen")));
  EXPECT_EQ(readText(temps[1]), "another writer's");
  EXPECT_FALSE(std::filesystem::exists(temps[2]));
}

}  // namespace
}  // namespace sky
