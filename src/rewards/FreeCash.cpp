/*
 * Runs the free cash screen: it shows and hides the coin-video dialog, pays the milestone offers
 * and keeps the labels current. A press on the dialog goes to the ads service, and a missing video
 * comes back through a hook that opens the "no video available" popup. The offers poll their saved
 * counters in DataCentre each frame and share one payout routine, which saves the coins before it
 * announces them. The registrations at the end expose fields and operations by name, so scenes can
 * fill and call them.
 */
#include "rewards/FreeCash.h"

#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/device/Log.h"
#include "platform/ui/Widgets.h"
#include "rewards/AdsService.h"
#include "rewards/RewardHooks.h"
#include "state/DataCentre.h"

namespace sky {

// ---------------------------------------------------------------- coin-video dialog

void adcoinscript::onCreate() {
  // An inactive copy must not take over Instance, or the hook would open popups that nobody can
  // see.
  if (object().activeInScene()) Instance = this;
  // The hook captures nothing and looks the dialog up at call time, so it does nothing once the
  // dialog's scene is gone. A later dialog's onCreate replaces it.
  RewardHooks::coinVideoUnavailable = [] {
    if (adcoinscript* a = adcoinscript::Instance.get()) a->adsnotavlbe();
  };
}

void adcoinscript::openwatchads() {
  if (SceneObject* d = watchdialogue.get()) d->setActive(true);
}
void adcoinscript::quitwatchads() {
  if (SceneObject* d = watchdialogue.get()) d->setActive(false);
}
// Both ways of having no video end in the same popup: here when no service exists, and through the
// hook when the service has none loaded.
void adcoinscript::addconsscript() {
  if (AdsService* ads = AdsService::Instance())
    ads->ShowRewardBasedVideo22();
  else
    adsnotavlbe();  // no service, so no video either
}
void adcoinscript::adsnotavlbe() {
  if (SceneObject* p = adsnotavailbe.get()) p->setActive(true);
  quitwatchads();
}
void adcoinscript::adsnotavlbe_close() {
  if (SceneObject* p = adsnotavailbe.get()) p->setActive(false);
}

// ---------------------------------------------------------------- milestone offers

void FreeCashOffer::tick(const Terms& terms) {
  // A reference into the saved record, so resetting it below changes what the next save writes.
  std::int32_t& counter = *terms.counter;
  // The counter can keep growing while a payout is announced; ad holds the next payout back until
  // ResetAD runs.
  if (counter >= terms.threshold && ad == 0) {
    ad = 1;
    // The whole count is dropped, not just the threshold: with a threshold of 3, a counter at 4
    // goes to 0 and the extra video is not carried over.
    counter = 0;
    DataCentre::AddCoins(terms.amount);
    // The new balance and the emptied counter go out in one save. Saving the coins with a full
    // counter would pay the same milestone again after a restart.
    DataCentre::Save();
    counter = 0;
    if (ui::Text* t = FreeCashText.get()) t->text = terms.popup;
    if (SceneObject* p = FreeCashPopup.get()) p->setActive(true);
    DataCentre::Save();
    // Reopens the offer after 5 s; the popup stays up until the screen's close button hides it.
    callLater("ResetAD", 5.0f);
  }
  // Runs after the payout, so the label already reads 0 on the frame that pays.
  if (ui::Text* t = AdsText.get()) t->text = std::to_string(counter);
}

void FreeCash1::onLateStep() {
  // Has to come before tick, which empties the counter when it pays.
  if (DataCentre::AdsIncrement2000 >= 3) Log::info("jnjnjnjnnj");
  tick({&DataCentre::AdsIncrement2000, 3, 2000, "2000"});
}
void FreeCash2::onLateStep() { tick({&DataCentre::AdsIncrement5000, 5, 5000, "5000"}); }
void FreeCash3::onStep() { tick({&DataCentre::AdsIncrement15000, 10, 15000, "15000"}); }
void FreeCash4::onStep() { tick({&DataCentre::AdsIncrement50000, 20, 50000, "50000"}); }

// ---------------------------------------------------------------- screen

void FreeCashScript::CloseFreeCashPopup() {
  if (SceneObject* p = FreeCashPopup.get()) p->setActive(false);
}

// Steps run before late steps, so coins paid by FreeCash1 or FreeCash2 reach this label one frame
// later.
void FreeCashScript::onStep() {
  if (ui::Text* t = TotalCoinsText.get()) t->text = std::to_string(DataCentre::Coins);
  if (ui::Text* t = TotalScoreText.get()) t->text = std::to_string(DataCentre::BirdHunted);
}

namespace {

// The members belong to the shared base, so one helper describes them for all four offers and each
// adds only its own operation.
template <class T>
void offerFields(TypeBuilder<T>& t) {
  t.field("ad", &FreeCashOffer::ad)
      .field("AdsText", &FreeCashOffer::AdsText)
      .field("FreeCashPopup", &FreeCashOffer::FreeCashPopup)
      .field("FreeCashText", &FreeCashOffer::FreeCashText)
      .op("ResetAD", &FreeCashOffer::ResetAD);
}

// The chain runs left to right, and each type is registered only if the one before it returned
// true.
const bool registered =
    registerComponent<adcoinscript>("adcoinscript",
                                    [](auto& t) {
                                      t.field("watchdialogue", &adcoinscript::watchdialogue)
                                          .field("adsnotavailbe", &adcoinscript::adsnotavailbe)
                                          .op("openwatchads", &adcoinscript::openwatchads)
                                          .op("quitwatchads", &adcoinscript::quitwatchads)
                                          .op("addconsscript", &adcoinscript::addconsscript)
                                          .op("adsnotavlbe", &adcoinscript::adsnotavlbe)
                                          .op("adsnotavlbe_close", &adcoinscript::adsnotavlbe_close);
                                    }) &&
    registerComponent<FreeCash1>("FreeCash1",
                                 [](auto& t) {
                                   offerFields(t);
                                   t.op("WatchAdFor2000", &FreeCash1::WatchAdFor2000);
                                 }) &&
    registerComponent<FreeCash2>("FreeCash2",
                                 [](auto& t) {
                                   offerFields(t);
                                   t.op("WatchAdFor5000", &FreeCash2::WatchAdFor5000);
                                 }) &&
    registerComponent<FreeCash3>("FreeCash3",
                                 [](auto& t) {
                                   offerFields(t);
                                   t.op("WatchAdFor15000", &FreeCash3::WatchAdFor15000);
                                 }) &&
    registerComponent<FreeCash4>("FreeCash4",
                                 [](auto& t) {
                                   offerFields(t);
                                   t.op("WatchAdFor50000", &FreeCash4::WatchAdFor50000);
                                 }) &&
    registerComponent<FreeCashScript>("FreeCashScript", [](auto& t) {
      t.template base<IMenuController>()
          .field("FreeCashPopup", &FreeCashScript::FreeCashPopup)
          .field("TotalCoinsText", &FreeCashScript::TotalCoinsText)
          .field("TotalScoreText", &FreeCashScript::TotalScoreText)
          .op("CloseFreeCashPopup", &FreeCashScript::CloseFreeCashPopup);
    });

}  // namespace

}  // namespace sky
