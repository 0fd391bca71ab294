#include "platform/window/ControllerFeed.h"

#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/window/AwayPause.h"

namespace sky {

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
      // The controller's Back button is the back key, as on a phone.
      if (e.button == static_cast<int>(ControllerButton::Back)) {
        if (down)
          rt.device().pressKey(KeyEscape);
        else
          rt.device().releaseKey(KeyEscape);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace sky
