/*
 * Runs the game's window through SDL: opens it with an OpenGL ES context, turns SDL's event queue
 * into plain WindowEvents, and drives controllers, rumble and the screen saver. Window::open
 * builds everything in order (SDL subsystems, window, context, controllers, vibrator), and close
 * takes it down again. Each frame pollEvents drains the queue through Impl::translate, which hands
 * an event to the translator for its kind; a translator that returns false drops the event. The
 * state lives in Impl, and the calls that need a window or context check for it first, so they do
 * nothing on a closed Window.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <optional>

namespace sky {
namespace {

// The parts SDL must start for open to succeed; controllers and haptics are started apart, since
// the game can run without them.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Buttons outside this list become Unknown, which controllerInputEvent then drops.
ControllerButton buttonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return ControllerButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return ControllerButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return ControllerButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return ControllerButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return ControllerButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return ControllerButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
      return ControllerButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return ControllerButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return ControllerButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return ControllerButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return ControllerButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return ControllerButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return ControllerButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return ControllerButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return ControllerButton::DpadRight;
    default:
      return ControllerButton::Unknown;
  }
}

ControllerAxis axisFromSdl(Uint8 a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return ControllerAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return ControllerAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return ControllerAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return ControllerAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return ControllerAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return ControllerAxis::RightTrigger;
    default:
      return ControllerAxis::Unknown;
  }
}

// SDL counts left, middle, right as 1, 2, 3 while the game has left 0, right 1, middle 2, so
// subtracting one for every button would swap right and middle. Buttons past the named ones do
// take that rule: SDL's button 6 becomes 5.
int mouseButtonFromSdl(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return MouseLeft;
    case SDL_BUTTON_RIGHT:
      return MouseRight;
    case SDL_BUTTON_MIDDLE:
      return MouseMiddle;
    case SDL_BUTTON_X1:
      return MouseBack;
    case SDL_BUTTON_X2:
      return MouseForward;
    default:
      return static_cast<int>(b) - 1;
  }
}

}  // namespace

// Named keys are matched first, then the function keys, then plain characters; the rest is
// KeyUnknown. Keypad digits and signs give the same codes as the main keys, so the game cannot
// tell the two apart.
int keyFromSdl(int k) {
  switch (k) {
    case SDLK_AC_BACK:
      return KeyEscape;  // Android's back key acts as Escape
    case SDLK_ESCAPE:
      return KeyEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2:
      return KeyReturn;
    case SDLK_BACKSPACE:
      return KeyBackspace;
    case SDLK_TAB:
      return KeyTab;
    case SDLK_DELETE:
      return KeyDelete;
    case SDLK_UP:
      return KeyUp;
    case SDLK_DOWN:
      return KeyDown;
    case SDLK_LEFT:
      return KeyLeft;
    case SDLK_RIGHT:
      return KeyRight;
    case SDLK_LSHIFT:
      return KeyLeftShift;
    case SDLK_RSHIFT:
      return KeyRightShift;
    case SDLK_LCTRL:
      return KeyLeftControl;
    case SDLK_RCTRL:
      return KeyRightControl;
    case SDLK_LALT:
      return KeyLeftAlt;
    case SDLK_RALT:
      return KeyRightAlt;
    case SDLK_HOME:
      return KeyHome;
    case SDLK_END:
      return KeyEnd;
    case SDLK_PAGEUP:
      return KeyPageUp;
    case SDLK_PAGEDOWN:
      return KeyPageDown;
    case SDLK_INSERT:
      return KeyInsert;
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_1:
      return '1';
    case SDLK_KP_2:
      return '2';
    case SDLK_KP_3:
      return '3';
    case SDLK_KP_4:
      return '4';
    case SDLK_KP_5:
      return '5';
    case SDLK_KP_6:
      return '6';
    case SDLK_KP_7:
      return '7';
    case SDLK_KP_8:
      return '8';
    case SDLK_KP_9:
      return '9';
    case SDLK_KP_PLUS:
      return '+';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_PERIOD:
      return '.';
    default:
      break;
  }
  // SDL numbers F1 to F12 without gaps, as KeyCode does, so the distance from F1 carries over: F5
  // is KeyF1 + 4.
  if (k >= SDLK_F1 && k <= SDLK_F12) return KeyF1 + (k - SDLK_F1);
  // SDL gives printable keys their (lower-case) character.
  if (k >= 32 && k < 127) return k;
  // Letters outside ASCII end here too, and keyEvent drops them.
  return KeyUnknown;
}

// All SDL handles are kept here, out of the header. Impl has no destructor of its own, so
// Window::close must release them.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool controllersReady = false;
  bool vsync = false;
  // Open controllers by instance id, which stays the same while a controller is connected; a
  // device index can shift when another one comes or goes.
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  // The device's own vibrator (a phone's motor), buzzed when no controller rumbles.
  bool hapticsReady = false;
  SDL_Haptic* vibrator = nullptr;
  // SDL starts with the screen saver held off; the game's sleep time-out decides from the first frame.
  std::optional<bool> screenKeptOn;

  // The first haptic device that can rumble; SDL lists a phone's vibrator among them.
  void openVibrator() {
    hapticsReady = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    // Stops at the first device that passes, so at most one is held open. When the subsystem did
    // not start, the loop does not run at all.
    for (int i = 0; hapticsReady && vibrator == nullptr && i < SDL_NumHaptics(); ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      // The order matters: a device must be open before it can be asked about rumble, and rumble
      // must be initialised before SDL_HapticRumblePlay can use it.
      if (h != nullptr && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        vibrator = h;
      } else if (h != nullptr) {
        // A device that opened but cannot rumble is given back before the next is tried.
        SDL_HapticClose(h);
      }
    }
  }
  void closeVibrator() {
    // The device is closed while its subsystem still runs. Both members are then reset, so a
    // second call does nothing.
    if (vibrator != nullptr) SDL_HapticClose(vibrator);
    vibrator = nullptr;
    if (hapticsReady) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    hapticsReady = false;
  }

  // Takes a device index, as SDL's listing and its "added" event give it, and files the controller
  // under its instance id.
  void openController(int deviceIndex) {
    if (!controllersReady || !SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A controller present at start can be met twice, in open's loop and again in SDL's "added"
    // event. SDL counts opens, so a second one would outlast the single close made on removal.
    if (controllers.count(id) != 0) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) controllers[id] = c;
  }

  // Scale from window units to drawable pixels (1 except on high-density screens).
  bool translate(const SDL_Event& e, WindowEvent& w, float& sx, float& sy);
  // The scales are passed by reference so that a resize can correct them for the events that
  // follow it.
  bool windowEvent(const SDL_Event& e, WindowEvent& w, float& sx, float& sy);
  bool controllerDeviceEvent(const SDL_Event& e, WindowEvent& w);
  // Where the system pointer is, in drawable pixels of this window.
  void heldPointerPlace(float& x, float& y, float sx, float sy) const {
    // Both places are in screen units, so their difference is the place inside the window before
    // scaling. With the pointer at x 500, the window at 100 and a scale of 2, x becomes 800.
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    x = static_cast<float>(gx - wx) * sx;
    y = static_cast<float>(gy - wy) * sy;
  }
  // A window 1280 units wide with a drawable of 2560 pixels gives sx = 2. A side of zero length
  // gives 1 instead of a division by zero.
  void pixelScale(float& sx, float& sy) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { close(); }

// An open window is closed first, so calling this again replaces it. Missing controllers, vibrator
// or vsync do not make it fail; a missing video system, window or context does.
bool Window::open(const WindowSettings& settings, std::string* error) {
  close();
  const auto fail = [&](const std::string& what) {
    // The error text is read before close, whose own SDL calls could replace it.
    if (error) *error = "window: " + what + ": " + SDL_GetError();
    close();
    return false;
  };
  // Android's back key arrives as a key event instead of closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Touches are reported as fingers only; the touch layer reads mouse and fingers separately.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    if (error) *error = std::string("window: SDL video does not start: ") + SDL_GetError();
    return false;
  }
  // Only remembered, not treated as a failure; openController does nothing while this is false.
  impl_->controllersReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  // The GL attributes must be set before the window is created, because SDL uses them to choose
  // its pixel format.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A setting of 4 asks for one multisample buffer with 4 samples; zero or a negative value asks
  // for none.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, settings.msaaSamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(settings.msaaSamples, 0));

  // The high-DPI flag lets the drawable have more pixels than the window has units, which is why
  // positions are scaled in pixelScale.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  // Width and height are raised to at least 1.
  impl_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   std::max(settings.width, 1), std::max(settings.height, 1), flags);
  if (impl_->window == nullptr) return fail("cannot create the window");
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (impl_->context == nullptr) return fail("no OpenGL ES 3.0 context");
  if (SDL_GL_MakeCurrent(impl_->window, impl_->context) != 0) return fail("cannot use the OpenGL ES context");
  // Comes after the context is made current, since the swap interval belongs to the current
  // context. A refusal is ignored here and shows in vsync().
  setVsync(settings.vsync);

  if (impl_->controllersReady) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) impl_->openController(i);
  }
  impl_->openVibrator();
  return true;
}

void Window::close() {
  // With nothing held there is nothing to do, so the destructor may follow an explicit close.
  if (impl_->window == nullptr && impl_->context == nullptr && !impl_->controllersReady && !impl_->hapticsReady) return;
  impl_->closeVibrator();
  // Controllers are closed while their subsystem is still running; it is shut down further below.
  for (auto& [id, c] : impl_->controllers) SDL_GameControllerClose(c);
  impl_->controllers.clear();
  if (impl_->context != nullptr) {
    // The context is let go before it is deleted, and deleted before the window it draws to.
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    SDL_GL_DeleteContext(impl_->context);
    impl_->context = nullptr;
  }
  if (impl_->window != nullptr) {
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    SDL_QuitSubSystem(kSubsystems);
  }
  if (impl_->controllersReady) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    impl_->controllersReady = false;
  }
}

bool Window::isOpen() const { return impl_->window != nullptr; }

namespace {

// Each translator fills `w` from one SDL event and says whether the game hears it.
bool appEvent(const SDL_Event& e, WindowEvent& w) {
  // Translate sends every event type it does not handle itself here, so the default case is where
  // unwanted events end.
  switch (e.type) {
    case SDL_QUIT:
      w.type = WindowEventType::Quit;
      return true;
    case SDL_APP_TERMINATING:
      w.type = WindowEventType::Terminating;
      return true;
    case SDL_APP_LOWMEMORY:
      w.type = WindowEventType::LowMemory;
      return true;
    case SDL_APP_WILLENTERBACKGROUND:
      w.type = WindowEventType::WillEnterBackground;
      return true;
    case SDL_APP_DIDENTERBACKGROUND:
      w.type = WindowEventType::DidEnterBackground;
      return true;
    case SDL_APP_WILLENTERFOREGROUND:
      w.type = WindowEventType::WillEnterForeground;
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      w.type = WindowEventType::DidEnterForeground;
      return true;
    default:
      return false;
  }
}

bool keyEvent(const SDL_Event& e, WindowEvent& w) {
  w.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
  // Uses the key's symbol, which follows the keyboard layout, and not its physical position.
  w.key = keyFromSdl(e.key.keysym.sym);
  // A key held down sends further KeyDown events with repeat set, so code that wants one action
  // per press must check it.
  w.repeat = e.key.repeat != 0;
  return w.key != KeyUnknown;
}

// Mouse positions and motion in drawable pixels; touches reported as a mouse are left to the
// finger events.
bool mouseEvent(const SDL_Event& e, WindowEvent& w, float sx, float sy) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      w.type = WindowEventType::MouseMotion;
      w.x = static_cast<float>(e.motion.x) * sx;
      w.y = static_cast<float>(e.motion.y) * sy;
      w.dx = static_cast<float>(e.motion.xrel) * sx;
      w.dy = static_cast<float>(e.motion.yrel) * sy;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      w.type = e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseButtonDown : WindowEventType::MouseButtonUp;
      w.button = mouseButtonFromSdl(e.button.button);
      w.x = static_cast<float>(e.button.x) * sx;
      w.y = static_cast<float>(e.button.y) * sy;
      return true;
    // Wheel steps are counts and not positions, so they are not scaled to pixels.
    default: {  // SDL_MOUSEWHEEL
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      w.type = WindowEventType::MouseWheel;
      // With reversed ("natural") scrolling SDL flips the signs and says so; flipping them back
      // keeps dy > 0 away from the user. A reported y of -1 becomes 1.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      w.dx = static_cast<float>(e.wheel.x) * flip;
      w.dy = static_cast<float>(e.wheel.y) * flip;
      return true;
    }
  }
}

// Finger places stay as SDL's fractions of the window, so no pixel scale is needed. Touches made
// up from the mouse are dropped, or one click would count twice.
bool fingerEvent(const SDL_Event& e, WindowEvent& w) {
  if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
  w.type = e.type == SDL_FINGERDOWN ? WindowEventType::FingerDown
           : e.type == SDL_FINGERUP ? WindowEventType::FingerUp
                                    : WindowEventType::FingerMotion;
  // The id stays with a finger from down to up, so several touches can be told apart.
  w.id = static_cast<std::int64_t>(e.tfinger.fingerId);
  w.x = e.tfinger.x;
  w.y = e.tfinger.y;
  w.dx = e.tfinger.dx;
  w.dy = e.tfinger.dy;
  w.value = e.tfinger.pressure;
  return true;
}

bool controllerInputEvent(const SDL_Event& e, WindowEvent& w) {
  if (e.type == SDL_CONTROLLERAXISMOTION) {
    w.type = WindowEventType::ControllerAxisMoved;
    w.id = e.caxis.which;
    w.axis = axisFromSdl(e.caxis.axis);
    if (w.axis == ControllerAxis::Unknown) return false;
    // SDL's range is -32768..32767; both ends map to exactly -1 and 1.
    const float raw = static_cast<float>(e.caxis.value);
    // Each sign has its own divisor because the range is uneven: 32767 gives 1 and -32768 gives
    // -1, where dividing by 32767 would pass slightly beyond -1. Triggers report no negative
    // values, so they run from 0 to 1.
    w.value = std::clamp(raw >= 0.0f ? raw / 32767.0f : raw / 32768.0f, -1.0f, 1.0f);
    return true;
  }
  w.type =
      e.type == SDL_CONTROLLERBUTTONDOWN ? WindowEventType::ControllerButtonDown : WindowEventType::ControllerButtonUp;
  w.id = e.cbutton.which;
  // The button field also carries mouse buttons, with other meanings for the same numbers, so a
  // reader must look at the event type first.
  w.button = static_cast<int>(buttonFromSdl(e.cbutton.button));
  return w.button != static_cast<int>(ControllerButton::Unknown);
}

}  // namespace

bool Window::Impl::windowEvent(const SDL_Event& e, WindowEvent& w, float& sx, float& sy) {
  switch (e.window.event) {
    // SDL sends this for any change of size, including those the program makes itself, such as a
    // switch to fullscreen.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      w.type = WindowEventType::Resized;
      SDL_GL_GetDrawableSize(window, &w.width, &w.height);
      // Later events in the same poll are then scaled for the new size.
      pixelScale(sx, sy);
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      w.type = WindowEventType::FocusLost;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      w.type = WindowEventType::FocusGained;
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      // SDL normally adds its own quit event when the last window closes, so Quit can arrive twice
      // for one close.
      w.type = WindowEventType::Quit;
      return true;
    default:
      return false;
  }
}

// Controllers are opened as they arrive and closed as they go, so their input reaches us.
bool Window::Impl::controllerDeviceEvent(const SDL_Event& e, WindowEvent& w) {
  // SDL gives two meanings to the same field: on arrival it is a device index, on removal an
  // instance id. Hence the lookup of the id here and the direct use of it below.
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    openController(e.cdevice.which);
    w.type = WindowEventType::ControllerAdded;
    w.id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
    return true;
  }
  // A controller that was never opened is not in the map; its removal is still reported.
  const auto found = controllers.find(e.cdevice.which);
  if (found != controllers.end()) {
    SDL_GameControllerClose(found->second);
    controllers.erase(found);
  }
  w.type = WindowEventType::ControllerRemoved;
  w.id = e.cdevice.which;
  return true;
}

// Returns whether w was filled and should reach the game. The pixel scales are read by the mouse
// translators and rewritten only by a resize.
bool Window::Impl::translate(const SDL_Event& e, WindowEvent& w, float& sx, float& sy) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return windowEvent(e, w, sx, sy);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return keyEvent(e, w);
    // Motion keeps the place SDL gives even while the pointer is held; only clicks are moved to
    // the real pointer.
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return mouseEvent(e, w, sx, sy);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!mouseEvent(e, w, sx, sy)) return false;
      // While the pointer is held for looking, the events give the place of a hidden stand-in;
      // a click is reported where the system pointer really is.
      if (SDL_GetRelativeMouseMode()) heldPointerPlace(w.x, w.y, sx, sy);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      return fingerEvent(e, w);
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      return controllerDeviceEvent(e, w);
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return controllerInputEvent(e, w);
    default:
      return appEvent(e, w);
  }
}

std::vector<WindowEvent> Window::pollEvents() {
  std::vector<WindowEvent> out;
  if (impl_->window == nullptr) return out;
  float sx = 1.0f, sy = 1.0f;
  // Measured once per poll; windowEvent renews it if a resize is among the events.
  impl_->pixelScale(sx, sy);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    WindowEvent w;
    if (impl_->translate(e, w, sx, sy)) out.push_back(w);
  }
  return out;
}

void Window::swapBuffers() {
  if (impl_->window != nullptr) SDL_GL_SwapWindow(impl_->window);
}

void Window::drawableSize(int& width, int& height) const {
  // A closed window reports 0 by 0, so callers should be ready for a zero size.
  width = height = 0;
  if (impl_->window != nullptr) SDL_GL_GetDrawableSize(impl_->window, &width, &height);
}

void Window::windowSize(int& width, int& height) const {
  width = height = 0;
  if (impl_->window != nullptr) SDL_GetWindowSize(impl_->window, &width, &height);
}

bool Window::setFullscreen(bool fullscreen) {
  if (impl_->window == nullptr) return false;
  return SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool Window::isFullscreen() const {
  // SDL's desktop fullscreen flag includes the bit of ordinary fullscreen, so either kind counts
  // here.
  return impl_->window != nullptr && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::setVsync(bool vsync) {
  // The swap interval needs a context, so nothing can be set before open has made one.
  if (impl_->context == nullptr) return false;
  if (!vsync) {
    SDL_GL_SetSwapInterval(0);
    impl_->vsync = false;
    return true;
  }
  // Adaptive sync first (tears rather than stalls on a late frame), then plain sync.
  impl_->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  // False when both intervals were refused; vsync() then reports off as well.
  return impl_->vsync;
}

bool Window::vsync() const { return impl_->vsync; }

// Relative mode belongs to SDL as a whole and not to one window; translate asks SDL for it to
// decide how a click is placed.
void Window::setRelativeMouse(bool relative) { SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE); }

void Window::centrePointer() {
  // Without input focus the pointer is left alone, or it would be pulled away from another
  // program.
  if (impl_->window == nullptr || (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(impl_->window, &wx, &wy);
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  // Screen coordinates are used because heldPointerPlace reads the pointer the same way, so a
  // click after this is reported at the centre. A 1280 by 720 window at (100, 50) puts the pointer
  // at (740, 410).
  SDL_WarpMouseGlobal(wx + ww / 2, wy + wh / 2);
}

void Window::keepScreenOn(bool on) {
  // An empty screenKeptOn equals neither true nor false, so the first call always reaches SDL;
  // after that only a change does, which makes calling this every frame cheap.
  if (impl_->window == nullptr || impl_->screenKeptOn == on) return;
  impl_->screenKeptOn = on;
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void Window::setTitle(const std::string& title) {
  if (impl_->window != nullptr) SDL_SetWindowTitle(impl_->window, title.c_str());
}

// Counts the controllers actually opened, not everything plugged in.
int Window::controllerCount() const { return static_cast<int>(impl_->controllers.size()); }

bool Window::rumble(int ms) {
  // A negative time becomes 0 before the cast, which would otherwise turn it into a huge unsigned
  // duration.
  const auto duration = static_cast<Uint32>(std::max(ms, 0));
  // In the loop the rumble call stands before "|| felt" on purpose: the other way round, the first
  // success would skip the call for the remaining controllers.
  bool felt = false;
  // A controller without a motor refuses; the buzz then goes to the device itself.
  for (auto& [id, c] : impl_->controllers) felt = SDL_GameControllerRumble(c, 0x8000, 0xC000, duration) == 0 || felt;
  // The fallback plays at three quarters strength and is tried only when no controller accepted
  // the rumble.
  if (!felt && impl_->vibrator != nullptr) felt = SDL_HapticRumblePlay(impl_->vibrator, 0.75f, duration) == 0;
  return felt;
}

bool Window::hasVibrator() const { return impl_->vibrator != nullptr; }

}  // namespace sky
