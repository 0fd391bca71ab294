#pragma once
// Holds the game while the player is away from it (the window lost focus, or the app went to
// the background): game time stops and the hunt's look control is switched off, as the pause
// screen does, and sound is held. When the player returns, a game that was running runs
// again; one that was already stopped (pause screen, level over) is left as it was.
namespace sky {

class Runtime;

class AwayPause {
 public:
  // Call once per frame, before the runtime's frame, with whether the player is away now.
  void update(Runtime& rt, bool away);
  bool holding() const { return holding_; }

 private:
  void hold(Runtime& rt);
  void release(Runtime& rt);
  bool holding_ = false;
  float savedScale_ = 0.0f;  // the time scale to give back; 0 when the game was already stopped
};

// Calls the operation `op` (no argument) on every active, enabled component of the type named
// `typeName`; returns how many were called. Unknown types and operations call nothing.
int callOnEach(Runtime& rt, const char* typeName, const char* op);

}  // namespace sky
