#pragma once
// Holding screens for the main menu's shop, daily reward and free cash buttons until their
// real screens take their places in the menu scene: each only shows itself and goes back
// (its button, or the back key through the base screen's step).
#include "framework/IMenuController.h"

namespace sky {

template <int N>
class StandInScreen : public IMenuController {
 public:
  void Back() { SwitchPreviousMenu(); }
};

using ShopStandIn = StandInScreen<1>;
using DailyRewardStandIn = StandInScreen<2>;
using FreeCashStandIn = StandInScreen<3>;

}  // namespace sky
