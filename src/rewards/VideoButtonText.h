#pragma once
// The caption of a button that plays a rewarded video. While no video is ready it says so
// ("Video loading..."), so a press that cannot play one is not met by silence; once one has
// loaded it reads as the scene wrote it. The button stays pressable: a press with no video still
// asks for one.
#include <string>

#include "platform/core/Component.h"

namespace sky {

class VideoButtonText : public Component {
 public:
  std::string loadingText = "Video loading...";
  // The caption while a video is ready; empty takes the label's own text as the scene gives it.
  std::string readyText;

  void onFirstFrame() override;
  // After the frame's presses, so a press that used the video up is shown in the same frame.
  void onLateStep() override;
};

}  // namespace sky
