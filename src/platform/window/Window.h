#pragma once
// The game window on SDL2 with an OpenGL ES 3.0 context, and its input as plain events.
// No SDL type leaves this pair of files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

// Key codes of key events: printable keys are their ASCII code (letters lower case),
// control keys their ASCII control code, the rest these values from 256 up.
enum KeyCode : int {
  KeyUnknown = 0,
  KeyBackspace = 8,
  KeyTab = 9,
  KeyReturn = 13,
  KeyEscape = 27,  // also the Android back key
  KeySpace = 32,
  KeyDelete = 127,
  KeyUp = 256,
  KeyDown,
  KeyLeft,
  KeyRight,
  KeyLeftShift,
  KeyRightShift,
  KeyLeftControl,
  KeyRightControl,
  KeyLeftAlt,
  KeyRightAlt,
  KeyHome,
  KeyEnd,
  KeyPageUp,
  KeyPageDown,
  KeyInsert,
  KeyF1,
  KeyF2,
  KeyF3,
  KeyF4,
  KeyF5,
  KeyF6,
  KeyF7,
  KeyF8,
  KeyF9,
  KeyF10,
  KeyF11,
  KeyF12,
};

enum MouseButton : int { MouseLeft = 0, MouseRight = 1, MouseMiddle = 2, MouseBack = 3, MouseForward = 4 };

enum class ControllerButton : int {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Unknown
};

enum class ControllerAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Unknown };

enum class WindowEventType {
  Quit,     // the window was closed or the system asked the game to quit
  Resized,  // width, height: the new drawable size in pixels
  FocusLost,
  FocusGained,
  WillEnterBackground,  // the app is about to be paused (Android, iOS): save and pause now
  DidEnterBackground,
  WillEnterForeground,
  DidEnterForeground,
  LowMemory,
  Terminating,           // the system ends the app (Android): save now, nothing more comes
  KeyDown,               // key, repeat
  KeyUp,                 // key
  MouseMotion,           // x, y: position in drawable pixels; dx, dy: relative motion in pixels
  MouseButtonDown,       // button (MouseButton), x, y
  MouseButtonUp,         // button, x, y
  MouseWheel,            // dx, dy: scroll steps (dy > 0 away from the user)
  FingerDown,            // id, x, y: position 0..1 of the drawable size; value: pressure
  FingerUp,              // id, x, y
  FingerMotion,          // id, x, y, dx, dy (also 0..1)
  ControllerAdded,       // id
  ControllerRemoved,     // id
  ControllerAxisMoved,   // id, axis, value: -1..1 for sticks (y down positive), 0..1 for triggers
  ControllerButtonDown,  // id, button (ControllerButton)
  ControllerButtonUp,    // id, button
};

struct WindowEvent {
  WindowEventType type = WindowEventType::Quit;
  int key = KeyUnknown;
  bool repeat = false;
  int button = 0;
  ControllerAxis axis = ControllerAxis::Unknown;
  float x = 0.0f;
  float y = 0.0f;
  float dx = 0.0f;
  float dy = 0.0f;
  float value = 0.0f;
  std::int64_t id = 0;
  int width = 0;
  int height = 0;
};

struct WindowSettings {
  std::string title = "Skyhunt";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool fullscreen = false;  // desktop-sized borderless fullscreen
  bool resizable = true;
  bool visible = true;
  int msaaSamples = 0;  // 0 for none
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and makes its GL context current; on failure says why in `error`.
  bool open(const WindowSettings& settings, std::string* error);
  // Closes the window and its context (also done by the destructor).
  void close();
  bool isOpen() const;

  // Every event since the last call, oldest first.
  std::vector<WindowEvent> pollEvents();
  // Shows the frame just drawn.
  void swapBuffers();

  // Drawable size in pixels (what the renderer draws into).
  void drawableSize(int& width, int& height) const;
  // Window size in screen units (differs from the drawable size on high-density screens).
  void windowSize(int& width, int& height) const;

  // Switches desktop fullscreen on or off; false if the system refused.
  bool setFullscreen(bool fullscreen);
  bool isFullscreen() const;
  bool toggleFullscreen() { return setFullscreen(!isFullscreen()); }
  // Waits for the display's refresh on swap; false if the driver cannot.
  bool setVsync(bool vsync);
  bool vsync() const;
  // Hides the pointer and reports only relative motion (mouse look).
  void setRelativeMouse(bool relative);
  // Puts the (hidden) system pointer in the middle of the window, under the crosshair, so a
  // click while looking lands on no button.
  void centrePointer();
  // Holds off the system's screen saver and display sleep while on.
  void keepScreenOn(bool on);
  void setTitle(const std::string& title);

  // Number of game controllers open.
  int controllerCount() const;
  // A short buzz on every open controller that can rumble, or, when none can, on the device's own
  // vibrator (a phone's motor); false when nothing could buzz.
  bool rumble(int ms);
  // Whether the device itself has a vibrator the window opened.
  bool hasVibrator() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The key code for an SDL keycode (exposed for tests; takes SDL's value as a plain int).
int keyFromSdl(int sdlKeycode);

}  // namespace sky
