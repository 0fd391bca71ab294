// The window run: an SDL2 window with an OpenGL ES 3.0 context, its events fed to the game's
// input, the runtime stepped on real time, the scene drawn, and the game held still while the
// window is out of focus or the app is in the background.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/input/Controls.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDraw.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/UIDraw.h"
#include "platform/ui/UIInput.h"
#include "platform/window/AppLifecycle.h"
#include "platform/window/AwayPause.h"
#include "platform/window/ControllerFeed.h"
#include "platform/window/Window.h"

namespace sky {
namespace {

using WallClock = std::chrono::steady_clock;

// A frame never advances the game by more than this, so a stall (a scene load, a dragged
// window) does not throw quarry through walls or skip the hunt clock ahead.
constexpr float kMaxStep = 0.1f;
// Screenshot runs step the game by this much each frame, so frame N shows the same moment
// however fast the machine draws.
constexpr float kScreenshotStep = 1.0f / 60.0f;

// Figures for --stats: one line a second and a summary at the end.
class StatsLine {
 public:
  void frame(const Renderer& r, double frameSeconds) {
    const RenderStats& s = r.stats();
    ++frames_;
    ++totalFrames_;
    seconds_ += frameSeconds;
    totalSeconds_ += frameSeconds;
    cpu_ += s.cpuSeconds;
    last_ = s;
    maxDrawCalls_ = std::max(maxDrawCalls_, s.drawCalls);
  }
  // Prints the last second's line once a second has gathered.
  void maybePrint(const std::string& scene) {
    if (seconds_ < 1.0) return;
    print(scene, frames_, seconds_, cpu_);
    frames_ = 0;
    seconds_ = cpu_ = 0.0;
  }
  void printSummary(const std::string& scene) {
    if (totalFrames_ == 0) return;
    std::printf("[stats] summary: %lld frames, average frame %.2f ms, most draw calls %d\n", totalFrames_,
                1000.0 * totalSeconds_ / static_cast<double>(totalFrames_), maxDrawCalls_);
    if (frames_ > 0) print(scene, frames_, seconds_, cpu_);
    std::fflush(stdout);
  }

 private:
  void print(const std::string& scene, long long frames, double seconds, double cpu) const {
    const double n = static_cast<double>(std::max(frames, 1LL));
    std::printf(
        "[stats] draw calls %d, frame %.2f ms (render %.2f ms), %d triangles, %d instances, %d culled, scene \"%s\"\n",
        last_.drawCalls, 1000.0 * seconds / n, 1000.0 * cpu / n, last_.triangles, last_.instances, last_.culled,
        scene.c_str());
    std::fflush(stdout);
  }
  RenderStats last_;
  long long frames_ = 0, totalFrames_ = 0;
  double seconds_ = 0.0, totalSeconds_ = 0.0, cpu_ = 0.0;
  int maxDrawCalls_ = 0;
};

// Window events to the game's input: the touch-control layer, the interface pointer and keys.
class EventFeed {
 public:
  EventFeed(Runtime& rt, Window& window) : rt_(rt), window_(window) {}

  AppLifecycle app;  // quit and background
  bool focusLost = false;
  // The left button went down on an interface button or an on-screen control and is still down.
  bool mouseOnInterface() const { return overlayHasMouse_; }

  void handle(const WindowEvent& e) {
    if (app.handle(rt_, e.type)) {
      if (app.background) letGo();
      return;
    }
    switch (e.type) {
      case WindowEventType::Resized:
        if (ui::UIInput* pointer = rt_.system<ui::UIInput>())
          pointer->setScreenSize(static_cast<float>(e.width), static_cast<float>(e.height));
        break;
      case WindowEventType::FocusLost:
        focusLost = true;
        letGo();
        break;
      case WindowEventType::FocusGained:
        focusLost = false;
        break;
      case WindowEventType::KeyDown:
      case WindowEventType::KeyUp:
        key(e);
        break;
      case WindowEventType::MouseMotion:
      case WindowEventType::MouseButtonDown:
      case WindowEventType::MouseButtonUp:
      case WindowEventType::MouseWheel:
        mouse(e);
        break;
      case WindowEventType::FingerDown:
      case WindowEventType::FingerMotion:
      case WindowEventType::FingerUp:
        finger(e);
        break;
      default:
        controller(e);
        break;
    }
  }

  // Lets go of every key, button and finger held (the window no longer hears their release).
  void letGo() {
    if (Controls* controls = rt_.system<Controls>()) controls->releaseDevices();
    if (ui::UIInput* pointer = rt_.system<ui::UIInput>()) {
      ui::handleOverlayPointer(*pointer, ui::PointerKind::Cancel, ui::kMousePointer, Vec2(0.0f));
      pointer->cancelPointers();
    }
    for (const auto& [key, held] : keys_) rt_.device().releaseKey(key);
    keys_.clear();
    fingers_.clear();
    overlayHasMouse_ = false;
  }

 private:
  void key(const WindowEvent& e) {
    Controls* controls = rt_.system<Controls>();
    Device& device = rt_.device();
    if (e.type == WindowEventType::KeyUp) {
      if (!keys_.erase(e.key)) return;
      if (controls) controls->keyEvent(e.key, false);
      device.releaseKey(e.key);
      return;
    }
    if (e.repeat) return;
    if (e.key == KeyF11 || (e.key == KeyReturn && (keys_.count(KeyLeftAlt) || keys_.count(KeyRightAlt)))) {
      window_.toggleFullscreen();
      return;
    }
    keys_[e.key] = true;
    if (controls) controls->keyEvent(e.key, true);
    device.pressKey(e.key);
    if (e.key == 'p') pressPauseButton(rt_);  // the back key keeps doing nothing in a hunt
  }

  void mouse(const WindowEvent& e) {
    Controls* controls = rt_.system<Controls>();
    if (e.type == WindowEventType::MouseWheel) {
      if (controls) controls->wheel(e.dy);
      return;
    }
    if (e.type == WindowEventType::MouseMotion) {
      // A drag that an on-screen control holds does not also turn the view.
      if (pointerEvent(ui::PointerKind::Move, ui::kMousePointer, Vec2(e.x, e.y)) && overlayHasMouse_) return;
      // Only a held pointer looks; a free one points at the buttons of the screen that is up.
      if (controls && rt_.device().pointerHeld()) controls->mouseMotion(e.dx, e.dy);
      return;
    }
    const bool down = e.type == WindowEventType::MouseButtonDown;
    if (e.button == MouseLeft && leftButtonTaken(down, Vec2(e.x, e.y))) return;
    if (controls) controls->mouseButton(e.button, down);
  }

  // A click on an interface button presses that button only; it does not also fire. While the
  // pointer is held for looking it waits under the crosshair, where no button lies, so a click
  // there fires.
  bool leftButtonTaken(bool down, Vec2 at) {
    const bool taken = pointerEvent(down ? ui::PointerKind::Down : ui::PointerKind::Up, ui::kMousePointer, at);
    ui::UIInput* ui = rt_.system<ui::UIInput>();
    const bool onWidget = down && ui && ui->widgetAt(at);
    if (down) overlayHasMouse_ = taken || onWidget;
    if (taken || onWidget || (!down && overlayHasMouse_)) {
      if (!down) overlayHasMouse_ = false;
      return true;
    }
    return false;
  }

  void finger(const WindowEvent& e) {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    const Vec2 at(e.x * static_cast<float>(w), e.y * static_cast<float>(h));
    const int id = fingerPointer(e.id);
    const ui::PointerKind kind = e.type == WindowEventType::FingerDown     ? ui::PointerKind::Down
                                 : e.type == WindowEventType::FingerMotion ? ui::PointerKind::Move
                                                                           : ui::PointerKind::Up;
    pointerEvent(kind, id, at);
    if (kind == ui::PointerKind::Up) fingers_.erase(e.id);
  }

  void controller(const WindowEvent& e) { feedControllerEvent(rt_, e); }

  // Offers a pointer to the overlays (ad card, banners, touch controls), then to the widgets.
  // True when an overlay took it. The mouse's motion reaches neither while it steers the view.
  bool pointerEvent(ui::PointerKind kind, int id, Vec2 at) {
    ui::UIInput* pointer = rt_.system<ui::UIInput>();
    if (!pointer) return false;
    if (id == ui::kMousePointer && rt_.device().pointerHeld() && kind == ui::PointerKind::Move) return false;
    if (ui::handleOverlayPointer(*pointer, kind, id, at)) return true;
    switch (kind) {
      case ui::PointerKind::Down:
        pointer->pointerDown(id, at);
        break;
      case ui::PointerKind::Move:
        pointer->pointerMove(id, at);
        break;
      case ui::PointerKind::Up:
        pointer->pointerUp(id, at);
        break;
      case ui::PointerKind::Cancel:
        pointer->cancelPointers();
        break;
    }
    return false;
  }
  // Fingers get small pointer ids of their own, apart from the mouse's.
  int fingerPointer(std::int64_t finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    int id = 1;
    for (bool taken = true; taken; ++id) {
      taken = false;
      for (const auto& [f, used] : fingers_) taken = taken || used == id;
      if (!taken) break;
    }
    fingers_[finger] = id;
    return id;
  }

  Runtime& rt_;
  Window& window_;
  std::map<int, bool> keys_;
  std::map<std::int64_t, int> fingers_;
  bool overlayHasMouse_ = false;  // an overlay took the last left-button press
};

// Where the sound is heard from: the camera the player looks through.
void placeListener() {
  if (ViewCamera* camera = ViewCamera::main()) {
    const Transform& t = camera->transform();
    audioMixer().setListener(t.position(), t.forward(), t.up());
  }
}

}  // namespace

namespace {

// One window run: the window, the renderer and what each frame feeds and draws.
class WindowLoop {
 public:
  explicit WindowLoop(Session& s)
      : s_(s),
        o_(s.options()),
        rt_(s.runtime()),
        screenshot_(!o_.screenshot.empty()),
        // A screenshot without a frame count shows the first frame.
        lastFrame_(o_.frames ? *o_.frames : (screenshot_ ? 1 : -1)),
        feed_(rt_, window_) {}

  // Opens the window and the renderer; 0, or the exit code after a one-line error.
  int open() {
    WindowSettings settings;
    settings.width = o_.width;
    settings.height = o_.height;
    settings.fullscreen = o_.fullscreen;
    settings.vsync = o_.vsync && !screenshot_;
    std::string error;
    if (!window_.open(settings, &error)) {
      std::fprintf(stderr, "skyhunt: cannot open the game window: %s (use --headless to run without one)\n",
                   error.c_str());
      return 1;
    }
    if (!renderer_.init(&error)) {
      std::fprintf(stderr, "skyhunt: cannot start the renderer: %s\n", error.c_str());
      renderer_.shutdown();
      return 1;
    }
    opened_ = true;
    // A hit buzzes the game controllers in use (the player's vibration setting decides).
    rt_.device().onVibrate = [this](int ms) { window_.rumble(ms); };
    return 0;
  }

  int run() {
    // Store pages open in the player's browser (a screenshot run only logs them, as headless does).
    rt_.device().setLaunchBrowser(!screenshot_);
    // Without a working swap interval, frames are paced to 60 a second rather than spun flat out.
    paced_ = o_.vsync && !screenshot_;
    paceSeconds_ = window_.vsync() ? 1.0 / 250.0 : 1.0 / 60.0;
    previous_ = WallClock::now();
    while (!feed_.app.quit && frame()) {
    }
    if (o_.stats) stats_.printSummary(rt_.scenes().activeName());
    return code_;
  }

  ~WindowLoop() {
    rt_.device().onVibrate = nullptr;
    audioMixer().setSuspended(false);
    if (opened_) renderer_.shutdown();
    window_.close();
  }

 private:
  // One frame: events, the away hold, the game step and the picture. False when the run ends.
  bool frame() {
    for (const WindowEvent& e : window_.pollEvents()) feed_.handle(e);
    if (feed_.app.quit) return false;
    // A screenshot run under a display server without a window manager may never get focus;
    // only the app going to the background holds it.
    const bool awayNow = feed_.app.background || (feed_.focusLost && !screenshot_);
    away_.update(rt_, awayNow);
    // The game's sleep time-out: a hunt keeps the screen on while the player is there.
    window_.keepScreenOn(rt_.device().sleepTimeout() == SleepTimeout::Never && !awayNow);

    const WallClock::time_point now = WallClock::now();
    const double elapsed = std::chrono::duration<double>(now - previous_).count();
    previous_ = now;
    if (feed_.app.background) {
      // Nothing may be drawn while the app is in the background; wait for it to come back.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return true;
    }
    const bool held = rt_.device().pointerHeld() && !awayNow;
    window_.setRelativeMouse(held);
    // (Not between the press and the release of a button the mouse went down on: its release
    // must come where its press did.)
    if (held && !feed_.mouseOnInterface()) window_.centrePointer();
    stepAndDraw(elapsed);

    const bool last = (lastFrame_ >= 0 && static_cast<long long>(rt_.time().frame) >= lastFrame_) || s_.finished();
    if (last && screenshot_) writeScreenshot();
    window_.swapBuffers();
    if (last) return false;
    pace(now);
    return true;
  }

  void stepAndDraw(double elapsed) {
    window_.drawableSize(width_, height_);
    if (auto* pointer = rt_.system<ui::UIInput>())
      pointer->setScreenSize(static_cast<float>(width_), static_cast<float>(height_));
    const float step = screenshot_ ? kScreenshotStep : std::clamp(static_cast<float>(elapsed), 0.0f, kMaxStep);
    rt_.frame(step);
    placeListener();
    scene_.draw(renderer_, rt_, width_, height_);
    if (o_.stats) {
      stats_.frame(renderer_, elapsed);
      stats_.maybePrint(rt_.scenes().activeName());
    }
  }

  void writeScreenshot() {
    std::string error;
    if (renderer_.saveScreenshot(o_.screenshot, &error)) {
      std::printf("[screenshot] %dx%d frame %llu of scene \"%s\" written to %s\n", width_, height_, rt_.time().frame,
                  rt_.scenes().activeName().c_str(), o_.screenshot.c_str());
    } else {
      std::fprintf(stderr, "skyhunt: %s\n", error.c_str());
      code_ = 1;
    }
  }

  void pace(WallClock::time_point frameStart) const {
    if (!paced_) return;
    const auto due =
        frameStart + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(paceSeconds_));
    if (WallClock::now() < due) std::this_thread::sleep_until(due);
  }

  Session& s_;
  const Options& o_;
  Runtime& rt_;
  const bool screenshot_;
  const long long lastFrame_;
  Window window_;
  Renderer renderer_;
  SceneDraw scene_;
  EventFeed feed_;
  AwayPause away_;
  StatsLine stats_;
  bool opened_ = false;
  bool paced_ = false;
  double paceSeconds_ = 1.0 / 60.0;
  WallClock::time_point previous_;
  int width_ = 0, height_ = 0;
  int code_ = 0;
};

}  // namespace

int runWindow(Session& s) {
  WindowLoop loop(s);
  if (const int code = loop.open()) return code;
  return loop.run();
}

}  // namespace sky
