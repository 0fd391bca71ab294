#pragma once
// The loading screen shown while a scene loads; its own steps do nothing, so the back key is off.
#include "framework/IMenuController.h"

namespace sky {

class LoadingScript : public IMenuController {
 public:
  void onFirstFrame() override {}
  void onStep() override {}
};

}  // namespace sky
