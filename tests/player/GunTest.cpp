// The guns of the player template in the hunter's hands: the ordinary guns (genericShooter) and
// the scoped rifle (sniper), with the clips, magazines and reserves the template gives them.
#include <gtest/gtest.h>

#include <string>

#include "PlayerFixture.h"
#include "hunt/GameMaster.h"
#include "hunt/HUDMenuController.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/input/Controls.h"
#include "platform/physics/ShortLivedBodies.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/Widgets.h"
#include "player/genericShooter.h"
#include "player/playercontroller.h"
#include "player/raycastfire.h"
#include "player/sniper.h"
#include "player/weaponselector.h"

namespace skytest {
namespace {

using sky::GameMaster;
using sky::GunBase;

// Loads the player template into a small scene, puts one gun in hand and drives it through
// GameMaster's static flags, then reads magazines, reserves, clips and hits back. hunt() has to
// come first, because it fills the pointers that the other helpers and the test bodies use. The
// trigger and aim flags are set between frames and act once frames(), runFor() or runUntil() steps
// the simulation. A reserve is held both in the gun's ammo and in the inventory's WeaponsAmmo, and
// the reload test checks that the two agree.
enum Slot { Rifle = 0, AK47 = 1, SMG = 3, Shotgun = 5 };

class GunTest : public PlayerTest {
 protected:
  // The hunter with every gun owned and `slot` in hand, facing a wide wall 10 m ahead; the gun
  // has come up when this returns.
  void hunt(int slot) {
    // The wall is 40 by 40, so rays thrown wide by the spread still land on it. Its Animal tag
    // lets it serve as quarry, and its DamageProbe is what hits() counts from.
    load(R"({"include": ["templates/HuntHud.json", "templates/Player.json"], "objects": [)" + groundJson() + R"(,
      {"template": "HuntHud", "id": "hud"},
      {"template": "Player", "id": "player", "position": [0, 0.02, 0], "set": {"weaponselector":
        {"currentWeapon": )" +
         std::to_string(slot) + R"(, "HaveWeapons": [true, true, true, true, true, true]}}},
      {"name": "Wall", "tag": "Animal", "position": [0, 1.75, 10],
       "components": [{"type": "BoxCollider", "size": [40, 40, 1]}, {"type": "DamageProbe"}]}
    ]})");
    inv = object("Player").get<sky::weaponselector>();
    pc = object("Player").get<sky::playercontroller>();
    runFor(1.2);  // the switch in (0.5 s), then the ready clip
    gun = inv->Weapons[static_cast<std::size_t>(slot)]->get<GunBase>();
    clips = gun->object().get<sky::ClipPlayer>();
  }
  int hits() { return object("Wall").get<DamageProbe>()->count("Damage"); }
  float length(const std::string& clip) { return clips->clipLength(clip); }
  // Reads the inventory's copy of the reserve for the gun in hand, not the gun's own ammo field.
  int reserve() { return inv->WeaponsAmmo[static_cast<std::size_t>(inv->currentWeapon)]; }
  // Frames until `done` holds, at most `seconds`.
  template <class F>
  bool runUntil(F done, double seconds) {
    // The limit is turned into frames at 60 a second, so 5.0 gives at most 301. The condition is
    // tested before each frame, so one that already holds costs no frame, and once more after the
    // last; false means the time ran out.
    for (int i = 0; i < static_cast<int>(seconds * 60) + 1; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  // Null until hunt() has run; the scene owns what these point to.
  sky::weaponselector* inv = nullptr;
  sky::playercontroller* pc = nullptr;
  GunBase* gun = nullptr;
  sky::ClipPlayer* clips = nullptr;
};

struct ReloadCase {
  int slot;
  int magazine, reserve;
  int magazineAfter, reserveAfter;
};

class Reloads : public GunTest, public ::testing::WithParamInterface<ReloadCase> {};

// A reload swaps the whole magazine: with 5 left, 200 in reserve and a clip size of 20, the
// reserve pays 20 and drops to 180, and the 5 are lost. A reserve of 7 is too small for that, so
// the magazine gets 7 and the reserve ends at 0.
TEST_P(Reloads, AFullMagazineComesFromTheReserve) {
  const ReloadCase c = GetParam();
  hunt(c.slot);
  // A clip still playing from the switch would hold up the reload, so the case is void unless the
  // gun is idle.
  ASSERT_FALSE(clips->isPlaying());
  gun->clipSize = 20;
  gun->currentammo = c.magazine;
  gun->ammo = c.reserve;
  // The inventory's copy has to start equal to the gun's, or the comparison after the reload would
  // mean nothing.
  inv->UpdateCurrentWeaponAmmo(c.reserve);
  gun->reload();  // an empty magazine reloads on its own as well
  frames(1);
  EXPECT_TRUE(gun->isreloading);
  EXPECT_FALSE(inv->canswitch);
  ASSERT_TRUE(runUntil([&] { return !gun->isreloading; }, 5.0));
  EXPECT_EQ(gun->currentammo, c.magazineAfter);
  EXPECT_EQ(gun->ammo, c.reserveAfter);
  EXPECT_EQ(reserve(), c.reserveAfter);
  // Switching, climbing and aiming must all be free again once the reload ends, or the hunter
  // would stay stuck.
  EXPECT_TRUE(inv->canswitch);
  EXPECT_TRUE(pc->canclimb);
  EXPECT_TRUE(gun->canaim);
}

INSTANTIATE_TEST_SUITE_P(GunsAndRifle, Reloads,
                         ::testing::Values(ReloadCase{AK47, 5, 200, 20, 180}, ReloadCase{AK47, 0, 7, 7, 0},
                                           ReloadCase{Rifle, 5, 200, 20, 180}, ReloadCase{Rifle, 0, 7, 7, 0}));

TEST_F(GunTest, FireRepeatsWhileHeldAtThePaceOfTheShotClipAndNeverDuringAClip) {
  hunt(AK47);
  const int start = gun->currentammo;
  // Only the clip is started here, not a reload, so it is the playing clip alone that blocks the
  // shot.
  clips->play(gun->reloadAnim);  // any clip playing holds the trigger back
  GameMaster::isFiring = true;
  frames(3);
  EXPECT_EQ(gun->currentammo, start);
  clips->stop();
  frames(1);
  EXPECT_EQ(gun->currentammo, start - 1);
  // One shot per length of the shot clip at its speed: 0.11 s / 1.1 for the AK47.
  const float interval = length(gun->fireAnim) / gun->fireAnimSpeed;
  runFor(1.0);
  // The shot fired right after the clip stopped is left out, hence start - 1.
  const int shots = start - 1 - gun->currentammo;
  // An interval of 0.1 s allows about 10 shots in the second. Shots can only fall on frames, so an
  // interval may stretch from 6 frames to 7, which gives 8; that is why two fewer are accepted but
  // none more.
  EXPECT_GE(shots, static_cast<int>(1.0f / interval) - 2);
  EXPECT_LE(shots, static_cast<int>(1.0f / interval));
  GameMaster::isFiring = false;
  const int held = gun->currentammo;
  runFor(0.5);
  EXPECT_EQ(gun->currentammo, held);
}

TEST_F(GunTest, RunningAndLoweredGunsRefuseFireUntilTheyAreBack) {
  hunt(AK47);
  const int start = gun->currentammo;
  GameMaster::isFiring = true;
  controls().setScriptAxis("Vertical", 1);  // pushed fully forward: running
  runFor(0.5);
  EXPECT_TRUE(pc->running);
  EXPECT_EQ(gun->currentammo, start);
  controls().setScriptAxis("Vertical", 0);
  // Two frames are enough to notice the stop but shorter than the shot interval, so exactly one
  // cartridge may go.
  frames(2);
  EXPECT_EQ(gun->currentammo, start - 1);

  GameMaster::isFiring = false;
  // Lets the last shot clip run out, so that only retract can be holding the gun back in the next
  // step.
  runFor(0.3);
  gun->retract = true;
  GameMaster::isFiring = true;
  runFor(0.5);
  EXPECT_EQ(gun->currentammo, start - 1);
  EXPECT_FALSE(gun->canaim);
  gun->retract = false;
  frames(1);
  EXPECT_EQ(gun->currentammo, start - 2);
}

TEST_F(GunTest, TheShotgunFiresSixRaysAPullForOneShell) {
  hunt(Shotgun);
  EXPECT_EQ(gun->projectilecount, 6);
  EXPECT_EQ(object("Camera").get<sky::raycastfire>()->projectilecount, 6);
  const int start = gun->currentammo;
  GameMaster::isFiring = true;
  frames(1);
  GameMaster::isFiring = false;
  // The count is of rays that landed, six for the single pull, while the magazine pays for one
  // shell.
  EXPECT_EQ(hits(), 6);
  EXPECT_EQ(gun->currentammo, start - 1);
}

TEST_F(GunTest, AimingNarrowsTheViewAndTheSpreadReachesTheFirerAFrameLater) {
  hunt(AK47);
  sky::raycastfire* firer = object("Camera").get<sky::raycastfire>();
  sky::ViewCamera* view = object("Camera").get<sky::ViewCamera>();
  sky::ViewCamera* weaponView = object("WeaponCamera").get<sky::ViewCamera>();
  EXPECT_FLOAT_EQ(firer->inaccuracy, gun->spreadNormal);
  EXPECT_FLOAT_EQ(gun->recoil, 5);
  EXPECT_TRUE(inv->AIM->ownActive());  // the crosshair from the hip
  GameMaster::isZooming = true;
  frames(1);
  EXPECT_FLOAT_EQ(gun->inaccuracy, gun->spreadAim);
  // The gun already has the aimed spread, but the firer still holds the one handed over on the
  // previous frame. A shot on the first aimed frame would therefore spread as from the hip.
  EXPECT_FLOAT_EQ(firer->inaccuracy, gun->spreadNormal);
  EXPECT_FLOAT_EQ(gun->recoil, 1);
  frames(1);
  EXPECT_FLOAT_EQ(firer->inaccuracy, gun->spreadAim);
  EXPECT_FALSE(inv->AIM->ownActive());
  // The fields of view ease toward their targets instead of jumping, so they get three seconds and
  // a tolerance of half a degree.
  runFor(3.0);
  EXPECT_NEAR(view->fieldOfView, gun->aimFOV, 0.5f);
  EXPECT_NEAR(weaponView->fieldOfView, gun->weaponaimFOV, 0.5f);
  GameMaster::isZooming = false;
  runFor(3.0);
  EXPECT_NEAR(view->fieldOfView, gun->normalFOV, 0.5f);
  EXPECT_NEAR(weaponView->fieldOfView, gun->weaponnormalFOV, 0.5f);
}

TEST_F(GunTest, TheRifleWorksItsBoltAfterEveryShotButTheLastOfAMagazine) {
  hunt(Rifle);
  auto* rifle = static_cast<sky::sniper*>(gun);
  rifle->clipSize = rifle->currentammo = 3;
  // Shots are spaced by the shot clip followed by the bolt clip, with no overlap.
  const double interval = length(rifle->fireAnim) + length(rifle->ejectshellAnim);
  std::vector<double> shotAt;
  int bolts = 0, last = 3;
  bool bolting = false;
  GameMaster::isFiring = true;
  runUntil(
      [&] {
        // A shot is seen as a drop in the magazine between two frames, so its time is known to the
        // frame.
        if (rifle->currentammo < last) shotAt.push_back(runtime().time().gameTime);
        last = rifle->currentammo;
        const bool now = clips->isPlaying(rifle->ejectshellAnim);
        // Counts only the frame on which the bolt clip starts, and leaves out bolt work done
        // during a reload. Three cartridges give two bolts, since the last shot goes straight to
        // the reload.
        if (now && !bolting && !rifle->isreloading) ++bolts;
        bolting = now;
        return rifle->isreloading;
      },
      10.0);
  ASSERT_EQ(shotAt.size(), 3u);
  EXPECT_EQ(bolts, 2);
  // Each of the two clips can end up to a frame late, so the spacing may be off by about two
  // frames.
  EXPECT_NEAR(shotAt[1] - shotAt[0], interval, 2.5 / 60);
  EXPECT_NEAR(shotAt[2] - shotAt[1], interval, 2.5 / 60);
  EXPECT_EQ(hits(), 3);
}

TEST_F(GunTest, TheRifleNeverFiresFromAnEmptyMagazineEvenWithClipsOfNoLength) {
  hunt(Rifle);
  auto* rifle = static_cast<sky::sniper*>(gun);
  rifle->fireAnim = rifle->ejectshellAnim = rifle->reloadAnim = "";
  rifle->currentammo = 0;
  // With the reserve at zero too, no reload can put a cartridge in and hide a wrong shot.
  rifle->ammo = 0;
  rifle->fire();
  frames(2);
  EXPECT_EQ(hits(), 0);
  EXPECT_EQ(rifle->currentammo, 0);
}

struct HideCase {
  // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* what;
  float hideAfter;  // fraction of the reload clip
  int magazineAfterHide;
};

class HideDuringReload : public GunTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideDuringReload, GivesBackTheHuntersHandsAndTheNextRaiseReloads) {
  const HideCase c = GetParam();
  hunt(AK47);
  gun->currentammo = 5;
  gun->reload();
  runFor(c.hideAfter * length(gun->reloadAnim));
  ASSERT_TRUE(gun->isreloading);
  // The checks below follow without a frame between them: hiding the gun has to end the reload and
  // free the hunter at once.
  gun->object().setActive(false);  // as climbing a ladder hides it
  EXPECT_FALSE(gun->isreloading);
  EXPECT_TRUE(gun->canaim);
  EXPECT_TRUE(inv->canswitch);
  EXPECT_TRUE(pc->canclimb);
  EXPECT_EQ(gun->currentammo, c.magazineAfterHide);
  gun->object().setActive(true);
  gun->object().send("doNormal", {}, sky::Receiver::NotRequired);
  // Hidden at a quarter of the clip, the magazine still holds 5 and the raise starts a new reload.
  // At three quarters it was already filled to 30, so nothing is left to do.
  EXPECT_EQ(gun->isreloading, c.magazineAfterHide != gun->clipSize);
  runFor(length(gun->reloadAnim) + 0.1f);
  EXPECT_FALSE(gun->isreloading);
  EXPECT_EQ(gun->currentammo, gun->clipSize);
  // The gun fires again.
  GameMaster::isFiring = true;
  frames(2);
  EXPECT_EQ(gun->currentammo, gun->clipSize - 1);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterTheMagazineGoesIn, HideDuringReload,
                         ::testing::Values(HideCase{"before", 0.25f, 5}, HideCase{"after", 0.75f, 30}),
                         [](const auto& param) { return std::string(param.param.what); });

class PickUpAfterRunningDry : public GunTest, public ::testing::WithParamInterface<int> {};

TEST_P(PickUpAfterRunningDry, LoadsTheCartridgesPickedUp) {
  hunt(GetParam());
  gun->currentammo = 0;
  gun->ammo = 0;
  inv->UpdateCurrentWeaponAmmo(0);
  runFor(0.2);
  EXPECT_FALSE(gun->canfire);
  inv->PickAmmo(GetParam(), 4);
  EXPECT_EQ(gun->ammo, 4);
  // No one calls reload() here; the cartridges picked up must set it off. Four are fewer than a
  // magazine, so all of them go in and the reserve returns to 0.
  ASSERT_TRUE(runUntil([&] { return gun->currentammo == 4; }, 5.0));
  // The magazine fills before the reload clip is over, so the end is waited for separately.
  runUntil([&] { return !gun->isreloading; }, 5.0);
  EXPECT_EQ(gun->ammo, 0);
  EXPECT_EQ(inv->ammotext->text, "4 / 0");
}

INSTANTIATE_TEST_SUITE_P(GunAndRifle, PickUpAfterRunningDry, ::testing::Values(int{AK47}, int{Rifle}));

TEST_F(GunTest, AMinuteOfHeldFireKeepsTheCasingsUnderTheirCap) {
  hunt(SMG);
  gun->ammo = 100000;
  const std::size_t before = runtime().objectCount();
  GameMaster::isFiring = true;
  int most = 0;
  std::size_t mostObjects = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    frames(1);
    // Casings come and go, so the peak is taken frame by frame; a count at the end could miss it.
    most = std::max(most, sky::shortLivedBodies()->count("casings"));
    mostObjects = std::max(mostObjects, runtime().objectCount());
  }
  // Equality shows that the cap is really reached as well as never passed.
  EXPECT_EQ(most, GunBase::kMaxCasings);
  EXPECT_LE(mostObjects, before + GunBase::kMaxCasings + sky::raycastfire::kMaxImpacts);
  EXPECT_LT(gun->ammo, 100000 - 300);  // it kept firing and reloading
}

TEST_F(GunTest, AHitOnQuarryFlashesTheMarkerForAMoment) {
  hunt(AK47);
  sky::SceneObject* marker = runtime().findFirst<sky::HUDMenuController>()->hitMarker.get();
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->ownActive());
  GameMaster::isFiring = true;
  frames(1);
  GameMaster::isFiring = false;
  EXPECT_TRUE(marker->ownActive());
  // The marker must last through the frame of the hit and be gone 0.2 s later.
  runFor(0.2);
  EXPECT_FALSE(marker->ownActive());
}

}  // namespace
}  // namespace skytest
