/*
 * Gathers request data in a builder, then copies it into a separate request.
 */
#include "platform/ads/AdRequest.h"

namespace sky {

AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
  keywords_.push_back(std::move(keyword));
  return *this;
}

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string deviceId) {
  testDevices_.push_back(std::move(deviceId));
  return *this;
}

AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
  extras_[std::move(key)] = std::move(value);
  return *this;
}

// Copies instead of moving, so the builder can go on: later additions miss requests already built
// but join the earlier ones in the next build().
AdRequest AdRequest::Builder::build() const {
  AdRequest r;
  r.keywords_ = keywords_;
  r.testDevices_ = testDevices_;
  r.extras_ = extras_;
  return r;
}

}  // namespace sky
