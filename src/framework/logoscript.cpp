/*
 * Runs the timed start: the save is loaded first, then a real-time wait and a game-time fallback
 * both lead to nextScene, which a subclass can override. PlaceServices builds the services object
 * without running the logo scene.
 */
#include "framework/logoscript.h"

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "rewards/AdsService.h"
#include "state/DataCentre.h"

namespace sky {

void logoscript::onFirstFrame() {
  DataCentre::Load();
  startRoutine(waitAndLoad());
  rt().device().setSleepTimeout(SleepTimeout::Never);
  // Fallback by name on game time, should the real-time wait ever be held up.
  callLater("LoadNext", 1.5f);
}

Task logoscript::waitAndLoad() {
  co_await waitRealSeconds(1.2);
  rt().scenes().load(nextScene());
}

void logoscript::LoadNext() {
  // If the load asked for at 1.2 s is still pending when the 1.5 s call arrives, a second request
  // is skipped.
  if (!rt().scenes().loadPending()) rt().scenes().load(nextScene());
}

bool logoscript::PlaceServices(Runtime& rt) {
  if (AdsService::Instance()) return true;
  Scenes& scenes = rt.scenes();
  if (scenes.buildList().empty()) return false;
  const std::shared_ptr<const SceneDoc> logo = scenes.doc(scenes.buildList().front());
  if (!logo) return false;
  const auto it = logo->templates.find("Services");
  if (it == logo->templates.end()) return false;
  buildFromDesc(rt, logo, it->second, nullptr, nullptr, nullptr);
  // Building the template does not prove a service registered itself, so the instance is checked
  // again.
  return AdsService::Instance() != nullptr;
}

static const bool registered =
    registerComponent<logoscript>("logoscript", [](auto& t) { t.op("LoadNext", &logoscript::LoadNext); });

}  // namespace sky
