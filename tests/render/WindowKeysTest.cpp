// Key events carry ASCII codes (or the game's own codes) instead of SDL's.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window/Window.h"

namespace sky {
namespace {

TEST(WindowKeys, SdlKeysMapToTheGamesCodes) {
  // Several keys may share a code: Escape and Android's back key both give 27, Return and the
  // keypad's Enter both 13. Keys the game has no code for must come out as KeyUnknown.
  const std::pair<int, int> cases[] = {
      {SDLK_ESCAPE, 27},
      {SDLK_AC_BACK, 27},
      {SDLK_a, 'a'},
      {SDLK_z, 'z'},
      {SDLK_0, '0'},
      {SDLK_SPACE, ' '},
      {SDLK_RETURN, 13},
      {SDLK_KP_ENTER, 13},
      {SDLK_KP_5, '5'},
      {SDLK_TAB, 9},
      {SDLK_BACKSPACE, 8},
      {SDLK_UP, KeyUp},
      {SDLK_LEFT, KeyLeft},
      {SDLK_LSHIFT, KeyLeftShift},
      {SDLK_F1, KeyF1},
      {SDLK_F12, KeyF12},
      {SDLK_CAPSLOCK, KeyUnknown},
      {SDLK_PRINTSCREEN, KeyUnknown},
  };
  for (const auto& [sdl, expected] : cases) EXPECT_EQ(keyFromSdl(sdl), expected) << "SDL key " << sdl;
}

// Calls a window that was never opened; swapBuffers and close need only return without crashing.
TEST(WindowKeys, ClosedWindowIsHarmless) {
  Window w;
  EXPECT_FALSE(w.isOpen());
  EXPECT_TRUE(w.pollEvents().empty());
  // Starting from -1 shows that drawableSize really wrote the zeros.
  int width = -1, height = -1;
  w.drawableSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_FALSE(w.setFullscreen(true));
  EXPECT_FALSE(w.setVsync(true));
  w.swapBuffers();
  w.close();
}

}  // namespace
}  // namespace sky
