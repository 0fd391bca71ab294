#pragma once
// One run of the game: the runtime, its first scene and the stop conditions, shared by the
// headless and the window builds.
#include <memory>
#include <string>

#include "app/Options.h"
#include "platform/core/Runtime.h"

namespace sky {

class Session {
 public:
  explicit Session(const Options& o);
  ~Session();

  // Loads the first scene (or the --hunt scene). On failure returns the exit code (1 for a
  // broken scene file, 2 for a bad argument) after printing a one-line error.
  int start();
  // Whether the run should stop before the next frame.
  bool finished() const;
  Runtime& runtime() { return *runtime_; }
  const Options& options() const { return options_; }

 private:
  Options options_;
  std::unique_ptr<Runtime> runtime_;
};

// The exit code of a headless run whose last save failed (its progress is lost).
inline constexpr int kUnsavedExitCode = 3;

// The headless run: frames of 1/60 s as fast as the machine allows.
int runHeadless(Session& s);
// The window run (SDL2 + OpenGL ES 3).
int runWindow(Session& s);

}  // namespace sky
