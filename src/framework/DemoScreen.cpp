/*
 * Registers the four demo screens under separate names, all with the same field and ops.
 */
#include "framework/DemoScreen.h"

#include "platform/core/Registry.h"

namespace sky {

namespace {

// One body serves each instance; the lambda needs no capture because N is a compile-time constant.
template <int N>
bool registerDemoScreen(const char* name) {
  return registerComponent<DemoScreen<N>>(name, [](auto& t) {
    t.template base<IMenuController>()
        .field("Targets", &DemoScreen<N>::Targets)
        .op("Open", &DemoScreen<N>::Open)
        .op("Back", &DemoScreen<N>::Back)
        .op("LoadByName", &DemoScreen<N>::LoadByName)
        .op("Restart", &DemoScreen<N>::Restart);
  });
}

// Evaluated left to right; a registration returning false would skip those after it.
const bool registered = registerDemoScreen<1>("DemoScreenA") && registerDemoScreen<2>("DemoScreenB") &&
                        registerDemoScreen<3>("DemoScreenC") && registerDemoScreen<4>("DemoScreenD");

}  // namespace

}  // namespace sky
