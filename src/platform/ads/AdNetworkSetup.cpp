/*
 * Carries ad settings from scene content to the simulated network. The registration ties scene
 * names to the component's fields, the codec turns the test mode's text into its enum value, and
 * onCreate() passes the collected settings to the network.
 */
#include "platform/ads/AdNetworkSetup.h"

#include <utility>

namespace sky {

AdNetworkSettings AdNetworkSetup::settings() const {
  AdNetworkSettings s;
  s.fillRate = fillRate;
  s.loadLatency = loadLatency;
  s.rewardAmount = rewardAmount;
  s.rewardType = rewardType;
  s.interstitialDuration = interstitialDuration;
  s.videoDuration = videoDuration;
  // A negative seed wraps modulo 2^32, so -1 becomes 4294967295 and still gives a repeatable run.
  s.seed = static_cast<std::uint32_t>(seed);
  s.testMode = testMode;
  return s;
}

// configure() clamps its own copy, so a fillRate of 1.5 acts as 1 while the field keeps 1.5. Loads
// already in flight keep the outcome and due time they were given.
void AdNetworkSetup::onCreate() { AdNetwork::configure(settings()); }

void FieldCodec<AdTestMode>::read(const Json& j, AdTestMode& out, FieldContext& ctx) {
  static const std::pair<const char*, AdTestMode> kNames[] = {{"off", AdTestMode::Off},
                                                              {"alwaysFill", AdTestMode::AlwaysFill},
                                                              {"alwaysFail", AdTestMode::AlwaysFail},
                                                              {"neverAnswer", AdTestMode::NeverAnswer}};
  if (j.is_string())
    for (const auto& [name, mode] : kNames)
      if (j.get<std::string>() == name) {
        out = mode;
        return;
      }
  // Reached for a non-string or an unmatched name, with out not written. Matching is
  // case-sensitive, so "Off" ends up here.
  ctx.fail("expected \"off\", \"alwaysFill\", \"alwaysFail\" or \"neverAnswer\"");
}

static const bool registered = registerComponent<AdNetworkSetup>("AdNetworkSetup", [](auto& t) {
  t.field("fillRate", &AdNetworkSetup::fillRate)
      .field("loadLatency", &AdNetworkSetup::loadLatency)
      .field("rewardAmount", &AdNetworkSetup::rewardAmount)
      .field("rewardType", &AdNetworkSetup::rewardType)
      .field("interstitialDuration", &AdNetworkSetup::interstitialDuration)
      .field("videoDuration", &AdNetworkSetup::videoDuration)
      .field("seed", &AdNetworkSetup::seed)
      .field("testMode", &AdNetworkSetup::testMode);
});

}  // namespace sky
