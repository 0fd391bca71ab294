/*
 * Each frame compares the button's label with the caption that fits the rewarded video's state and
 * rewrites it only when they differ.
 */
#include "rewards/VideoButtonText.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"

namespace sky {

namespace {
// Looked up on every call, so no label pointer is held between frames.
ui::Text* caption(SceneObject& o) { return o.getInChildren<ui::Text>(true); }
}  // namespace

void VideoButtonText::onFirstFrame() {
  ui::Text* t = caption(object());
  if (!t) return;
  // Must precede the onLateStep call below, which can overwrite the scene's caption with
  // loadingText.
  if (readyText.empty()) readyText = t->text;
  t->fit = true;  // the waiting words may be longer than the caption
  onLateStep();
}

void VideoButtonText::onLateStep() {
  ui::Text* t = caption(object());
  if (!t) return;
  const AdsService* ads = AdsService::Instance();
  // With no service, loadingText is chosen, as when no video is ready.
  const std::string& want = ads && ads->rewardedVideoReady() ? readyText : loadingText;
  if (t->text != want) t->text = want;
}

static const bool registered = registerComponent<VideoButtonText>("VideoButtonText", [](auto& t) {
  t.field("loadingText", &VideoButtonText::loadingText).field("readyText", &VideoButtonText::readyText);
});

}  // namespace sky
