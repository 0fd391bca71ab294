// Hands the ad network its once-a-frame turn: load outcomes, the end of a shown ad and every
// queued ad event reach their handlers here, on the main thread, before the frame's first steps.
// A full-screen ad covers the game as a phone's would: while it is up the game stands still (no
// game time passes: the hunt's clock, the quarry, physics and the hunter wait for it) and the
// pointer is the ad's. Real time runs on, so screen switches and loads behind it go ahead.
#include <memory>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

namespace sky {

namespace {

class AdsSystem : public Subsystem {
 public:
  // The network lives for the whole process, while each runtime's real time starts at 0: a new
  // runtime restarts the network's clock, keeping what is in flight as far from done as it was.
  explicit AdsSystem(Runtime& rt) : rt_(rt) {
    AdNetwork::restartClock(rt.time().realTime);
    // While a full-screen ad is up the back key is the ad's, whoever presses it (window or script).
    rt.device().setKeyGate([](int code) { return code == Key::Escape && AdNetwork::backKey(); });
    rt.device().setPointerGate([] { return AdNetwork::isShowing(); });
  }
  bool holdsGame() const override { return AdNetwork::isShowing(); }
  void frameBegin() override { AdNetwork::pump(rt_.time().realTime); }

 private:
  Runtime& rt_;
};

const bool registered = Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<AdsSystem>(rt)); });

}  // namespace

}  // namespace sky
