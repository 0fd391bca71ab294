// The player template as the hunt scenes place it, beside the hunt's display.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "hunt/HUDMenuController.h"
#include "platform/input/Controls.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/Widgets.h"
#include "player/camerarotate.h"
#include "player/playercontroller.h"
#include "player/playerrotate.h"
#include "player/raycastfire.h"
#include "player/weaponselector.h"

namespace skytest {
namespace {

using sky::SceneObject;
using sky::Vec3;

// Works on the real templates instead of hand-written fields, so these tests fail when the
// template data and the scripts drift apart.
class PlayerTemplateTest : public PlayerTest {
 protected:
  // The base SetUp must come first, since it starts the runtime that load() fills. The target sits
  // at eye height, 1.75, straight ahead along +z, so an unturned hunter already aims at it.
  void SetUp() override {
    PlayerTest::SetUp();
    load(R"({"include": ["templates/HuntHud.json", "templates/Player.json"], "objects": [)" + groundJson() + R"(,
      {"template": "HuntHud", "id": "hud"},
      {"template": "Player", "id": "player", "position": [0, 0.02, 0]},
      {"name": "Target", "tag": "wood", "position": [0, 1.75, 10], "components": [{"type": "BoxCollider"}, {"type": "DamageProbe"}]}
    ]})");
    player = &object("Player");
    pc = player->get<sky::playercontroller>();
    inv = player->get<sky::weaponselector>();
    // Null if the display template has no such component; the wiring test checks for that before
    // it follows the pointer.
    hud = runtime().findFirst<sky::HUDMenuController>();
    // The links between hunter and display are made while frames run, so no test may look at them
    // before this.
    frames(2);
  }
  SceneObject* player = nullptr;
  sky::playercontroller* pc = nullptr;
  sky::weaponselector* inv = nullptr;
  sky::HUDMenuController* hud = nullptr;
};

// Compares object identity on both sides: what the hunter's scripts hold must be the very
// components on the hunter and the very widgets the display holds, not merely something non-null.
// A text of 100 then shows that full health has travelled through those links.
TEST_F(PlayerTemplateTest, TheHunterIsWiredToItselfAndToTheDisplay) {
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(pc->controller.get(), player->get<sky::CharacterController>());
  EXPECT_EQ(pc->inventory.get(), inv);
  EXPECT_EQ(pc->rotatescript.get(), player->get<sky::playerrotate>());
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(pc->hudMenuController.get(), hud);
  EXPECT_EQ(pc->healthtext.get(), hud->healthtext.get());
  EXPECT_EQ(pc->painflashtexture.get(), hud->painflashtexture.get());
  EXPECT_EQ(inv->ammotext.get(), hud->ammoText.get());
  EXPECT_EQ(inv->AIM.get(), hud->AIM.get());
  EXPECT_EQ(hud->healthtext->text, "100");
  // The display's look switches find the hunter's look scripts.
  EXPECT_EQ(hud->player_rotate.get(), player);
  EXPECT_NE(hud->camera_rotate.get(), nullptr);
  EXPECT_EQ(&sky::ViewCamera::main()->object(), hud->camera_rotate.get());
}

TEST_F(PlayerTemplateTest, TheGunInHandComesUp) {
  // Gives the gun time to come up. After that only the slot at currentWeapon may be active, so two
  // guns showing at once fails as well as none.
  runFor(0.6);
  for (std::size_t i = 0; i < inv->Weapons.size(); ++i)
    EXPECT_EQ(inv->Weapons[i]->ownActive(), static_cast<int>(i) == inv->currentWeapon) << "slot " << i;
}

// The camera sits inside the hunter's own body, so a ray that could strike him would stop there
// and the target would count 0.
TEST_F(PlayerTemplateTest, ShotsLeaveTheHuntersOwnCapsuleAndStrikeAhead) {
  runFor(0.5);
  sky::raycastfire* gun = sky::ViewCamera::main()->object().get<sky::raycastfire>();
  ASSERT_NE(gun, nullptr);
  // Without spread the ray goes exactly down the middle, and one pull must give exactly one damage
  // message.
  gun->inaccuracy = 0;
  gun->fire();
  EXPECT_EQ(object("Target").get<DamageProbe>()->count("Damage"), 1);
  EXPECT_NE(runtime().find("Impact wood 1"), nullptr);
}

TEST_F(PlayerTemplateTest, CrouchingWorksInTheOpenAndLowersTheView) {
  runFor(0.5);
  controls().tapScriptButton("Crouch");
  // The stance changes quickly, but the view needs this time to come down to 0.9.
  runFor(3.0);
  EXPECT_TRUE(pc->crouching);
  EXPECT_NEAR(sky::ViewCamera::main()->transform().localPosition().y, 0.9f, 0.01f);
}

TEST_F(PlayerTemplateTest, ABiteHurtsAndTheDisplayShowsIt) {
  runFor(0.5);
  // Sent by name through the hierarchy instead of calling the method, so the template's own wiring
  // is part of the test.
  player->sendUpwards("Damage", 50.0f);
  frames(1);
  // 950 hitpoints show as 95. One frame of regeneration does not change that, as 96 would need 955
  // or more; a second later the health is back in the range that rounds to 100.
  EXPECT_EQ(hud->healthtext->text, "95");
  runFor(1.0);
  EXPECT_EQ(hud->healthtext->text, "100");
}

TEST_F(PlayerTemplateTest, AtDeathTheFallenViewTakesOver) {
  pc->hitpoints = 0;
  frames(2);
  EXPECT_EQ(runtime().find("Player"), nullptr);
  // The hunter's camera goes with him, so a null here would mean that death leaves no view to draw
  // from.
  ASSERT_NE(sky::ViewCamera::main(), nullptr);
  EXPECT_NE(runtime().find("DeadPlayer 1"), nullptr);
}

}  // namespace
}  // namespace skytest
