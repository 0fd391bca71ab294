/*
 * Forwards both button actions to the screen in from, which does the switching itself; with from
 * empty, either press does nothing. Registration exposes Next and Back by name.
 */
#include "framework/ScreenSwitch.h"

#include "platform/core/Registry.h"

namespace sky {

void ScreenSwitch::Next() {
  if (IMenuController* f = from.get()) f->SwitchNextMenu(to.get());
}

void ScreenSwitch::Back() {
  if (IMenuController* f = from.get()) f->SwitchPreviousMenu();
}

static const bool registered = registerComponent<ScreenSwitch>("ScreenSwitch", [](auto& t) {
  t.field("from", &ScreenSwitch::from)
      .field("to", &ScreenSwitch::to)
      .op("Next", &ScreenSwitch::Next)
      .op("Back", &ScreenSwitch::Back);
});

}  // namespace sky
