#pragma once
// Drives the interstitial from a scene: the first one is asked for 2 s in, and a control can
// show it and ask for the next.
#include "platform/core/Component.h"

namespace sky {

class interstitialads : public Component {
 public:
  void onFirstFrame() override;
  // Asks the service for an interstitial.
  void initads();
  // Shows the interstitial (if one is ready) and asks for the next.
  void showAdvert();
};

}  // namespace sky
