/*
 * Drives the classic main menu, the pause panel of the six-level hunt, links between scenes, the
 * coin labels and the effects switch. Button methods change a stored key or a flag, and the step
 * methods read that state again each frame and set panels, mutes and the time scale from it. The
 * screens therefore need no change events, and a switch written by one of them is picked up by the
 * others at their next step. Methods that leave a scene set the time scale to 1 before they start
 * the load.
 */
#include "classic/Menus.h"

#include <algorithm>

#include "classic/ClassicKeys.h"
#include "frontend/StorePages.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "state/DataCentre.h"

namespace sky {

using namespace classic;

// ---------------------------------------------------------------- classic main menu

void FunctionScript::onFirstFrame() {
  settle();
  // A hunt left while paused or finished may have stopped time.
  rt().setTimeScale(1);
}

// The stored values are inverted: 1 means off. Sound() therefore silences the effects and
// SoundOff() brings them back, and Music() and MusicOff() work the same way on their key.
void FunctionScript::Sound() { writeInt(kSound, 1); }
void FunctionScript::SoundOff() { writeInt(kSound, 0); }
void FunctionScript::Music() { writeInt(kMusic, 1); }
void FunctionScript::MusicOff() { writeInt(kMusic, 0); }
void FunctionScript::MoreGames() { StorePages::openPublisherPage(moregamesurl); }
void FunctionScript::Rate() { StorePages::openGamePage(rateurl); }
void FunctionScript::ExitYes() { rt().device().quit(); }

void FunctionScript::onStep() {
  // Only 1 counts as off; any other stored value leaves the effects on. Exactly one button of each
  // pair is visible, so a press swaps them at the next step.
  const bool soundOffNow = readInt(kSound) == 1;
  show(sound, !soundOffNow);
  show(soundOff, soundOffNow);
  const bool musicMuted = readInt(kMusic) == 1;
  followMusic(mainCamera);
  show(music, !musicMuted);
  show(musicOff, musicMuted);
  show(MainMenuPanel, !isExit);
  show(ExitMenuPanel, isExit);
}

// ---------------------------------------------------------------- six-level hunt pause

void PauseResume::onFirstFrame() {
  settle();
  isPause = false;
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void PauseResume::resume() {
  // Time runs at once, without waiting for the next onStep() to derive it from the flag.
  rt().setTimeScale(1);
  isPause = false;
}

void PauseResume::mainMenu() {
  rt().setTimeScale(1);
  loadLater("Menu");
}

void PauseResume::restart() {
  rt().setTimeScale(1);
  // The active scene is named explicitly, so a restart goes through the same delayed load as any
  // other link.
  loadLater(rt().scenes().activeName());
}

void PauseResume::onStep() {
  followMusic(mainCamera);
  // Written every step from isPause alone, so a scale set elsewhere lasts only until this step. To
  // pause the hunt, setting the flag is enough.
  rt().setTimeScale(isPause ? 0 : 1);
  show(pausePanel, isPause);
  show(mainPanel, !isPause);
}

// ---------------------------------------------------------------- links and balance

void SceneLink::Open(std::string scene) {
  // Checked before anything changes: an unknown name leaves the time scale and the current scene
  // as they were.
  if (rt().scenes().indexOf(scene) < 0) {
    Log::warning("SceneLink: \"" + scene + "\" is not a scene of the game");
    return;
  }
  rt().setTimeScale(1);
  loadLater(std::move(scene));
}

// Brings the stored balance in before onStep() starts to show it.
void CoinsLabel::onFirstFrame() { DataCentre::Load(); }

void CoinsLabel::onStep() {
  auto put = [](const ObjectRef& o, int value) {
    SceneObject* holder = o.get();
    ui::Text* t = holder ? holder->getInChildren<ui::Text>(true) : nullptr;
    const std::string s = std::to_string(value);
    // Runs every frame for both labels, so the text is touched only when the number has changed.
    // An unset label is passed over.
    if (t && t->text != s) t->text = s;
  };
  put(coins, DataCentre::Coins);
  put(score, DataCentre::BirdHunted);
}

void SoundSwitch::onStep() {
  // Reduced to 0 or 1 so that it compares cleanly with applied_; a stored 5, for instance, reads
  // as on.
  const int off = readInt(kSound) == 1 ? 1 : 0;
  std::vector<Component*> found;
  rt().collect(TypeInfo::of<AudioSource>(), found, false);
  // Sources spawned since (a gun's shot, a new animal) take the switch too.
  if (off == applied_ && found.size() == sources_) return;
  // Both values are remembered for the next step's comparison; without them every source would be
  // walked each frame.
  applied_ = off;
  sources_ = found.size();
  for (Component* c : found) {
    SceneObject* o = &c->object();
    // Sources on the listed music objects are left alone, because they answer to the "Music" key
    // and not to this one.
    const bool isMusic = std::any_of(music.begin(), music.end(), [o](const ObjectRef& m) { return m.get() == o; });
    // The cast holds because collect() was asked for AudioSource components only.
    if (!isMusic) static_cast<AudioSource*>(c)->mute = off == 1;
  }
}

static const bool registered = [] {
  registerComponent<FunctionScript>("FunctionScript", [](auto& t) {
    using F = FunctionScript;
    // The template keyword is required because the type of t depends on the lambda's auto
    // parameter.
    t.template base<ClassicScreen>()
        .field("sound", &F::sound)
        .field("soundOff", &F::soundOff)
        .field("music", &F::music)
        .field("musicOff", &F::musicOff)
        .field("mainCamera", &F::mainCamera)
        .field("MainMenuPanel", &F::MainMenuPanel)
        .field("ExitMenuPanel", &F::ExitMenuPanel)
        .field("isExit", &F::isExit)
        .field("moregamesurl", &F::moregamesurl)
        .field("rateurl", &F::rateurl)
        .op("Play", &F::Play)
        .op("Sound", &F::Sound)
        .op("SoundOff", &F::SoundOff)
        .op("Music", &F::Music)
        .op("MusicOff", &F::MusicOff)
        .op("MoreGames", &F::MoreGames)
        .op("Rate", &F::Rate)
        .op("Exit", &F::Exit)
        .op("ExitYes", &F::ExitYes)
        .op("ExitNo", &F::ExitNo)
        .op("BannerFunc", &F::BannerFunc);
  });
  registerComponent<PauseResume>("PauseResume", [](auto& t) {
    t.template base<ClassicScreen>()
        .field("mainPanel", &PauseResume::mainPanel)
        .field("pausePanel", &PauseResume::pausePanel)
        .field("mainCamera", &PauseResume::mainCamera)
        .field("isPause", &PauseResume::isPause)
        .op("pause", &PauseResume::pause)
        .op("resume", &PauseResume::resume)
        .op("mainMenu", &PauseResume::mainMenu)
        .op("restart", &PauseResume::restart);
  });
  registerComponent<SceneLink>("SceneLink", [](auto& t) {
    t.template base<ClassicScreen>()
        .op("OpenClassic", &SceneLink::OpenClassic)
        .op("OpenBirdLine", &SceneLink::OpenBirdLine)
        .op("Open", &SceneLink::Open);
  });
  registerComponent<CoinsLabel>(
      "CoinsLabel", [](auto& t) { t.field("coins", &CoinsLabel::coins).field("score", &CoinsLabel::score); });
  registerComponent<SoundSwitch>("SoundSwitch", [](auto& t) { t.field("music", &SoundSwitch::music); });
  return true;
}();

}  // namespace sky
