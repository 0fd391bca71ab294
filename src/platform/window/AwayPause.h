#pragma once
// Holds the game while the player is away from it (the window lost focus, or the app went to
// the background): game time stops and the hunt's look control is switched off, as the pause
// screen does, and sound is held. When the player returns, a game that was running runs
// again; one that was already stopped (pause screen, level over) is left as it was. While held,
// a "Paused" card lies over the game, so a player who looks back sees why nothing moves.
#include "platform/core/Handle.h"

namespace sky {

class Runtime;

class AwayPause {
 public:
  // Call once per frame, before the runtime's frame, with whether the player is away now.
  void update(Runtime& rt, bool away);
  bool holding() const { return holding_; }
  // The card shown while held (empty otherwise).
  SceneObject* card() const { return card_.get(); }

 private:
  void hold(Runtime& rt);
  void release(Runtime& rt);
  bool holding_ = false;
  float savedScale_ = 0.0f;  // the time scale to give back; 0 when the game was already stopped
  ObjectRef card_;
};

// P and the controller's Start: presses the hunt display's pause button ("PauseButton") when one
// is shown and can be pressed; false otherwise.
bool pressPauseButton(Runtime& rt);

// Calls the operation `op` (no argument) on every active, enabled component of the type named
// `typeName`; returns how many were called. Unknown types and operations call nothing.
int callOnEach(Runtime& rt, const char* typeName, const char* op);

}  // namespace sky
