#pragma once
// Start-up: a loader that goes straight to "MainMenu" on its first frame.
#include "platform/core/Component.h"

namespace sky {

class LoadingMainMEnu : public Component {
 public:
  void onFirstFrame() override;
  void onStep() override {}
};

}  // namespace sky
