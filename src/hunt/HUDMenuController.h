#pragma once
// The screen shown during a hunt: the labels and images other scripts fill, the fire, zoom and
// reload buttons, look control around the pause screen, and the switches to the level-complete,
// level-failed and extra-time screens when the hunt driver reports.
#include "framework/IMenuController.h"
#include "platform/core/Handle.h"

namespace sky {

namespace ui {
class Text;
class Image;
}  // namespace ui
class GameMaster;
class LoadingScript;

class HUDMenuController : public IMenuController {
 public:
  Ref<GameMaster> _gameMaster;
  // Filled by the player controller.
  Ref<ui::Text> healthtext;
  Ref<ui::Image> painflashtexture;
  // Taken over by the weapon inventory.
  Ref<ui::Text> grenadeText;
  Ref<ui::Text> ammoText;
  // The crosshair.
  ObjectRef AIM;
  // The rifle's scope picture, shown while it is aimed.
  ObjectRef scopePicture;
  // Flashed on the crosshair when a shot hurts quarry.
  ObjectRef hitMarker;
  // The zoom button's face: lit while the view is zoomed.
  Ref<ui::Image> zoomButtonImage;
  // Written by the hunt driver: clock and quarry left of quarry spawned.
  Ref<ui::Text> TimeLabel;
  Ref<ui::Text> BeastsLabel;
  Ref<IMenuController> LevelComplete;
  Ref<IMenuController> LevelFailed;
  Ref<IMenuController> FreeTimeWatchAd;
  Ref<LoadingScript> loading;
  // The objects carrying the look scripts (the player's yaw and the camera's pitch). The player's
  // scripts build on the hunt, so the display reaches them by their registered names only.
  ObjectRef player_rotate;
  ObjectRef camera_rotate;
  static constexpr const char* kPlayerLook = "playerrotate";
  static constexpr const char* kCameraLook = "camerarotate";
  // The look script on a holder; null when there is none.
  static Component* lookScript(const ObjectRef& holder, const char* type);

  // ---- level events ----
  // How far the view closes in when the last quarry falls (its field of view times this).
  static constexpr float kKillCloseIn = 0.8f;
  // Switches to the level-complete screen 2 s of game time later, the view closing in on the fall.
  void OnLevelComplete() override;
  // Switches to the level-failed screen 0.3 s of game time later.
  void OnLevelFailed() override;
  // Switches to the extra-time offer at once (a delayed call of 0 s).
  void OnFreeTimeWatchVideo() override;
  void ActiveComplete();
  void ActiveFail();
  void ActiveWatchVideo();

  // ---- buttons (nothing happens without a hunt driver in the scene) ----
  void FirePressed();
  void FireReleased();
  void ZoomPressed();
  void ReloadingPRessed();
  void ReloadingUnpressed();
  // Look input stops turning the player and the camera.
  void Pause();
  // Time runs again at once; look control returns 0.8 s of game time later.
  void Resume();
  void RotateDisable();
  void RotateEnable();

  void onShow() override;
  void onFirstFrame() override;
  // Replaces the back-key step: the back key does nothing during a hunt.
  void onStep() override;

 private:
  void findMissing();
  // The touch-control layer's Fire, Zoom and Reload (keys, mouse, controller, scripts) press the
  // same handlers as the display's buttons.
  void forwardControls();
  void showZoomState();
  void setLook(bool on);
};

}  // namespace sky
