#pragma once
// Tells the player, once a run, that progress could not be saved (a full device): a short
// notice across the top of the screen, above every other canvas, rather than log lines nobody
// reads. It lets the pointer through and goes after a few seconds.
#include <string>

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"

namespace sky::ui {

class SaveNotice : public Subsystem {
 public:
  explicit SaveNotice(Runtime& rt) : rt_(rt) {}
  // Real seconds the notice stays.
  static constexpr double kShownSeconds = 5.0;
  // The text shown for a save that failed for `reason` ("the device is full").
  static std::string textFor(const std::string& reason);
  // The notice on screen now (empty otherwise).
  SceneObject* shown() const { return card_.get(); }

  void frameEnd() override;

 private:
  Runtime& rt_;
  bool told_ = false;
  double until_ = 0;
  ObjectRef card_;
};

}  // namespace sky::ui
