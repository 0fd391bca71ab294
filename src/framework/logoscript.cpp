#include "framework/logoscript.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "state/DataCentre.h"

namespace sky {

void logoscript::onFirstFrame() {
  DataCentre::Load();
  startRoutine(waitAndLoad());
  rt().device().setSleepTimeout(SleepTimeout::Never);
  // Fallback by name on game time, should the real-time wait ever be held up.
  callLater("LoadNext", 1.5f);
}

Task logoscript::waitAndLoad() {
  co_await waitRealSeconds(1.2);
  rt().scenes().load(nextScene());
}

void logoscript::LoadNext() {
  if (!rt().scenes().loadPending()) rt().scenes().load(nextScene());
}

static const bool registered =
    registerComponent<logoscript>("logoscript", [](auto& t) { t.op("LoadNext", &logoscript::LoadNext); });

}  // namespace sky
