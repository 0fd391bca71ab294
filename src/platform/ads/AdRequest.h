#pragma once
// What an ad load asks the network for: targeting keywords, test devices and network extras.
// The game sends an empty request, built fresh for every load.
#include <map>
#include <string>
#include <vector>

namespace sky {

class AdRequest {
 public:
  class Builder {
   public:
    // Adds a targeting keyword.
    Builder& addKeyword(std::string keyword);
    // Marks a device that must only ever receive test ads.
    Builder& addTestDevice(std::string deviceId);
    // Adds a network-specific extra.
    Builder& addExtra(std::string key, std::string value);
    // The request with everything added so far.
    AdRequest build() const;

   private:
    std::vector<std::string> keywords_;
    std::vector<std::string> testDevices_;
    std::map<std::string, std::string> extras_;
  };

  // An empty request.
  AdRequest() = default;

  const std::vector<std::string>& keywords() const { return keywords_; }
  const std::vector<std::string>& testDevices() const { return testDevices_; }
  const std::map<std::string, std::string>& extras() const { return extras_; }
  // Whether nothing at all was added.
  bool empty() const { return keywords_.empty() && testDevices_.empty() && extras_.empty(); }

 private:
  std::vector<std::string> keywords_;
  std::vector<std::string> testDevices_;
  std::map<std::string, std::string> extras_;
};

}  // namespace sky
