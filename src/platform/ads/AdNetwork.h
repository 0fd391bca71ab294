#pragma once
// The simulated advertising network behind the ad SDK. No real network is reachable, so this one
// answers loads itself: each load fills with the fill rate after the load latency (drawn from a
// seeded generator, so a run is repeatable), and a shown ad stays on screen for its display time.
//
// Everything happens on the main thread: ad calls only queue work, and every event reaches its
// handlers from pump(), which the runtime calls once per frame with the current real time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"

namespace sky {

enum class AdTestMode {
  Off,          // loads fill by the fill rate
  AlwaysFill,   // every load succeeds
  AlwaysFail,   // every load fails ("No fill")
  NeverAnswer,  // every load stays pending forever
};

struct AdNetworkSettings {
  double fillRate = 1.0;       // chance 0..1 that a load gets an ad
  double loadLatency = 1.0;    // real seconds from a load to its outcome
  double rewardAmount = 10.0;  // what a rewarded video reports paying
  std::string rewardType = "coins";
  double interstitialDuration = 3.0;  // real seconds an interstitial stays up unless closed
  double videoDuration = 5.0;         // real seconds a rewarded video plays unless closed
  std::uint32_t seed = 1;             // seed of the fill draws
  AdTestMode testMode = AdTestMode::Off;
};

// The full-screen ad that is up, for the window to draw as a labelled card with a close control.
struct ShowingAd {
  AdKind kind = AdKind::Interstitial;
  std::string adUnitId;
  std::string label;         // "Advertisement" or "Advertisement (video)"
  double secondsLeft = 0.0;  // until it closes by itself (the video's countdown)
  double duration = 0.0;     // its whole display time
};

// A loaded, visible banner or native-express view, in screen pixels from the top-left corner.
struct BannerSlot {
  AdKind kind = AdKind::Banner;
  std::string adUnitId;
  std::string label;  // "Advertisement"
  int x = 0, y = 0, width = 0, height = 0;
};

class AdNetwork {
 public:
  // Failure texts, as the network reports them in failed-to-load events.
  static constexpr const char* kNoFill = "No fill";
  static constexpr const char* kEmptyAdUnitId = "Invalid request: the ad unit id is empty";
  static constexpr const char* kInvalidSize = "Invalid request: the ad size is invalid";

  // Replaces the settings (values are brought into range) and restarts the fill draws from the seed.
  static void configure(const AdNetworkSettings& settings);
  static const AdNetworkSettings& settings();
  // Back to a fresh network: default settings, clock 0, no load in flight, nothing on screen, every
  // ad unloaded, and the rewarded-video object's handlers removed. For tests.
  static void reset();

  // Delivers everything due by `realNow` (seconds of real time; it never goes back): load outcomes,
  // the end of a shown ad, and the events queued since the last pump. Events that handlers cause
  // are delivered in the next pump.
  static void pump(double realNow);
  // The real time of the last pump.
  static double now();
  // Sets the clock to `realNow` (a new runtime whose real time starts again): loads in flight and
  // the ad on screen keep the time they have left.
  static void restartClock(double realNow);

  // The full-screen ad on screen, if any.
  static std::optional<ShowingAd> showing();
  // Whether a full-screen ad is on screen (while it is, the game stands still behind it).
  static bool isShowing();
  // The player closes the full-screen ad (a video closed before its end pays nothing).
  static void closeShowing();
  // The back key while a full-screen ad is up belongs to the ad: it closes an interstitial, and a
  // rewarded video once its countdown has run out (before that it does nothing). True when an ad
  // was up and took the key, so that nothing under the card sees it.
  static bool backKey();
  // The player taps the full-screen ad: it leaves the application.
  static void clickShowing();

  // Size of the screen in pixels (banners are placed on it; a smart banner takes its width).
  static void setScreenSize(int width, int height);
  // Every loaded, visible banner and native-express view, oldest first.
  static std::vector<BannerSlot> banners();
  // The player taps the banner at `index` of banners(): it opens, leaves the application and closes.
  static void tapBanner(std::size_t index);

  // Loads in flight (pending forever ones included).
  static int pendingLoads();
};

}  // namespace sky
