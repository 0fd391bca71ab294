// Hands the ad network its once-a-frame turn: load outcomes, the end of a shown ad and every
// queued ad event reach their handlers here, on the main thread, before the frame's first steps.
#include <memory>

#include "platform/ads/AdNetwork.h"
#include "platform/core/Runtime.h"

namespace sky {

namespace {

class AdsSystem : public Subsystem {
 public:
  explicit AdsSystem(Runtime& rt) : rt_(rt) {}
  void frameBegin() override { AdNetwork::pump(rt_.time().realTime); }

 private:
  Runtime& rt_;
};

const bool registered = Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<AdsSystem>(rt)); });

}  // namespace

}  // namespace sky
