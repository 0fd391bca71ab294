#pragma once
// The display's own widgets follow the left-handed setting with the on-screen controls: each
// widget listed is mirrored left to right (anchors, pivot and offset) while the setting is on, and
// put back as the scene placed it when it is off.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Layout.h"

namespace sky {

class LeftHandMirror : public Component {
 public:
  std::vector<ObjectRef> widgets;

  void onFirstFrame() override;
  void onStep() override;

  // The layout seen in a mirror standing upright at the screen's middle.
  static ui::RectLayout mirrored(const ui::RectLayout& l);

 private:
  std::vector<ui::RectLayout> placed_;  // as the scene placed them, by widget
  bool mirroredNow_ = false;
};

}  // namespace sky
