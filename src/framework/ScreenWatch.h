#pragma once
// Writes a log line each time its object is shown or hidden, with the real time, so a run shows
// when each screen came and went.
#include <string>

#include "platform/core/Component.h"

namespace sky {

class ScreenWatch : public Component {
 public:
  // The name written in the lines; the object's name when empty.
  std::string label;

  void onShow() override;
  void onHide() override;

 private:
  void write(const char* what) const;
};

}  // namespace sky
