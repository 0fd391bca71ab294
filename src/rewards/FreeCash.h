#pragma once
// The free cash screen: the coin-video dialog (1500 coins a video) and four milestone offers that
// pay 2000, 5000, 15000 and 50000 coins once their saved video counters reach 3, 5, 10 and 20.
#include <cstdint>

#include "framework/IMenuController.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace sky {

namespace ui {
class Text;
}

// The coin-video dialog. It lives and dies with its screen's scene: `Instance` reads empty once
// that scene is gone, so the service never reaches a dialog that is not there.
class adcoinscript : public Component {
 public:
  static inline Ref<adcoinscript> Instance;
  ObjectRef watchdialogue;
  ObjectRef adsnotavailbe;  // "no video available"

  void openwatchads();
  void quitwatchads();
  void addconsscript();
  void adsnotavlbe();
  void adsnotavlbe_close();
  void onCreate() override;
};

// One milestone offer; FreeCash1 to FreeCash4 differ only in counter, threshold and amount.
class FreeCashOffer : public Component {
 public:
  int ad = 0;  // 1 while a payout is announced (5 s)
  Ref<ui::Text> AdsText;
  ObjectRef FreeCashPopup;
  Ref<ui::Text> FreeCashText;

  void ResetAD() { ad = 0; }

 protected:
  struct Terms {
    std::int32_t* counter;
    int threshold;
    std::int32_t amount;
    const char* popup;
  };
  // Pays when the counter has reached the threshold, then shows the counter.
  void tick(const Terms& terms);
};

class FreeCash1 : public FreeCashOffer {
 public:
  void WatchAdFor2000() {}
  // After all other per-frame work.
  void onLateStep() override;
};
class FreeCash2 : public FreeCashOffer {
 public:
  void WatchAdFor5000() {}
  void onLateStep() override;
};
class FreeCash3 : public FreeCashOffer {
 public:
  void WatchAdFor15000() {}
  void onStep() override;
};
class FreeCash4 : public FreeCashOffer {
 public:
  void WatchAdFor50000() {}
  void onStep() override;
};

// The screen: coin balance and score, and the payout popup's close button. Its per-frame step
// refreshes the labels, so the back key does nothing here.
class FreeCashScript : public IMenuController {
 public:
  ObjectRef FreeCashPopup;
  Ref<ui::Text> TotalCoinsText;
  Ref<ui::Text> TotalScoreText;

  void CloseFreeCashPopup();
  void onStep() override;
};

}  // namespace sky
