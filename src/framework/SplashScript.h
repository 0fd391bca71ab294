#pragma once
// Start-up: the title splash, which moves on to "MainMenu" after 1.2 s.
#include "framework/logoscript.h"

namespace sky {

class SplashScript : public logoscript {
 protected:
  const char* nextScene() const override { return "MainMenu"; }
};

}  // namespace sky
