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
#include "platform/window/AwayPause.h"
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

  bool quit = false;
  bool background = false;  // the app is in the background (draw nothing)
  bool focusLost = false;

  void handle(const WindowEvent& e) {
    Controls* controls = rt_.system<Controls>();
    ui::UIInput* pointer = rt_.system<ui::UIInput>();
    Device& device = rt_.device();
    switch (e.type) {
      case WindowEventType::Quit:
        quit = true;
        break;
      case WindowEventType::Resized:
        if (pointer) pointer->setScreenSize(static_cast<float>(e.width), static_cast<float>(e.height));
        break;
      case WindowEventType::FocusLost:
        focusLost = true;
        letGo();
        break;
      case WindowEventType::FocusGained:
        focusLost = false;
        break;
      case WindowEventType::WillEnterBackground:
      case WindowEventType::DidEnterBackground:
        background = true;
        letGo();
        break;
      case WindowEventType::WillEnterForeground:
      case WindowEventType::DidEnterForeground:
        background = false;
        break;
      case WindowEventType::LowMemory:
        break;
      case WindowEventType::KeyDown:
        if (e.repeat) break;
        if (e.key == KeyF11 || (e.key == KeyReturn && (keys_.count(KeyLeftAlt) || keys_.count(KeyRightAlt)))) {
          window_.toggleFullscreen();
          break;
        }
        keys_[e.key] = true;
        if (controls) controls->keyEvent(e.key, true);
        device.pressKey(e.key);
        break;
      case WindowEventType::KeyUp:
        if (!keys_.erase(e.key)) break;
        if (controls) controls->keyEvent(e.key, false);
        device.releaseKey(e.key);
        break;
      case WindowEventType::MouseMotion:
        // A drag that an on-screen control holds does not also turn the view.
        if (pointerEvent(ui::PointerKind::Move, ui::kMousePointer, Vec2(e.x, e.y)) && overlayHasMouse_) break;
        if (controls) controls->mouseMotion(e.dx, e.dy);
        break;
      case WindowEventType::MouseButtonDown:
      case WindowEventType::MouseButtonUp: {
        const bool down = e.type == WindowEventType::MouseButtonDown;
        if (e.button == MouseLeft) {
          const bool taken =
              pointerEvent(down ? ui::PointerKind::Down : ui::PointerKind::Up, ui::kMousePointer, Vec2(e.x, e.y));
          // A click on an interface button presses that button only; it does not also fire.
          ui::UIInput* ui = rt_.system<ui::UIInput>();
          const bool onWidget = down && !rt_.device().pointerLocked() && ui && ui->widgetAt(Vec2(e.x, e.y));
          if (down) overlayHasMouse_ = taken || onWidget;
          if (taken || onWidget || (!down && overlayHasMouse_)) {
            if (!down) overlayHasMouse_ = false;
            break;
          }
        }
        if (controls) controls->mouseButton(e.button, down);
        break;
      }
      case WindowEventType::MouseWheel:
        if (controls) controls->wheel(e.dy);
        break;
      case WindowEventType::FingerDown:
      case WindowEventType::FingerMotion:
      case WindowEventType::FingerUp: {
        int w = 0, h = 0;
        window_.drawableSize(w, h);
        const Vec2 at(e.x * static_cast<float>(w), e.y * static_cast<float>(h));
        const int id = fingerPointer(e.id);
        const ui::PointerKind kind = e.type == WindowEventType::FingerDown     ? ui::PointerKind::Down
                                     : e.type == WindowEventType::FingerMotion ? ui::PointerKind::Move
                                                                               : ui::PointerKind::Up;
        pointerEvent(kind, id, at);
        if (kind == ui::PointerKind::Up) fingers_.erase(e.id);
        break;
      }
      case WindowEventType::ControllerAdded:
        break;
      case WindowEventType::ControllerRemoved:
        if (controls) controls->releaseDevices();
        break;
      case WindowEventType::ControllerAxisMoved:
        if (controls && e.axis != ControllerAxis::Unknown) controls->controllerAxis(static_cast<int>(e.axis), e.value);
        break;
      case WindowEventType::ControllerButtonDown:
      case WindowEventType::ControllerButtonUp:
        if (controls) controls->controllerButton(e.button, e.type == WindowEventType::ControllerButtonDown);
        // The controller's Back button is the back key, as on a phone.
        if (e.button == static_cast<int>(ControllerButton::Back)) {
          if (e.type == WindowEventType::ControllerButtonDown)
            device.pressKey(KeyEscape);
          else
            device.releaseKey(KeyEscape);
        }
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
  // Offers a pointer to the overlays (ad card, banners, touch controls), then to the widgets.
  // True when an overlay took it. The mouse reaches neither while it steers the view.
  bool pointerEvent(ui::PointerKind kind, int id, Vec2 at) {
    ui::UIInput* pointer = rt_.system<ui::UIInput>();
    if (!pointer) return false;
    if (id == ui::kMousePointer && rt_.device().pointerLocked() && kind != ui::PointerKind::Up) return false;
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

int runWindow(Session& s) {
  const Options& o = s.options();
  Runtime& rt = s.runtime();
  const bool screenshot = !o.screenshot.empty();
  // A screenshot without a frame count shows the first frame.
  const long long lastFrame = o.frames ? *o.frames : (screenshot ? 1 : -1);

  Window window;
  WindowSettings settings;
  settings.width = o.width;
  settings.height = o.height;
  settings.fullscreen = o.fullscreen;
  settings.vsync = o.vsync && !screenshot;
  std::string error;
  if (!window.open(settings, &error)) {
    std::fprintf(stderr, "skyhunt: cannot open the game window: %s (use --headless to run without one)\n",
                 error.c_str());
    return 1;
  }
  Renderer renderer;
  if (!renderer.init(&error)) {
    std::fprintf(stderr, "skyhunt: cannot start the renderer: %s\n", error.c_str());
    renderer.shutdown();
    return 1;
  }

  // Store pages open in the player's browser (a screenshot run only logs them, as headless does).
  rt.device().setLaunchBrowser(!screenshot);
  int width = 0, height = 0;
  SceneDraw scene;
  EventFeed feed(rt, window);
  AwayPause away;
  StatsLine stats;
  // Without a working swap interval, frames are paced to 60 a second rather than spun flat out.
  const bool paced = o.vsync && !screenshot;
  const double paceSeconds = window.vsync() ? 1.0 / 250.0 : 1.0 / 60.0;

  int code = 0;
  WallClock::time_point previous = WallClock::now();
  while (!feed.quit) {
    for (const WindowEvent& e : window.pollEvents()) feed.handle(e);
    if (feed.quit) break;
    // A screenshot run under a display server without a window manager may never get focus;
    // only the app going to the background holds it.
    const bool awayNow = feed.background || (feed.focusLost && !screenshot);
    away.update(rt, awayNow);

    const WallClock::time_point now = WallClock::now();
    const double elapsed = std::chrono::duration<double>(now - previous).count();
    previous = now;
    if (feed.background) {
      // Nothing may be drawn while the app is in the background; wait for it to come back.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }

    window.setRelativeMouse(rt.device().pointerLocked() && !awayNow);

    window.drawableSize(width, height);
    if (auto* pointer = rt.system<ui::UIInput>())
      pointer->setScreenSize(static_cast<float>(width), static_cast<float>(height));
    const float step = screenshot ? kScreenshotStep : std::clamp(static_cast<float>(elapsed), 0.0f, kMaxStep);
    rt.frame(step);
    placeListener();

    scene.draw(renderer, rt, width, height);
    if (o.stats) {
      stats.frame(renderer, elapsed);
      stats.maybePrint(rt.scenes().activeName());
    }

    const bool last = (lastFrame >= 0 && static_cast<long long>(rt.time().frame) >= lastFrame) || s.finished();
    if (last && screenshot) {
      if (renderer.saveScreenshot(o.screenshot, &error)) {
        std::printf("[screenshot] %dx%d frame %llu of scene \"%s\" written to %s\n", width, height, rt.time().frame,
                    rt.scenes().activeName().c_str(), o.screenshot.c_str());
      } else {
        std::fprintf(stderr, "skyhunt: %s\n", error.c_str());
        code = 1;
      }
    }
    window.swapBuffers();
    if (last) break;

    if (paced) {
      const auto due =
          now + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(paceSeconds));
      if (WallClock::now() < due) std::this_thread::sleep_until(due);
    }
  }

  if (o.stats) stats.printSummary(rt.scenes().activeName());
  audioMixer().setSuspended(false);
  renderer.shutdown();
  window.close();
  return code;
}

}  // namespace sky
