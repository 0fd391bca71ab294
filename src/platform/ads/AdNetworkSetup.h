#pragma once
// The simulated ad network's settings as scene content: placed beside the advertising service,
// it sets the network up when its object is created (before the service's first load).
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace sky {

class AdNetworkSetup : public Component {
 public:
  float fillRate = 1.0f;       // chance 0..1 that a load gets an ad
  float loadLatency = 1.0f;    // real seconds from a load to its outcome
  float rewardAmount = 10.0f;  // what a rewarded video reports paying
  std::string rewardType = "coins";
  float interstitialDuration = 3.0f;  // real seconds an interstitial stays up unless closed
  float videoDuration = 5.0f;         // real seconds a rewarded video plays unless closed
  int seed = 1;                       // seed of the fill draws (a run repeats exactly)
  AdTestMode testMode = AdTestMode::Off;

  // The settings these fields describe.
  AdNetworkSettings settings() const;
  void onCreate() override;
};

}  // namespace sky

namespace sky {
// Test modes are written "off", "alwaysFill", "alwaysFail" or "neverAnswer" in scene files.
template <>
struct FieldCodec<AdTestMode> {
  static void read(const Json& j, AdTestMode& out, FieldContext& ctx);
};
}  // namespace sky
