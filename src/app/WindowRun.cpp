#include <cstdio>

#include "app/Session.h"

namespace sky {

int runWindow(Session& s) {
  std::fprintf(stderr, "skyhunt: the window build is not ready yet; run with --headless\n");
  return 1;
}

}  // namespace sky
