/*
 * Registers the level-event hooks by name, so they can be called on a controller as ops.
 */
#include "framework/GameController.h"

#include "platform/core/Registry.h"

namespace sky {

// These point to virtual members, so calling one on a derived controller runs that class's
// override.
static const bool registered = registerComponent<GameController>("GameController", [](auto& t) {
  t.op("OnLevelStart", &GameController::OnLevelStart)
      .op("OnLevelFailed", &GameController::OnLevelFailed)
      .op("OnLevelRestart", &GameController::OnLevelRestart)
      .op("OnLevelRevive", &GameController::OnLevelRevive)
      .op("OnLevelPaused", &GameController::OnLevelPaused)
      .op("OnLevelResume", &GameController::OnLevelResume)
      .op("OnLevelComplete", &GameController::OnLevelComplete)
      .op("OnTaskComplete", &GameController::OnTaskComplete)
      .op("OnFreeTimeWatchVideo", &GameController::OnFreeTimeWatchVideo);
});

}  // namespace sky
