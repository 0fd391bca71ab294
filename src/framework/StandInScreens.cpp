// Screens that hold the place of the menu scene's screens still to be built (the main menu, the
// level and the bird selection): plain screens of their own classes, so the hunt's way out and
// the menu wiring can be tried end to end. Each is a DemoScreen (targets by position, back).
#include "framework/DemoScreen.h"
#include "platform/core/Registry.h"

namespace sky {

namespace {

template <int N>
bool registerStandIn(const char* name) {
  return registerComponent<DemoScreen<N>>(name, [](auto& t) {
    t.template base<IMenuController>()
        .field("Targets", &DemoScreen<N>::Targets)
        .op("Open", &DemoScreen<N>::Open)
        .op("Back", &DemoScreen<N>::Back);
  });
}

const bool registered = registerStandIn<11>("MainMenuStandIn") && registerStandIn<12>("LevelSelectionStandIn") &&
                        registerStandIn<13>("BirdSelectionStandIn");

}  // namespace

}  // namespace sky
