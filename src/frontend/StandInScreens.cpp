/*
 * Registers three holding screens that share one template; the number makes each a type of its
 * own, so each can have its own name.
 */
#include "frontend/StandInScreens.h"

#include "platform/core/Registry.h"

namespace sky {
namespace {

template <int N>
bool registerStandIn(const char* name) {
  return registerComponent<StandInScreen<N>>(
      name, [](auto& t) { t.template base<IMenuController>().op("Back", &StandInScreen<N>::Back); });
}

const bool registered = registerStandIn<1>("ShopStandIn") && registerStandIn<2>("DailyRewardStandIn") &&
                        registerStandIn<3>("FreeCashStandIn");

}  // namespace
}  // namespace sky
