/*
 * Drops the live menu, service and controller instances, then clears the reward hooks and resets
 * the ad network, so nothing carries over between tests.
 */
#include "GameInstances.h"

#include "framework/MenuManager.h"
#include "hunt/HuntScreens.h"
#include "platform/ads/AdNetwork.h"
#include "rewards/AdsService.h"
#include "rewards/FreeCash.h"
#include "rewards/RewardHooks.h"

namespace skytest {

void forgetGameInstances() {
  sky::MenuManager::_instance.reset();
  sky::AdsService::_instance.reset();
  sky::FreeTimeController::Instance.reset();
  sky::adcoinscript::Instance.reset();
  sky::RewardHooks::clear();
  sky::AdNetwork::reset();
}

}  // namespace skytest
