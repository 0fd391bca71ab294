/*
 * Turns the system's app events into the `quit` and `background` flags, and does the saving or
 * cache dropping that goes with them before handle() returns.
 */
#include "platform/window/AppLifecycle.h"

#include "platform/audio/SoundLibrary.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Log.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"

namespace sky {

bool saveStores() {
  // Both flushes run before the results are combined; joining the calls with `&&` would skip the
  // preferences whenever the game state failed to save.
  const bool game = FastStore::shared().flush();
  const bool prefs = EngineStore::shared().flush();
  return game && prefs;
}

void dropCaches(Runtime& rt) {
  // Setting the same folder again empties the parsed-file cache; a live scene keeps its own copy.
  rt.scenes().setFolder(rt.scenes().folder());
  SoundLibrary::instance().dropUnused();
}

bool AppLifecycle::handle(Runtime& rt, WindowEventType type) {
  switch (type) {
    case WindowEventType::Quit:
      quit = true;
      return true;
    case WindowEventType::Terminating:
      saveStores();
      quit = true;
      return true;
    case WindowEventType::WillEnterBackground:
      saveStores();
      background = true;
      return true;
    case WindowEventType::DidEnterBackground:
      background = true;
      return true;
    // Either event clears the flag, so drawing may resume at the first one to arrive.
    case WindowEventType::WillEnterForeground:
    case WindowEventType::DidEnterForeground:
      background = false;
      return true;
    case WindowEventType::LowMemory:
      Log::warning("low memory: parsed scene files and unused sounds dropped");
      dropCaches(rt);
      return true;
    default:
      return false;
  }
}

}  // namespace sky
