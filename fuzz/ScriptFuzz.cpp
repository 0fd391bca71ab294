// Input scripts (--script) as the game reads them: any text is either a script or a ScriptError
// naming the line, never a crash.
#include <string>

#include "FuzzSupport.h"
#include "platform/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    sky::parseScript(text, "fuzz.txt");
  } catch (const sky::ScriptError&) {
  }
  return 0;
}
