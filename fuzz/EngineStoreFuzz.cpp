// The engine preference store ("prefs.json") as the game reads it: whatever the bytes, reading
// the store and asking it for values must not crash.
#include "FuzzSupport.h"
#include "platform/store/EngineStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = skyfuzz::writeAlone("prefs.json", data, size);
  sky::EngineStore store(path);
  for (const char* key : {"Music", "Sound", "index", "LevelD", "Restart", ""}) {
    store.getInt(key, 7);
    store.getString(key, "x");
    store.hasKey(key);
  }
  return 0;
}
