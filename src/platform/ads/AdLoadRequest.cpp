/*
 * Fills a load request in place; each call returns the same object, so calls can be chained.
 */
#include "platform/ads/AdLoadRequest.h"

namespace sky {

AdLoadRequest& AdLoadRequest::withKeyword(std::string keyword) {
  keywords_.push_back(std::move(keyword));
  return *this;
}

AdLoadRequest& AdLoadRequest::withTestOnlyDevice(std::string deviceId) {
  testOnlyDevices_.push_back(std::move(deviceId));
  return *this;
}

AdLoadRequest& AdLoadRequest::withExtra(std::string key, std::string value) {
  // A repeated key overwrites its earlier value, whereas keywords and devices keep duplicates.
  extras_[std::move(key)] = std::move(value);
  return *this;
}

}  // namespace sky
