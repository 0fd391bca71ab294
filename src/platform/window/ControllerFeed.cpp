#include "platform/window/ControllerFeed.h"

#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/window/AwayPause.h"

namespace sky {

namespace {

// The key a controller button stands for in the menus, or KeyUnknown.
int menuKeyOf(int button) {
  switch (static_cast<ControllerButton>(button)) {
    case ControllerButton::Back:
      return KeyEscape;
    case ControllerButton::DpadLeft:
      return KeyLeft;
    case ControllerButton::DpadRight:
      return KeyRight;
    case ControllerButton::DpadUp:
      return KeyUp;
    case ControllerButton::DpadDown:
      return KeyDown;
    case ControllerButton::A:
      return KeyReturn;
    default:
      return KeyUnknown;
  }
}

}  // namespace

void feedControllerEvent(Runtime& rt, const WindowEvent& e) {
  Controls* controls = rt.system<Controls>();
  switch (e.type) {
    case WindowEventType::ControllerRemoved:
      if (controls) controls->releaseDevices();
      break;
    case WindowEventType::ControllerAxisMoved:
      if (controls && e.axis != ControllerAxis::Unknown) controls->controllerAxis(static_cast<int>(e.axis), e.value);
      break;
    case WindowEventType::ControllerButtonDown:
    case WindowEventType::ControllerButtonUp: {
      const bool down = e.type == WindowEventType::ControllerButtonDown;
      if (controls) controls->controllerButton(e.button, down);
      if (down && e.button == static_cast<int>(ControllerButton::Start)) pressPauseButton(rt);
      // The controller's Back button is the back key, as on a phone; its pad and A work the menus'
      // carousels as the arrow keys and Return do.
      if (const int key = menuKeyOf(e.button); key != KeyUnknown) {
        if (down)
          rt.device().pressKey(key);
        else
          rt.device().releaseKey(key);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace sky
