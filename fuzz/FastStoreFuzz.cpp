// The bird line's save file ("a.bin") as the game reads it: whatever the bytes, reading, checking
// and writing the store again must not crash, and what it writes must read back as written
// (entries it could not understand are written back as they were, so that nothing is lost).
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/store/FastStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = skyfuzz::writeAlone("a.bin", data, size);
  sky::FastStore::inspect(path);
  sky::FastStore store(path);
  const std::string text = store.serialize();
  // What the game writes is always read back as it was written.
  const std::string again =
      skyfuzz::writeAlone("a.bin", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  sky::FastStore reread(again);
  sky::FastStore::inspect(again);
  if (reread.serialize() != text) {
    std::fprintf(stderr, "the written store reads back otherwise\n");
    std::abort();
  }
  return 0;
}
