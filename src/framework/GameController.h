#pragma once
// Base of every screen and hunt controller: the nine level-event hooks.
#include "platform/core/Component.h"

namespace sky {

class GameController : public Component {
 public:
  virtual void OnLevelStart() {}
  virtual void OnLevelFailed() {}
  virtual void OnLevelRestart() {}
  virtual void OnLevelRevive() {}
  virtual void OnLevelPaused() {}
  virtual void OnLevelResume() {}
  virtual void OnLevelComplete() {}
  virtual void OnTaskComplete() {}
  virtual void OnFreeTimeWatchVideo() {}
};

}  // namespace sky
