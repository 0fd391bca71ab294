// The free cash screen: the four milestone offers, the coin video that counts toward them, the
// "no video" popup, and the screen as the menu scene opens it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameInstances.h"
#include "TestSupport.h"
#include "framework/MenuManager.h"
#include "frontend/MenuScreens.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "rewards/FreeCash.h"
#include "rewards/RewardHooks.h"
#include "state/DataCentre.h"

using namespace sky;

namespace {

class FreeCashTest : public skytest::GameRuntimeTest {
 protected:
  // The menu scene with the screen opened from its Free cash button.
  void openScreen() {
    runtime().scenes().loadNow("MainMenu");
    frames(1);
    press("FreeCashButton");
    runFor(0.3);  // the menu's screens come up a tenth of a second after the switch
    ASSERT_NE(runtime().find("FreeCash"), nullptr);
  }
  void press(const char* name) { ASSERT_TRUE(runtime().system<ui::UIInput>()->pressButtonNamed(name)) << name; }
  std::string label(const char* name) {
    SceneObject* o = runtime().find(name);
    ui::Text* t = o ? o->get<ui::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  bool shown(const char* name) { return runtime().find(name) != nullptr; }
};

struct OfferCase {
  std::int32_t* counter;
  int threshold;
  int amount;
  const char* countLabel;
};

TEST_F(FreeCashTest, EachOfferPaysAtItsThresholdOnceAndResetsItsCounter) {
  const OfferCase cases[] = {{&DataCentre::AdsIncrement2000, 3, 2000, "Offer2000Count"},
                             {&DataCentre::AdsIncrement5000, 5, 5000, "Offer5000Count"},
                             {&DataCentre::AdsIncrement15000, 10, 15000, "Offer15000Count"},
                             {&DataCentre::AdsIncrement50000, 20, 50000, "Offer50000Count"}};
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.amount);
    skytest::forgetGameInstances();
    DataCentre::ResetToDefaults();
    *c.counter = c.threshold - 1;
    DataCentre::Save();  // the main menu reads the stored game each time it is shown
    openScreen();
    frames(1);
    EXPECT_EQ(DataCentre::Coins, 1000);
    EXPECT_EQ(label(c.countLabel), std::to_string(c.threshold - 1));
    EXPECT_FALSE(shown("FreeCashPopup"));
    *c.counter = c.threshold;
    frames(1);
    EXPECT_EQ(DataCentre::Coins, 1000 + c.amount);
    EXPECT_EQ(*c.counter, 0);
    EXPECT_EQ(label(c.countLabel), "0");
    EXPECT_TRUE(shown("FreeCashPopup"));
    EXPECT_EQ(label("FreeCashText"), std::to_string(c.amount));
    // Saved at once.
    DataCentre::Coins = 0;
    DataCentre::Load();
    EXPECT_EQ(DataCentre::Coins, 1000 + c.amount);
    EXPECT_EQ(*c.counter, 0);
    // While the payout is announced (5 s) it does not pay again; after that it does.
    *c.counter = c.threshold;
    runFor(4.5);
    EXPECT_EQ(DataCentre::Coins, 1000 + c.amount);
    EXPECT_EQ(label("FreeCashCoins"), std::to_string(1000 + c.amount));
    runFor(1.0);
    EXPECT_EQ(DataCentre::Coins, 1000 + 2 * c.amount);
    press("FreeCashPopupClose");
    EXPECT_FALSE(shown("FreeCashPopup"));
  }
}

TEST_F(FreeCashTest, AGrantedCoinVideoPays1500AndCountsTowardEveryOffer) {
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  ads->rewardedAdID = "unit-video";
  DataCentre::AdsIncrement2000 = 1;
  DataCentre::AdsIncrement50000 = 7;
  DataCentre::Save();
  openScreen();
  press("WatchButton");
  EXPECT_TRUE(shown("WatchDialog"));
  // The video asked for at start-up is still on its way (the network takes 1 s): the button says
  // so, and a press gives way to the "no video" popup and asks again.
  frames(1);
  EXPECT_EQ(label("WatchVideoCoins Label"), "Video loading...");
  press("WatchVideoCoins");
  EXPECT_EQ(log_.count("Reward based video ad is not ready yet"), 1);
  EXPECT_TRUE(shown("NoVideo"));
  EXPECT_FALSE(shown("WatchDialog"));
  EXPECT_EQ(DataCentre::Coins, 1000);
  press("NoVideoClose");
  EXPECT_FALSE(shown("NoVideo"));
  runFor(1.5);
  press("WatchButton");
  frames(1);
  EXPECT_EQ(label("WatchVideoCoins Label"), "WATCH");
  press("WatchVideoCoins");
  EXPECT_EQ(DataCentre::Coins, 2500);
  EXPECT_TRUE(shown("WatchDialog"));  // the dialog stays open
  // Every coin count on screen follows at once: the screen's own and the main menu's beneath it.
  frames(1);
  EXPECT_EQ(label("FreeCashCoins"), "2500");
  MainMenuController* menu = runtime().findFirst<MainMenuController>();
  ASSERT_TRUE(menu && menu->TotalCashText);
  EXPECT_EQ(menu->TotalCashText->text, "2500");
  EXPECT_EQ(label("WatchVideoCoins Label"), "Video loading...");  // the next one is on its way
  EXPECT_EQ(DataCentre::AdsIncrement2000, 2);
  EXPECT_EQ(DataCentre::AdsIncrement5000, 1);
  EXPECT_EQ(DataCentre::AdsIncrement15000, 1);
  EXPECT_EQ(DataCentre::AdsIncrement50000, 8);
  // All in the same save.
  DataCentre::ResetToDefaults();
  DataCentre::Load();
  EXPECT_EQ(DataCentre::Coins, 2500);
  EXPECT_EQ(DataCentre::AdsIncrement2000, 2);
  EXPECT_EQ(DataCentre::AdsIncrement50000, 8);
}

TEST_F(FreeCashTest, TheScreenOpensOverTheMainMenuAndBackReturnsThere) {
  openScreen();
  EXPECT_TRUE(shown("Main Menu"));  // a sub-menu: the screen under it stays
  EXPECT_EQ(label("FreeCashCoins"), "1000");
  press("FreeCashBack");
  runFor(0.3);
  EXPECT_FALSE(shown("FreeCash"));
  EXPECT_TRUE(shown("Main Menu"));
}

TEST_F(FreeCashTest, TheDialogDiesWithItsSceneAndTheServiceThenReachesNothing) {
  AdsService* ads = runtime().create("Ads")->add<AdsService>();
  openScreen();
  EXPECT_NE(adcoinscript::Instance.get(), nullptr);
  runtime().scenes().loadNow("Testing");
  EXPECT_EQ(adcoinscript::Instance.get(), nullptr);
  ads->ShowRewardBasedVideo22();  // no dialog to tell: only the log line
  EXPECT_EQ(log_.count("Reward based video ad is not ready yet"), 1);
  // Loading the menu scene again brings one dialog, not one more per visit.
  runtime().scenes().loadNow("MainMenu");
  runtime().scenes().loadNow("MainMenu");
  std::vector<Component*> dialogs;
  runtime().collect(TypeInfo::of<adcoinscript>(), dialogs, false);
  EXPECT_EQ(dialogs.size(), 1u);
}

}  // namespace
