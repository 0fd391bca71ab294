/*
 * Turns the show and hide callbacks into log lines, stamped with real time to three decimals, so
 * pausing or scaling game time does not shift them.
 */
#include "framework/ScreenWatch.h"

#include <cstdio>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"

namespace sky {

void ScreenWatch::onShow() { write("shown"); }
void ScreenWatch::onHide() { write("hidden"); }

void ScreenWatch::write(const char* what) const {
  char at[32];
  std::snprintf(at, sizeof at, "%.3f", rt().time().realTime);
  Log::info("[screen] " + (label.empty() ? name() : label) + " " + what + " at " + at + " s");
}

static const bool registered =
    registerComponent<ScreenWatch>("ScreenWatch", [](auto& t) { t.field("label", &ScreenWatch::label); });

}  // namespace sky
