#pragma once
// The animation facility's part in the frame: after all behaviour work of a frame, every active
// Animator picks its state, then every active ClipPlayer advances by the frame's game time (or
// real time, if it asks for it) and moves its object, before the frame is drawn.
#include <vector>

#include "platform/core/Runtime.h"

namespace sky {

class AnimationSystem : public Subsystem {
 public:
  explicit AnimationSystem(Runtime& rt) : rt_(rt) {}
  void frameEnd() override;

 private:
  Runtime& rt_;
  std::vector<Component*> found_;
};

}  // namespace sky
