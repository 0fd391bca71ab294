#pragma once
// The game's screens and services keep the one live instance of each in a static handle; a test
// that starts runtime after runtime forgets them before and after, so none points into a runtime
// that is gone.
#include "TestSupport.h"

namespace skytest {

void forgetGameInstances();

// A runtime test on the game's scenes, with the live instances forgotten around it.
class GameRuntimeTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    forgetGameInstances();
    startRuntime();
  }
  void TearDown() override {
    forgetGameInstances();
    RuntimeTest::TearDown();
  }
};

}  // namespace skytest
