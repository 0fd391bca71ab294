// Window start-up: what Skyhunt adds (shaders, font atlas, the first scene and its first drawn
// frame) on top of a bare SDL2 window with an OpenGL ES 3 context, both taken in turn in the same
// run (five rounds, medians). An ordinary frame's drawing is reported beside it, and the share less
// that draw: under a software rasteriser (Xvfb) drawing one frame is most of the first frame's time.
// Needs a display: run under xvfb-run where there is none.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/render/Font.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDraw.h"
#include "platform/window/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kWidth = 1280, kHeight = 720;

double msSince(Clock::time_point& t) {
  const auto now = Clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - t).count();
  t = now;
  return ms;
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The baseline: SDL's video, a window, an ES 3.0 context, one cleared frame shown. False without a display.
bool bareWindow(double& ms) {
  auto t = Clock::now();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
  if (c == nullptr) {
    if (w) SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  SDL_GL_MakeCurrent(w, c);
  SDL_GL_SetSwapInterval(0);
  glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(w);
  glFinish();
  ms = msSince(t);
  SDL_GL_DeleteContext(c);
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return true;
}

struct OwnShare {
  double window = 0, renderer = 0, scene = 0, firstFrame = 0, firstDraw = 0, nextDraw = 0;
};

// The game's own start: the same window through our Window, then the renderer (shaders and font
// atlas), the first scene ("Logo") and its first frame drawn and shown.
bool gameStart(OwnShare& out) {
  sky::Log::setQuiet(true);
  auto t = Clock::now();
  sky::Window window;
  sky::WindowSettings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.vsync = false;
  std::string error;
  if (!window.open(settings, &error)) return false;
  out.window = msSince(t);
  sky::Renderer renderer;
  if (!renderer.init(&error)) return false;
  out.renderer = msSince(t);
  sky::RuntimeOptions o;
  o.headless = false;
  o.scenesDir = std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
  auto runtime = std::make_unique<sky::Runtime>(o);
  runtime->scenes().loadNow("Logo");
  out.scene = msSince(t);
  sky::SceneDraw draw;
  int w = 0, h = 0;
  window.drawableSize(w, h);
  runtime->frame(1.0f / 60.0f);
  out.firstFrame = msSince(t);
  draw.draw(renderer, *runtime, w, h);
  window.swapBuffers();
  glFinish();
  out.firstDraw = msSince(t);
  // An ordinary frame's drawing, for scale (under a software rasteriser it is most of the first).
  std::vector<double> next;
  for (int k = 0; k < 5; ++k) {
    runtime->frame(1.0f / 60.0f);
    msSince(t);
    draw.draw(renderer, *runtime, w, h);
    window.swapBuffers();
    glFinish();
    next.push_back(msSince(t));
  }
  out.nextDraw = median(next);
  runtime.reset();
  renderer.shutdown();
  window.close();
  return true;
}

void BM_WindowStartupAgainstBareWindow(benchmark::State& state) {
  const std::string data =
      std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/skyhunt-bench-window";
  sky::DataDir::set(data);
  for (auto _ : state) {
    std::vector<double> bare, window, renderer, scene, first, drawn, next, own, startup;
    for (int i = 0; i < kRounds; ++i) {
      double b = 0;
      OwnShare s;
      if (!bareWindow(b) || !gameStart(s)) {
        state.SkipWithError("no display (run under xvfb-run) or no OpenGL ES 3 context");
        return;
      }
      bare.push_back(b);
      window.push_back(s.window);
      renderer.push_back(s.renderer);
      scene.push_back(s.scene);
      first.push_back(s.firstFrame);
      drawn.push_back(s.firstDraw);
      next.push_back(s.nextDraw);
      own.push_back(s.renderer + s.scene + s.firstFrame + s.firstDraw);
      startup.push_back(own.back() - s.nextDraw);
    }
    state.counters["bare_window_ms"] = median(bare);
    state.counters["our_window_ms"] = median(window);
    state.counters["shaders_and_font_ms"] = median(renderer);
    state.counters["scene_ms"] = median(scene);
    state.counters["first_frame_ms"] = median(first);
    state.counters["first_draw_ms"] = median(drawn);
    state.counters["next_draw_ms"] = median(next);
    state.counters["own_share_ms"] = median(own);
    state.counters["own_share_beyond_one_draw_ms"] = median(startup);
  }
}
BENCHMARK(BM_WindowStartupAgainstBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The font atlas on its own (no GL): what the renderer's start spends on text.
void BM_FontAtlas(benchmark::State& state) {
  for (auto _ : state) {
    sky::FontAtlas atlas;
    std::string error;
    if (!atlas.buildEmbedded(&error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(atlas.pixels().data());
  }
}
BENCHMARK(BM_FontAtlas)->Unit(benchmark::kMillisecond);

}  // namespace
