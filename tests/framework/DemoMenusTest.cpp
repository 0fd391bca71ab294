// The DemoMenus scene played by its script: every switch, screen and load in order, with the
// switch delay of the scene (0.25 s) and the 1.7 s tail of a load by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ads/AdNetwork.h"
#include "platform/input/ScriptedInput.h"

namespace sky {
namespace {

class DemoMenus : public skytest::RuntimeTest {};

TEST_F(DemoMenus, TheScriptWalksThroughEverySwitchAndLoadInOrder) {
  AdNetwork::reset();
  startRuntime();
  runtime().system<ScriptedInput>()->load(skytest::projectScenesDir() + "/scripts/demo_menus.txt");
  runtime().scenes().loadNow("DemoMenus");
  runFor(9.0);
  std::vector<std::string> seen;
  for (const std::string& l : log_.lines())
    if (l == "Switch" || l.rfind("[screen]", 0) == 0) seen.push_back(l);
  const std::vector<std::string> expected = {
      "[screen] Home shown at 0.000 s",
      "Switch",
      "[screen] Home hidden at 0.500 s",
      "[screen] Shop shown at 0.750 s",
      "[screen] Shop hidden at 1.000 s",
      "[screen] Home shown at 1.250 s",
      "Switch",
      "[screen] Help shown at 1.750 s",   // over Home, which stays up
      "[screen] Help hidden at 2.000 s",  // the back key; the second one does nothing
      "Switch",
      "[screen] Home hidden at 3.000 s",
      "[screen] Options shown at 3.250 s",
      // The illegal switch to Shop at 3.5 s leaves no trace.
      "[screen] Options hidden at 4.000 s",
      "[screen] Home shown at 4.250 s",
      "Switch",
      "[screen] Home hidden at 4.500 s",
      "[screen] Shop shown at 4.750 s",
      "[screen] Loading shown at 5.000 s",
      "[screen] Shop hidden at 5.017 s",
      "[screen] Home shown at 5.017 s",
      "[screen] Loading hidden at 5.033 s",
      "Switch",
      "[screen] Home hidden at 6.000 s",
      "[screen] Shop shown at 6.250 s",
      "[screen] Loading shown at 6.500 s",
      "[screen] Shop hidden at 6.517 s",
      "[screen] Home shown at 6.517 s",
      "[screen] Loading hidden at 8.233 s",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(runtime().system<ScriptedInput>()->finished());
  EXPECT_FALSE(log_.contains("UI: no active button"));
  AdNetwork::reset();
}

}  // namespace
}  // namespace sky
