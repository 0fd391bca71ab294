// The game's files are read the same way from the scenes folder and from the copy built into the
// game (what a phone reads).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "platform/files/GameFiles.h"

namespace sky {
namespace {

// Compares two routes through GameFiles::read: paths under kEmbeddedScenes and paths under the
// source tree's scenes folder. The folder on disk is the reference, read here with plain streams
// so that the expected bytes don't come from the code under test. Later tests cover paths that
// must give nothing, the choice of folder, and a runtime started on the embedded root alone.
std::string diskScenes() { return std::string(SKYHUNT_SOURCE_DIR) + "/scenes"; }

// Binary mode keeps line endings as stored, so the comparison is byte for byte.
std::string diskText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(GameFiles, TheBuiltInCopyHoldsEverySceneTemplateAndScriptAsOnDisk) {
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(diskScenes())) {
    const std::string ext = e.path().extension().string();
    // Files with other extensions are not counted, so embedding one would break the size check
    // below.
    if (!e.is_regular_file() || (ext != ".json" && ext != ".txt")) continue;
    const std::string rel = std::filesystem::relative(e.path(), diskScenes()).generic_string();
    SCOPED_TRACE(rel);
    const auto copy = GameFiles::read(std::string(GameFiles::kEmbeddedScenes) + "/" + rel);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, diskText(e.path()));
    const auto fromDisk = GameFiles::read(diskScenes() + "/" + rel);  // through SDL's file access
    ASSERT_TRUE(fromDisk.has_value());
    EXPECT_EQ(*fromDisk, *copy);
    ++files;
  }
  // Each disk file was found in the copy, so equal counts also rule out leftover embedded names.
  EXPECT_EQ(static_cast<std::size_t>(files), GameFiles::embeddedNames().size());
  EXPECT_GE(files, 3);  // build.json, a template, a script at least
}

TEST(GameFiles, MissingFilesAndLookAlikePathsReadNothing) {
  const std::string root(GameFiles::kEmbeddedScenes);
  // The "x/build.json" path shares the root's leading characters but is a different folder, so a
  // bare prefix match would wrongly accept it.
  for (const std::string& path : {root + "/Nope.json", root + "/", root, root + "x/build.json", root + "/../build.json",
                                  diskScenes() + "/Nope.json", diskScenes()})
    EXPECT_FALSE(GameFiles::read(path).has_value()) << path;
  EXPECT_TRUE(GameFiles::isEmbedded(root + "/build.json"));
  EXPECT_FALSE(GameFiles::isEmbedded(root + "x/build.json"));
  EXPECT_FALSE(GameFiles::isEmbedded(diskScenes() + "/build.json"));
}

TEST(GameFiles, TheDesktopFolderIsTheEnvironmentsElseOneWithABuildList) {
  const char* before = std::getenv("SKYHUNT_SCENES_DIR");
  // Copied because setenv and unsetenv may invalidate the pointer getenv returned.
  const std::string saved = before ? before : "";
  setenv("SKYHUNT_SCENES_DIR", "/somewhere/scenes", 1);
  EXPECT_EQ(GameFiles::scenesFolder(), "/somewhere/scenes");
  unsetenv("SKYHUNT_SCENES_DIR");
  const std::string found = GameFiles::scenesFolder();
  EXPECT_TRUE(std::filesystem::is_regular_file(found + "/build.json")) << found;
  // If the variable was unset at the start, the unsetenv above already restored that state.
  if (before) setenv("SKYHUNT_SCENES_DIR", saved.c_str(), 1);
}

class ScenesFromTheCopy : public skytest::RuntimeTest {};

TEST_F(ScenesFromTheCopy, TheBuildListAndAHuntSceneWithItsTemplatesLoad) {
  startRuntime(std::string(GameFiles::kEmbeddedScenes));
  EXPECT_EQ(runtime().scenes().indexOf("Logo"), 0);
  runtime().scenes().loadNow("Testing");  // includes the player, display and quarry templates
  EXPECT_NE(runtime().findWithTag("Player"), nullptr);
  try {
    runtime().scenes().doc("NotThere");
    FAIL();
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("not in the build list"), std::string::npos);
  }
}

}  // namespace
}  // namespace sky
