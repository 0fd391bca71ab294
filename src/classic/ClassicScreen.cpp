/*
 * Gives the classic screens their shared scene change, music switch and visibility helper. A
 * change runs through loadLater, which starts Load as a routine; loadStoredName first checks the
 * name.
 */
#include "classic/ClassicScreen.h"

#include "classic/ClassicKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"

namespace sky {

Task ClassicScreen::Load(std::string levelName) {
  rt().device().setBusyIndicator(true);
  // Waiting a frame keeps the load out of the frame that turns the indicator on.
  co_await nextFrame();
  rt().scenes().load(levelName);
}

// The routine takes the name by value, so it stays valid across the wait after the caller returns.
void ClassicScreen::loadLater(std::string levelName) { startRoutine(Load(std::move(levelName))); }

void ClassicScreen::loadStoredName(const std::string& levelName) {
  // An empty name reloads quietly; only an unknown one is logged.
  if (levelName.empty() || rt().scenes().indexOf(levelName) < 0) {
    if (!levelName.empty()) Log::warning("\"" + levelName + "\" is not a scene of the game; the hunt starts again");
    loadLater(rt().scenes().activeName());
    return;
  }
  loadLater(levelName);
}

void ClassicScreen::settle() { rt().device().setBusyIndicator(false); }

void ClassicScreen::followMusic(SceneObject* holder) {
  if (!holder) return;
  const bool muted = classic::readInt(classic::kMusic) == 1;
  if (AudioSource* a = holder->get<AudioSource>()) a->mute = muted;
}

void ClassicScreen::followMusic(const ObjectRef& holder) { followMusic(holder.get()); }

void ClassicScreen::show(const ObjectRef& o, bool visible) {
  // Compares the object's own flag, not its parents' state, and skips calls that would change
  // nothing.
  if (SceneObject* s = o.get(); s && s->ownActive() != visible) s->setActive(visible);
}

static const bool registered = registerAbstract<ClassicScreen>("ClassicScreen", [](auto&) {});

}  // namespace sky
