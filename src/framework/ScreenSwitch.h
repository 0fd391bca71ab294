#pragma once
// A control's way to switch screens: buttons bind to Next or Back here, since a switch names two
// screens and a button passes at most one plain value.
#include "framework/IMenuController.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace sky {

class ScreenSwitch : public Component {
 public:
  Ref<IMenuController> from;  // the screen the control sits on
  Ref<IMenuController> to;    // where Next goes

  // `from` asks the menu manager to switch to `to` (only if `to` is legal for it).
  void Next();
  // `from` asks the menu manager for the way back.
  void Back();
};

}  // namespace sky
