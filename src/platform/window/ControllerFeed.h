#pragma once
// What a game controller's events do in the game: sticks, triggers and buttons feed the
// touch-control layer, Start presses the hunt's pause button, Back is the back key, and a
// controller that goes away lets go of everything it held.
#include "platform/core/Runtime.h"
#include "platform/window/Window.h"

namespace sky {

// Applies one controller event; other events are ignored.
void feedControllerEvent(Runtime& rt, const WindowEvent& e);

}  // namespace sky
