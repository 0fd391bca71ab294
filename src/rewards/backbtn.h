#pragma once
// A back control that swaps one panel for another and starts loading the next rewarded video,
// so a video is ready by the time the player reaches an offer.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace sky {

class backbtn : public Component {
 public:
  ObjectRef panel_open;   // shown by the back control
  ObjectRef panel_close;  // hidden by it

  void back_btn();
};

}  // namespace sky
