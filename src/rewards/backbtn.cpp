#include "rewards/backbtn.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "rewards/AdsService.h"

namespace sky {

void backbtn::back_btn() {
  // A panel missing from the scene is skipped; the video request still goes out.
  if (SceneObject* o = panel_open.get()) o->setActive(true);
  if (SceneObject* c = panel_close.get()) c->setActive(false);
  if (AdsService* ads = AdsService::Instance()) ads->RequestRewardBasedVideo();
}

static const bool registered = registerComponent<backbtn>("backbtn", [](auto& t) {
  t.field("panel_open", &backbtn::panel_open)
      .field("panel_close", &backbtn::panel_close)
      .op("back_btn", &backbtn::back_btn);
});

}  // namespace sky
