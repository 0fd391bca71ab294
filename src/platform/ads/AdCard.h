#pragma once
// How the simulated network's ads look in a window: the full-screen ad is a card labelled
// "Advertisement" over everything, with a close control (a rewarded video counts its seconds down
// first and can be closed once they have run out) and a "Learn more" button that opens the ad;
// banners are labelled plates in their slots that open when tapped.
#include <vector>

#include "platform/ads/AdNetwork.h"
#include "platform/render/Rect.h"
#include "platform/ui/UIDraw.h"

namespace sky {

// Where the parts of the full-screen card sit on a screen of some size, in pixels.
struct AdCardLayout {
  float scale = 1.0f;  // reference units (1280x720, matched halfway) to pixels
  Rect screen;
  Rect card;
  Rect header;
  Rect close;       // the close control as drawn
  Rect closeTouch;  // where a touch reaches it (a little larger)
  Rect countdown;   // a video's seconds left, where the close control will be
  Rect body;
  Rect learnMore;
};

AdCardLayout adCardLayout(Vec2 screen);

// Whether the close control of `ad` works now: at once on an interstitial, once a video's
// seconds have run out.
bool adCanClose(const ShowingAd& ad);
// Whole seconds a video still shows, as its countdown reads (rounded up).
int adSecondsShown(const ShowingAd& ad);

// Draws the card of the showing ad.
void drawAdCard(Renderer& r, const ShowingAd& ad, Vec2 screen, float realTime);
// Draws every visible banner and native-express view in its slot.
void drawBanners(Renderer& r, const std::vector<BannerSlot>& banners, Vec2 screen);

// A pointer event for the card and the banners; true when they took it. While the card shows,
// every new touch lands on it; a close or "Learn more" acts when released over the control it
// went down on, as does a banner tap.
bool adPointer(ui::PointerKind kind, int id, Vec2 point, Vec2 screen);

}  // namespace sky
