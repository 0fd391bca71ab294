#pragma once
// Start-up: the logo screen.
#include <string>

#include "platform/core/Component.h"

namespace sky {

class Runtime;

// First scene: loads the saved game, keeps the screen awake, moves on to "Splash" after 1.2 s.
class logoscript : public Component {
 public:
  void onFirstFrame() override;
  void onStep() override {}
  // The same load again, by name; a fallback that the scene change normally makes moot.
  void LoadNext();
  // A run that starts at another scene gets, before it, what the logo scene leaves for the whole
  // run: its "Services" object (the advertising service). Does nothing when a service is already
  // there, so the game never holds two. False when the logo scene has no such object.
  static bool PlaceServices(Runtime& rt);

 protected:
  virtual const char* nextScene() const { return "Splash"; }
  Task waitAndLoad();
};

}  // namespace sky
