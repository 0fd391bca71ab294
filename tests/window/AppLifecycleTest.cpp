// On the way to the background (and when the system ends the app) both stores reach their files
// at once: a phone may end a background app without another word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "platform/window/AppLifecycle.h"

namespace sky {
namespace {

std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class AppLifecycleTest : public skytest::RuntimeTest, public ::testing::WithParamInterface<WindowEventType> {};

TEST_P(AppLifecycleTest, WritesBothStoresThatCouldNotBeWrittenBefore) {
  startRuntime();
  // The game state waits in memory for a flush; the preference store's own write fails (a folder
  // stands where its file goes) and is left for the next chance.
  const std::filesystem::path dir = data_->path();
  FastStore::shared().setInt("Cash", 4200);
  EngineStore& prefs = EngineStore::shared();
  std::filesystem::create_directory(dir / "prefs.json");
  prefs.setInt("Level", 7);
  std::filesystem::remove(dir / "prefs.json");
  ASSERT_FALSE(std::filesystem::exists(dir / "a.bin"));
  ASSERT_FALSE(std::filesystem::exists(dir / "prefs.json"));

  AppLifecycle app;
  EXPECT_TRUE(app.handle(runtime(), GetParam()));
  EXPECT_NE(fileText(dir / "a.bin").find("4200"), std::string::npos);
  EXPECT_NE(fileText(dir / "prefs.json").find("\"Level\": 7"), std::string::npos) << fileText(dir / "prefs.json");
  EXPECT_FALSE(FastStore::shared().changed());
  if (GetParam() == WindowEventType::Terminating) {
    EXPECT_TRUE(app.quit);
  } else {
    EXPECT_TRUE(app.background);  // the window loop holds the hunt and draws nothing
    EXPECT_FALSE(app.quit);
  }
}

INSTANTIATE_TEST_SUITE_P(Events, AppLifecycleTest,
                         ::testing::Values(WindowEventType::WillEnterBackground, WindowEventType::Terminating));

class AppLifecycleEvents : public skytest::RuntimeTest {};

TEST_F(AppLifecycleEvents, ForegroundComesBackAndLowMemoryDropsParsedScenes) {
  startRuntime();
  AppLifecycle app;
  app.handle(runtime(), WindowEventType::DidEnterBackground);
  EXPECT_TRUE(app.background);
  app.handle(runtime(), WindowEventType::DidEnterForeground);
  EXPECT_FALSE(app.background);
  const auto before = runtime().scenes().doc("Logo");
  EXPECT_EQ(runtime().scenes().doc("Logo"), before);  // cached
  EXPECT_TRUE(app.handle(runtime(), WindowEventType::LowMemory));
  EXPECT_NE(runtime().scenes().doc("Logo"), before);  // read again
  EXPECT_FALSE(app.handle(runtime(), WindowEventType::KeyDown));
}

}  // namespace
}  // namespace sky
