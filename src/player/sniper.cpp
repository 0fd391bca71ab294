#include "player/sniper.h"

#include <cmath>

#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Runtime.h"
#include "platform/render/ViewCamera.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "player/weaponselector.h"

namespace sky {

Task sniper::reloadRoutine(float length) {
  if (weaponselector* inv = inventory.get()) inv->canswitch = false;
  isreloading = true;
  playClip(reloadAnim);
  if (playercontroller* p = playercontrol.get()) p->canclimb = false;
  canaim = false;
  co_await waitGameSeconds(length / 2);
  transferCartridges();
  co_await waitGameSeconds(length / 2);
  playSound(myAudioSource.get(), readySound);
  playClip(ejectshellAnim);
  co_await waitGameSeconds(clipLength(ejectshellAnim));
  endReload();
}

void sniper::fire() {
  // The shot routine counts as playing from the shot to the end of the bolt, so a frame between
  // two of its clips never lets another shot in.
  if (!animating() && !shooting_) startRoutine(shot());
  if (currentammo <= 0) reload();
}

void sniper::fireOnce() {
  startRoutine(muzzleFlash());
  if (raycastfire* f = weaponfirer.get()) f->fire();
  playShotSound();
  kick();
  playClip(fireAnim);
  --currentammo;
}

Task sniper::shot() {
  // Never below one round, however short the clips are.
  if (currentammo <= 0) {
    reload();
    co_return;
  }
  shooting_ = true;
  const bool last = currentammo < 2;  // the last cartridge: no bolt, no casing
  fireOnce();
  co_await waitGameSeconds(clipLength(fireAnim));
  if (!last) {
    playClip(ejectshellAnim);
    playSound(myAudioSource.get(), readySound);
    startRoutine(ejectShell(shellejectdelay));
    co_await waitGameSeconds(clipLength(ejectshellAnim));
  }
  shooting_ = false;
}

void sniper::outOfCartridges() {
  if (currentammo > 0) return;
  if (ammo > 0) {
    reload();
    return;
  }
  canfire = canreload = false;
  AudioSource* s = myAudioSource.get();
  const bool busy = s && s->isPlaying();
  if (!GameMaster::isFiring || busy) canreload = true;
  if (GameMaster::isFiring && s && !busy) playSound(s, emptySound);
}

void sniper::updateScope(bool aimed) {
  if (!scope)
    if (HUDMenuController* hud = rt().findFirst<HUDMenuController>()) scope = hud->scopePicture;
  SceneObject* picture = scope.get();
  if (!picture) return;
  // The scope comes up once the view has all but narrowed to the aimed field of view.
  const ViewCamera* w = weaponcamera.get();
  const bool settled = w && std::abs(w->fieldOfView - weaponaimFOV) < 1.0f;
  const bool show = aimed && settled && !isreloading;
  if (picture->ownActive() != show) picture->setActive(show);
  // Seen through the scope, the gun itself is out of the picture.
  if (ViewCamera* c = weaponcamera.get(); c && c->enabled() == show) c->setEnabled(!show);
}

void sniper::onStep() {
  const float dt = rt().time().gameDelta;
  if (GameMaster::isReloading && currentammo != clipSize && ammo > 0) reload();
  blendFields(dt);
  if (weaponselector* inv = inventory.get()) inv->currentammo = currentammo;

  const float step = speed * dt;
  bool aimed = false;
  if (retract) {
    lowered(step);
  } else if (playerRunning()) {
    runningPose(step);
  } else {
    aimed = GameMaster::isZooming && canaim;
    standing(aimed, step);
  }
  turnTowardWanted(step);
  outOfCartridges();

  // The crosshair object is switched here directly; the rule is the ordinary guns'.
  SceneObject* aim = inventory ? inventory->AIM.get() : nullptr;
  if (!isreloading && canfire) {
    if (aim) aim->setActive(weaponnextfield != weaponaimFOV);
    if (GameMaster::isFiring) fire();
  } else if (aim) {
    aim->setActive(false);
  }
  updateScope(aimed);
}

void sniper::onHide() {
  GunBase::onHide();
  shooting_ = false;
  if (SceneObject* picture = scope.get()) picture->setActive(false);
  if (ViewCamera* c = weaponcamera.get()) c->setEnabled(true);
}

static const bool registered = registerComponent<sniper>("sniper", [](auto& t) {
  t.template base<GunBase>()
      .field("ammoToReload", &sniper::ammoToReload)
      .field("smoothdamping", &sniper::smoothdamping)
      .field("ejectshellAnim", &sniper::ejectshellAnim)
      .field("scope", &sniper::scope);
});

}  // namespace sky
