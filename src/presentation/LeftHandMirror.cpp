/*
 * Takes a copy of each listed widget's layout on the first frame, then writes that copy or its
 * mirror image back whenever the left-handed setting changes. Mirroring starts from the copy, not
 * from the current layout, so repeated switching cannot drift.
 */
#include "presentation/LeftHandMirror.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIRect.h"
#include "presentation/PlayerSettings.h"

namespace sky {

ui::RectLayout LeftHandMirror::mirrored(const ui::RectLayout& l) {
  ui::RectLayout m = l;
  // The two edges trade places: anchors 0.1 to 0.3 become 0.7 to 0.9, so min stays below max.
  m.anchorMin.x = 1.0f - l.anchorMax.x;
  m.anchorMax.x = 1.0f - l.anchorMin.x;
  m.pivot.x = 1.0f - l.pivot.x;
  m.position.x = -l.position.x;
  return m;
}

void LeftHandMirror::onFirstFrame() {
  placed_.clear();
  for (const ObjectRef& w : widgets) {
    const ui::UIRect* r = w.get() ? w.get()->get<ui::UIRect>() : nullptr;
    // A widget that is gone still gets an entry, which keeps placed_[i] matched to widgets[i].
    placed_.push_back(r ? r->layout() : ui::RectLayout{});
  }
}

void LeftHandMirror::onStep() {
  const bool want = PlayerSettings::current().leftHanded != 0;
  if (want == mirroredNow_) return;
  mirroredNow_ = want;
  for (std::size_t i = 0; i < widgets.size() && i < placed_.size(); ++i) {
    SceneObject* o = widgets[i].get();
    if (ui::UIRect* r = o ? o->get<ui::UIRect>() : nullptr) r->setLayout(want ? mirrored(placed_[i]) : placed_[i]);
  }
}

static const bool registered =
    registerComponent<LeftHandMirror>("LeftHandMirror", [](auto& t) { t.field("widgets", &LeftHandMirror::widgets); });

}  // namespace sky
