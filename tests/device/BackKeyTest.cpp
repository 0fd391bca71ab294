// The back key's claims: the newest claim takes a press and no one else sees it down or held; a
// held key's repeats stay with whoever took the press; a full-screen ad's gate comes before any.
#include <gtest/gtest.h>

#include "platform/device/Device.h"

using namespace sky;

namespace {

void tap(Device& d, int code) {
  d.pressKey(code);
  d.pressKey(code);  // a repeat of the held key
}

TEST(BackKey, TheNewestClaimTakesThePressAndNoOneElseSeesIt) {
  Device d;
  int settings = 0, card = 0;
  tap(d, Key::Escape);
  EXPECT_TRUE(d.keyDown(Key::Escape));  // no claim: everyone's
  d.releaseKey(Key::Escape);
  d.endFrame();

  d.claimBackKey(&settings);
  d.claimBackKey(&card);
  tap(d, Key::Escape);
  EXPECT_TRUE(d.backKeyDownFor(&card));
  EXPECT_FALSE(d.backKeyDownFor(&settings));
  EXPECT_FALSE(d.keyDown(Key::Escape));
  EXPECT_FALSE(d.keyHeld(Key::Escape));
  d.endFrame();
  d.releaseBackKey(&card);
  d.pressKey(Key::Escape);  // still held from the press the card took: nothing new
  EXPECT_FALSE(d.backKeyDownFor(&settings));
  EXPECT_FALSE(d.keyDown(Key::Escape));
  d.releaseKey(Key::Escape);
  d.endFrame();

  tap(d, Key::Escape);
  EXPECT_TRUE(d.backKeyDownFor(&settings));
  d.pressKey('c');
  EXPECT_TRUE(d.keyDown('c'));  // other keys are never claimed
  d.releaseKey(Key::Escape);
  d.endFrame();
  EXPECT_FALSE(d.backKeyDownFor(&settings));  // down for one frame only

  d.releaseBackKey(&settings);
  d.pressKey(Key::Escape);
  EXPECT_TRUE(d.keyDown(Key::Escape));
}

TEST(BackKey, AFullScreenAdsGateComesBeforeAnyClaim) {
  Device d;
  int settings = 0;
  bool adUp = true;
  d.setKeyGate([&](int code) { return code == Key::Escape && adUp; });
  d.claimBackKey(&settings);
  d.pressKey(Key::Escape);
  EXPECT_FALSE(d.backKeyDownFor(&settings));
  d.releaseKey(Key::Escape);
  d.endFrame();
  adUp = false;
  d.pressKey(Key::Escape);
  EXPECT_TRUE(d.backKeyDownFor(&settings));
}

}  // namespace
