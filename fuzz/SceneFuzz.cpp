// Scene files as the loader reads them: any text is either a scene or a SceneError naming the
// file, never a crash. Included files resolve in the game's own scenes folder.
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Scenes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (sky::Log::setSink([](sky::LogLevel, std::string_view) {}), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    sky::Scenes::parseText(text, "Fuzz", std::string(SKYHUNT_SOURCE_DIR) + "/scenes/Fuzz.json");
  } catch (const sky::SceneError&) {
  }
  return 0;
}
