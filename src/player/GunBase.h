#pragma once
// What every gun in the hunter's hands shares: the hip, aimed, running and lowered poses with the
// fields of view of the main and the weapon camera, the kick of the view and of the model, the
// muzzle flash, spent casings, the magazine model and the reserve kept by the weapon inventory,
// the inventory's messages ("doRetract", "doNormal", "pickAmmo") and the ready sequence. The
// ordinary guns (genericShooter) and the scoped rifle (sniper) differ in how they fire, reload
// and aim, which they add on top.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/core/Task.h"

namespace sky {

class AudioSource;
class ClipPlayer;
class ViewCamera;
class camerarotate;
class playercontroller;
class raycastfire;
class weaponselector;

class GunBase : public Component {
 public:
  // Poses of the gun under its holder: from the hip, aimed, lowered.
  Vec3 normalposition{0};
  Vec3 aimposition{0};
  Vec3 retractPos{0};
  // Fields of view (degrees) of the main camera and of the weapon camera, aimed and not.
  float aimFOV = 45;
  float normalFOV = 65;
  float weaponnormalFOV = 32;
  float weaponaimFOV = 20;
  // The player's field-of-view setting: scales the main camera's two fields alike, so aiming
  // still narrows the view; the weapon camera keeps its own.
  static float fieldOfViewScale;
  // How fast the gun moves between poses (units a second).
  float speed = 1;
  Ref<AudioSource> myAudioSource;    // ready, reload and empty sounds
  Ref<AudioSource> fireAudioSource;  // the shot
  std::string emptySound, fireSound, readySound, reloadSound;
  // Rays a shot fires, and the spread now, from the hip and aimed.
  int projectilecount = 1;
  float inaccuracy = 0.02f;
  float spreadNormal = 0.08f;
  float spreadAim = 0.02f;
  float force = 500;
  float damage = 50;
  float range = 100;
  // View kick of one shot (set every frame: 1 aimed, 5 from the hip).
  float recoil = 0;
  // Clips of the gun's clip player.
  std::string fireAnim;
  float fireAnimSpeed = 1.1f;
  std::string reloadAnim, readyAnim, hideAnim;
  // Spent casing (a template with a body), where it appears, and how long after the shot.
  TemplateRef shell;
  ObjectRef shellPos;
  float shellejectdelay = 0;
  // Cartridges in reserve and in the magazine, and the magazine's capacity (from the magazine
  // on the first frame).
  int ammo = 200;
  int currentammo = 20;
  int clipSize = 20;
  ObjectRef muzzle;       // the flash, shown for a moment at each shot
  ObjectRef muzzlesmoke;  // carries the smoke emitter
  ObjectRef clipShell;    // the visible magazine, hidden while it is out
  Ref<ViewCamera> weaponcamera;
  ObjectRef recoilCamera;  // carries the look script that takes the view kick
  // The running pose: pitch and yaw (degrees) and position.
  float runXrotation = 20;
  float runYrotation = 0;
  Vec3 runposition{0};
  // Fields of view the two cameras are heading for, and the gun's target rotation (Euler degrees).
  float nextField = 0;
  float weaponnextfield = 0;
  Vec3 wantedrotation{0};
  bool canaim = true;
  bool canfire = true;
  bool canreload = true;
  // Held lowered while set.
  bool retract = false;
  bool isreloading = false;
  ObjectRef rayfirer;  // carries the ray set the shots go through
  ObjectRef player;
  Ref<raycastfire> weaponfirer;
  Ref<playercontroller> playercontrol;
  Ref<weaponselector> inventory;
  Ref<camerarotate> cameracontroller;
  Ref<ClipPlayer> myanimation;

  // Live casings of all guns together, and how long each stays.
  static constexpr int kMaxCasings = 16;
  static constexpr float kCasingSeconds = 2.0f;

  // ---- messages from the inventory ----
  void doRetract();
  void doNormal() { onstart(); }
  void pickAmmo(int total);

  // The ready sequence: the gun comes up with its magazine and crosshair.
  void onstart();
  // Starts a reload when no clip plays, reloading is allowed and none runs yet; the reload
  // sound starts here only (a routine starting it again would restart it).
  void reload();
  virtual void fire() = 0;

  void onCreate() override;
  void onFirstFrame() override;
  void onHide() override;

 protected:
  // Whether the ready sequence ends by showing the crosshair (the rifle leaves it to its frame).
  virtual bool showsAimWhenReady() const { return true; }
  // The clip player is busy with any clip.
  bool animating() const;
  void playClip(const std::string& clip);
  float clipLength(const std::string& clip) const;
  // Plays a clip on a source, once, at the effects volume.
  static void playSound(AudioSource* source, const std::string& clip);
  void playShotSound();
  void showAim(bool visible);
  void showObject(const ObjectRef& o, bool visible);
  // Both cameras' fields of view move toward their targets.
  void blendFields(float dt);
  // Pose of this frame: lowered, running or standing (aimed when `aimed`); then the rotation.
  void lowered(float step);
  void runningPose(float step);
  void standing(bool aimed, float step);
  void turnTowardWanted(float step);
  bool playerRunning() const;
  // The kick of one shot: the model back, the view up.
  void kick();
  // Cartridges from the reserve into the magazine: a full magazine when the reserve holds one.
  void transferCartridges();
  // Leaves the reload: the hunter may aim, change guns and climb again.
  void endReload();

  // What a reload of this gun does over the reload clip's `length` seconds.
  virtual Task reloadRoutine(float length) = 0;
  Task muzzleFlash();
  Task ejectShell(float delay);
  Task magazineOut(float seconds);

  bool cutReload_ = false;  // a reload was cut short by hiding the gun

 private:
  ViewCamera* mainCamera();
  Ref<ViewCamera> mainCamera_;
};

}  // namespace sky
