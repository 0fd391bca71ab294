#pragma once
// What the game does when the system moves it. A phone may end an app in the background without
// another word, so on the way there (and when told it is ending) everything changed is saved at
// once; while away nothing is drawn and the hunt is held (see AwayPause). A low-memory warning
// drops what can be built again on demand.
#include "platform/window/Window.h"

namespace sky {

class Runtime;

class AppLifecycle {
 public:
  // Handles the app events (quit, terminating, background, foreground, low memory); false for
  // any other event.
  bool handle(Runtime& rt, WindowEventType type);

  bool quit = false;
  bool background = false;  // draw nothing until the app comes back
};

// Writes both stores (the bird line's game state and the engine preference store) if they
// changed; true when both files match memory.
bool saveStores();
// Forgets parsed scene files and synthesised sounds nothing holds; they are made again when needed.
void dropCaches(Runtime& rt);

}  // namespace sky
