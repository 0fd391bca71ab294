#pragma once
// Start-up: the logo screen.
#include <string>

#include "platform/core/Component.h"

namespace sky {

// First scene: loads the saved game, keeps the screen awake, moves on to "Splash" after 1.2 s.
class logoscript : public Component {
 public:
  void onFirstFrame() override;
  void onStep() override {}
  // The same load again, by name; a fallback that the scene change normally makes moot.
  void LoadNext();

 protected:
  virtual const char* nextScene() const { return "Splash"; }
  Task waitAndLoad();
};

}  // namespace sky
