#pragma once
// Asks for an interstitial as soon as its scene starts.
#include "platform/core/Component.h"

namespace sky {

class loadads : public Component {
 public:
  void onFirstFrame() override;
};

}  // namespace sky
