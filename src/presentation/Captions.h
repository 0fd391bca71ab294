#pragma once
// Captions for what is heard but not seen: with the captions setting on, a bird's call, a beast's
// cry or a shot from outside the view shows a short line with the side it came from
// ("<< Crow call", "Wolf cry >>", "Gunshot (behind)"). Sounds of the hunter's own (near the
// camera) and sounds in view get none.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/ui/Widgets.h"

namespace sky {

class AudioSource;

class CaptionsDisplay : public Component {
 public:
  Ref<ui::Text> label;
  float seconds = 2.5f;       // how long a caption stays
  float viewDegrees = 35.0f;  // a sound this far off the view's centre (to either side) is out of view

  void onShow() override;
  void onHide() override;
  void onStep() override;

  // The words for a clip ("call_crow" -> "Crow call"); empty for sounds that get no caption.
  static std::string wordsFor(const std::string& clip);
  // The caption for a sound at `at`, heard from `eye` looking along `forward`; empty in view.
  static std::string captionFor(const std::string& words, Vec3 eye, Vec3 forward, Vec3 at, float viewDegrees);

 private:
  void heard(const AudioSource& source, const std::string& clip);
  float left_ = 0;
};

}  // namespace sky
