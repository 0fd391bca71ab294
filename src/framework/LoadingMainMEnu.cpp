/*
 * Requests the menu scene on the first frame and sets the device never to sleep; nothing else runs
 * afterwards.
 */
#include "framework/LoadingMainMEnu.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"

namespace sky {

void LoadingMainMEnu::onFirstFrame() {
  rt().scenes().load("MainMenu");
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

static const bool registered = registerComponent<LoadingMainMEnu>("LoadingMainMEnu", [](auto&) {});

}  // namespace sky
