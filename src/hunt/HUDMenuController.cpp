#include "hunt/HUDMenuController.h"

#include "framework/LoadingScript.h"
#include "hunt/GameMaster.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/input/Controls.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/Widgets.h"

namespace sky {

void HUDMenuController::OnLevelComplete() {
  GameController::OnLevelComplete();
  // The last quarry's fall: the view closes in on it for a moment, and the gun in hand eases it
  // back to its field within a fraction of a second. Time runs on as before.
  if (ViewCamera* view = ViewCamera::main()) view->fieldOfView *= kKillCloseIn;
  callLater("ActiveComplete", 2.0f);
}

void HUDMenuController::OnLevelFailed() {
  Log::info("level fail");
  GameController::OnLevelFailed();
  callLater("ActiveFail", 0.3f);
}

void HUDMenuController::OnFreeTimeWatchVideo() {
  Log::info("watch video");
  GameController::OnFreeTimeWatchVideo();
  // GameMaster reports this with quarry alive and under 0.3 s on the clock, for example at 0.25 s,
  // and not again until watchVideoAb is set back to 1.
  callLater("ActiveWatchVideo", 0.0f);
}

void HUDMenuController::ActiveComplete() { SwitchNextMenu(LevelComplete.get()); }
void HUDMenuController::ActiveFail() { SwitchNextMenu(LevelFailed.get()); }
void HUDMenuController::ActiveWatchVideo() { SwitchNextMenu(FreeTimeWatchAd.get()); }

void HUDMenuController::FirePressed() {
  // The flag is static, so the reference is not needed to reach it; it only tells whether a hunt
  // driver exists.
  if (_gameMaster) GameMaster::isFiring = true;
}
void HUDMenuController::FireReleased() {
  if (_gameMaster) GameMaster::isFiring = false;
}
void HUDMenuController::ZoomPressed() {
  // Toggles on the press alone, so a release has no handler here.
  if (_gameMaster) GameMaster::isZooming = !GameMaster::isZooming;
}
void HUDMenuController::ReloadingPRessed() {
  if (_gameMaster) GameMaster::isReloading = true;
}
void HUDMenuController::ReloadingUnpressed() {
  if (_gameMaster) GameMaster::isReloading = false;
}

// Gives null for an empty holder, an unregistered type name or an object without that script, so
// callers need just one check.
Component* HUDMenuController::lookScript(const ObjectRef& holder, const char* type) {
  SceneObject* o = holder.get();
  const TypeInfo* t = TypeInfo::find(type);
  return o && t ? o->get(*t) : nullptr;
}

// The first object carrying a look script, switched-off ones included.
static ObjectRef lookHolder(const Runtime& rt, const char* type) {
  const TypeInfo* t = TypeInfo::find(type);
  if (!t) return {};
  std::vector<Component*> found;
  rt.collect(*t, found, false);
  return found.empty() ? ObjectRef{} : ObjectRef(&found.front()->object());
}

void HUDMenuController::setLook(bool on) {
  // The two scripts are handled separately: if one is missing, the other is still switched.
  if (Component* p = lookScript(player_rotate, kPlayerLook)) p->setEnabled(on);
  if (Component* c = lookScript(camera_rotate, kCameraLook)) c->setEnabled(on);
}

void HUDMenuController::Pause() { setLook(false); }

void HUDMenuController::Resume() {
  // Must come before the delayed call matters: the 0.8 s is game time, which stands still while
  // the time scale is 0.
  rt().setTimeScale(1);
  callLater("RotateEnable", 0.8f);
}

void HUDMenuController::RotateDisable() { setLook(false); }
void HUDMenuController::RotateEnable() { setLook(true); }

void HUDMenuController::onShow() {
  rt().setTimeScale(1);
  rt().device().setSleepTimeout(SleepTimeout::Never);
}

void HUDMenuController::onFirstFrame() {
  rt().setTimeScale(1);
  if (!_gameMaster) _gameMaster = rt().findFirst<GameMaster>();
}

void HUDMenuController::findMissing() {
  // Switched-off look scripts are found too, so a pause never loses them.
  if (!_gameMaster) _gameMaster = rt().findFirst<GameMaster>();
  // Tests for the script, not just the holder, so a reference to an object lacking it is replaced
  // as well. The scene search runs only while the script is missing, and repeats on later steps
  // until one turns up.
  if (!lookScript(player_rotate, kPlayerLook)) player_rotate = lookHolder(rt(), kPlayerLook);
  if (!lookScript(camera_rotate, kCameraLook)) camera_rotate = lookHolder(rt(), kCameraLook);
}

void HUDMenuController::forwardControls() {
  const Controls* c = rt().system<Controls>();
  if (!c) return;
  // Down is handled before up, so if both arrive in one step the flag ends up false and fire is
  // not left held.
  if (c->buttonDown("Fire")) FirePressed();
  if (c->buttonUp("Fire")) FireReleased();
  if (c->buttonDown("Zoom")) ZoomPressed();
  if (c->buttonDown("Reload")) ReloadingPRessed();
  if (c->buttonUp("Reload")) ReloadingUnpressed();
}

void HUDMenuController::showZoomState() {
  ui::Image* face = zoomButtonImage.get();
  if (!face) return;
  // Dark like the other gun buttons, lit amber (the colour of their rings) while zoomed.
  const float alpha = GameMaster::isZooming ? 0.85f : 0.55f;
  const Vec3 colour = GameMaster::isZooming ? Vec3(0.85f, 0.6f, 0.2f) : Vec3(0.06f, 0.07f, 0.09f);
  // Writes the colour only when it differs, so a step without a zoom change leaves the image
  // untouched.
  if (face->color != Vec4(colour, alpha)) face->setColor(Vec4(colour, alpha));
}

void HUDMenuController::onStep() {
  // Comes first because the handlers called by forwardControls ignore presses while _gameMaster is
  // empty. The zoom face is painted last, so a toggle made in this step shows at once.
  findMissing();
  forwardControls();
  showZoomState();
}

static const bool registered = registerComponent<HUDMenuController>("HUDMenuController", [](auto& t) {
  // The op names are also what callLater is given above: renaming ActiveComplete, ActiveFail,
  // ActiveWatchVideo or RotateEnable means changing those strings too.
  t.template base<IMenuController>()
      .field("_gameMaster", &HUDMenuController::_gameMaster)
      .field("healthtext", &HUDMenuController::healthtext)
      .field("painflashtexture", &HUDMenuController::painflashtexture)
      .field("grenadeText", &HUDMenuController::grenadeText)
      .field("ammoText", &HUDMenuController::ammoText)
      .field("AIM", &HUDMenuController::AIM)
      .field("hitMarker", &HUDMenuController::hitMarker)
      .field("scopePicture", &HUDMenuController::scopePicture)
      .field("zoomButtonImage", &HUDMenuController::zoomButtonImage)
      .field("TimeLabel", &HUDMenuController::TimeLabel)
      .field("BeastsLabel", &HUDMenuController::BeastsLabel)
      .field("LevelComplete", &HUDMenuController::LevelComplete)
      .field("LevelFailed", &HUDMenuController::LevelFailed)
      .field("FreeTimeWatchAd", &HUDMenuController::FreeTimeWatchAd)
      .field("loading", &HUDMenuController::loading)
      .field("player_rotate", &HUDMenuController::player_rotate)
      .field("camera_rotate", &HUDMenuController::camera_rotate)
      .op("ActiveComplete", &HUDMenuController::ActiveComplete)
      .op("ActiveFail", &HUDMenuController::ActiveFail)
      .op("ActiveWatchVideo", &HUDMenuController::ActiveWatchVideo)
      .op("FirePressed", &HUDMenuController::FirePressed)
      .op("FireReleased", &HUDMenuController::FireReleased)
      .op("ZoomPressed", &HUDMenuController::ZoomPressed)
      .op("ReloadingPRessed", &HUDMenuController::ReloadingPRessed)
      .op("ReloadingUnpressed", &HUDMenuController::ReloadingUnpressed)
      .op("Pause", &HUDMenuController::Pause)
      .op("Resume", &HUDMenuController::Resume)
      .op("RotateDisable", &HUDMenuController::RotateDisable)
      .op("RotateEnable", &HUDMenuController::RotateEnable);
});

}  // namespace sky
