#pragma once
// What an ad load asks our network for: targeting keywords, devices that only ever see test ads,
// and extra settings. The game sends an empty request, made fresh for every load.
#include <map>
#include <string>
#include <vector>

namespace sky {

class AdLoadRequest {
 public:
  // An empty request.
  AdLoadRequest() = default;

  // Adds a targeting keyword.
  AdLoadRequest& withKeyword(std::string keyword);
  // Marks a device that must only ever receive test ads.
  AdLoadRequest& withTestOnlyDevice(std::string deviceId);
  // Adds an extra setting for the network.
  AdLoadRequest& withExtra(std::string key, std::string value);

  const std::vector<std::string>& keywords() const { return keywords_; }
  const std::vector<std::string>& testOnlyDevices() const { return testOnlyDevices_; }
  const std::map<std::string, std::string>& extras() const { return extras_; }
  // Whether nothing at all was added.
  bool empty() const { return keywords_.empty() && testOnlyDevices_.empty() && extras_.empty(); }

 private:
  std::vector<std::string> keywords_;
  std::vector<std::string> testOnlyDevices_;
  std::map<std::string, std::string> extras_;
};

}  // namespace sky
