#pragma once
// The game played in a real window as a person plays it: started under a virtual display of its
// own (xvfb-run), its window found, the system pointer moved and clicked and keys typed there
// (xdotool), and what the game writes read back line by line while it runs (its log, where the
// script's `print` lines land, and its scene lines). Needs xvfb-run and xdotool (tools/setup.sh installs both).
#include <string>

#include "GameRunner.h"

namespace skytest {

// Whether xvfb-run is installed.
bool haveXvfb();

// Runs `command` (a shell line: the game and its arguments) to its end under a virtual display of
// its own, with a screen of `screen` ("WxHxDEPTH"). Window runs of the build take turns (xvfb-run
// picks its display number racily), and one whose display failed to start is tried again.
GameRun runUnderXvfb(const std::string& command, const std::string& screen);

// A rectangle in window pixels, origin top-left (as `print NAME rect` writes it).
struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  int centreX() const { return x + width / 2; }
  int centreY() const { return y + height / 2; }
};

class WindowPlayer {
 public:
  // Whether xvfb-run and xdotool are both installed.
  static bool available();

  // Starts `game` with `args` (written as in a shell line) in a window of `width` x `height` on a
  // fresh virtual display, keeping its files in `dir`; waits until its window is mapped. The run
  // should carry its own `--seconds` limit; it is ended when this object goes.
  WindowPlayer(const std::string& game, const std::string& args, int width, int height, const std::string& dir);
  ~WindowPlayer();
  WindowPlayer(const WindowPlayer&) = delete;
  WindowPlayer& operator=(const WindowPlayer&) = delete;

  // The game's window was found on the display.
  bool started() const { return !window_.empty(); }

  // Waits up to `seconds` for a line holding `text` among the lines written after those already
  // returned by an earlier wait; returns it, or "" when it did not come. Each wait moves on past
  // the line it returns, so waiting twice for the same text finds two lines.
  std::string waitFor(const std::string& text, double seconds = 30.0);
  // Forgets what was written so far: the next waits read only lines written after this call
  // (what a print says after a click, not before it).
  void skipWritten();
  // The rectangle of the next `print NAME rect` line (all zero when it did not come).
  WindowRect rectOf(const std::string& name, double seconds = 30.0);
  // Whether `text` appears anywhere in what the game wrote so far.
  bool wrote(const std::string& text) const;
  // Everything the game wrote so far.
  std::string output() const;

  // Moves the system pointer to window pixel (x, y) and clicks the left button there.
  void click(int x, int y);
  void clickOn(const WindowRect& r) { click(r.centreX(), r.centreY()); }
  // Types one key by its X name ("Escape", "p").
  void key(const std::string& name);

 private:
  std::string readAll() const;
  // Runs xdotool on the game's display; whether it succeeded.
  bool xdotool(const std::string& args) const;

  std::string dir_;
  std::string display_, auth_;
  std::string window_;
  int lock_ = -1;
  int runner_ = -1;       // the xvfb-run process
  std::size_t seen_ = 0;  // how far the waits have read the output
};

}  // namespace skytest
