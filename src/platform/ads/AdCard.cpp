/*
 * Lays out, draws and hit-tests the simulated ads. drawAdCard and adPointer both call
 * adCardLayout, so touches match the drawn rectangles as long as both are given the same screen
 * size. A press is remembered per pointer id when it goes down and acted on when it comes up; in
 * between, AdNetwork may have changed, so the release asks it again for the showing ad and the
 * banners. Banner slots come from AdNetwork and are used as pixels without scaling.
 */
#include "platform/ads/AdCard.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/ui/Layout.h"

namespace sky {
namespace {

Rect grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2.0f * by, r.height + 2.0f * by}; }

TextStyle style(float size, TextAlign align = TextAlign::Centre, TextVerticalAlign v = TextVerticalAlign::Middle) {
  TextStyle s;
  s.size = size;
  s.align = align;
  s.verticalAlign = v;
  return s;
}

// What a pointer went down on.
struct Capture {
  enum Target { Card, Close, LearnMore, Banner } target = Card;
  std::size_t banner = 0;
  std::string adUnitId;  // of the banner, so a release after the slots changed opens nothing
};

std::map<int, Capture>& captures() {
  static std::map<int, Capture> held;
  return held;
}

}  // namespace

// Works in reference units, then px turns each rectangle into pixels. If a 1280x720 screen has
// scale 1, the card is 920 by 560 at (180, 80), and the close control runs from x 914 to 1084,
// ending where the countdown ends.
AdCardLayout adCardLayout(Vec2 screen) {
  AdCardLayout l;
  const float s = ui::canvasScale(1280.0f, 720.0f, 0.5f, screen.x, screen.y);
  l.scale = s;
  l.screen = {0.0f, 0.0f, screen.x, screen.y};
  const float w = screen.x / s, h = screen.y / s;
  // Margins round the card, down to a size that still holds its parts on a small screen.
  const float cw = std::max(std::min(w - 80.0f, 920.0f), 560.0f), ch = std::max(std::min(h - 80.0f, 560.0f), 360.0f);
  // Centred even when the minimum size is larger than the screen: 500 units of width give a card
  // 560 wide starting at -30, so it overhangs both sides equally.
  const Rect card{(w - cw) * 0.5f, (h - ch) * 0.5f, cw, ch};
  const auto px = [s](const Rect& r) { return Rect{r.x * s, r.y * s, r.width * s, r.height * s}; };
  l.card = px(card);
  l.header = px({card.x, card.y, card.width, 76.0f});
  l.close = px({card.right() - 186.0f, card.y + 10.0f, 170.0f, 56.0f});
  // The close rectangle is already in pixels, so the margin has to be scaled too.
  l.closeTouch = grow(l.close, 14.0f * s);
  l.countdown = px({card.right() - 256.0f, card.y + 10.0f, 240.0f, 56.0f});
  l.body = px({card.x + 28.0f, card.y + 96.0f, card.width - 56.0f, card.height - 96.0f - 116.0f});
  l.learnMore = px({card.x + card.width * 0.5f - 140.0f, card.bottom() - 92.0f, 280.0f, 64.0f});
  return l;
}

bool adCanClose(const ShowingAd& ad) { return ad.kind != AdKind::RewardedVideo || ad.secondsLeft <= 0.0; }

int adSecondsShown(const ShowingAd& ad) {
  // The small subtraction keeps rounding noise from showing a second too many: 3.0000000001 reads
  // 3, while 2.3 still reads 3.
  return ad.secondsLeft > 0.0 ? static_cast<int>(std::ceil(ad.secondsLeft - 1e-9)) : 0;
}

void drawAdCard(Renderer& r, const ShowingAd& ad, Vec2 screen, float realTime) {
  const AdCardLayout l = adCardLayout(screen);
  const float s = l.scale;
  const bool video = ad.kind == AdKind::RewardedVideo;
  const Vec4 white(1.0f), ink(0.08f, 0.09f, 0.12f, 1.0f);

  r.drawRect(l.screen, Vec4(0.03f, 0.035f, 0.05f, 1.0f));  // full screen: the game is hidden
  r.drawRoundedRect(l.card, 18.0f * s, Vec4(0.13f, 0.15f, 0.2f, 1.0f));
  r.drawRoundedRect(l.card, 18.0f * s, Vec4(1.0f, 1.0f, 1.0f, 0.25f), 2.0f * s);

  // The label says plainly what this is.
  const std::string label = ad.label.empty() ? std::string("Advertisement") : ad.label;
  const Rect title{l.header.x + 28.0f * s, l.header.y, l.header.width * 0.6f, l.header.height};
  r.drawText(label, title, style(34.0f * s, TextAlign::Left), white);

  if (adCanClose(ad)) {
    r.drawRoundedRect(l.close, l.close.height * 0.5f, Vec4(0.95f, 0.95f, 0.95f, 1.0f));
    r.drawText("Close  \xC3\x97", l.close, style(26.0f * s), ink);  // "×"
  } else {
    r.drawRoundedRect(l.countdown, l.countdown.height * 0.5f, Vec4(0.0f, 0.0f, 0.0f, 0.45f));
    r.drawRoundedRect(l.countdown, l.countdown.height * 0.5f, Vec4(1.0f, 1.0f, 1.0f, 0.5f), 2.0f * s);
    const int left = adSecondsShown(ad);
    r.drawText("Reward in " + std::to_string(left) + " s", l.countdown, style(24.0f * s), white);
  }

  // The ad itself: a bright panel that reads as someone else's content.
  r.drawGradient(l.body, Vec4(0.16f, 0.46f, 0.86f, 1.0f), Vec4(0.1f, 0.72f, 0.56f, 1.0f), true);
  const Rect headline{l.body.x, l.body.y + l.body.height * 0.12f, l.body.width, l.body.height * 0.34f};
  r.drawText(video ? "Video ad" : "Sample ad", headline, style(48.0f * s), white);
  const Rect line{l.body.x + 20.0f * s, headline.bottom(), l.body.width - 40.0f * s, l.body.height * 0.2f};
  r.drawText(video ? "Watch to the end for your reward." : "A simulated advertisement: no network is reached.", line,
             style(22.0f * s), Vec4(1.0f, 1.0f, 1.0f, 0.92f));
  const Rect unit{l.body.x + 16.0f * s, l.body.bottom() - 36.0f * s, l.body.width - 32.0f * s, 28.0f * s};
  if (!ad.adUnitId.empty())
    r.drawText("Ad unit " + ad.adUnitId, unit, style(17.0f * s, TextAlign::Right), Vec4(1.0f, 1.0f, 1.0f, 0.8f));

  if (video) {
    // A playing bar and a few bouncing levels, so the card is seen to run.
    const Rect bar{l.body.x + 16.0f * s, l.body.bottom() - 52.0f * s, l.body.width - 32.0f * s, 8.0f * s};
    // With 7.5 of 30 seconds left the bar is 0.75 full. A duration of 0 cannot be divided by and
    // counts as finished.
    const float done =
        ad.duration > 0.0 ? static_cast<float>(std::clamp(1.0 - ad.secondsLeft / ad.duration, 0.0, 1.0)) : 1.0f;
    r.drawRoundedRect(bar, bar.height * 0.5f, Vec4(0.0f, 0.0f, 0.0f, 0.35f));
    r.drawRoundedRect({bar.x, bar.y, bar.width * done, bar.height}, bar.height * 0.5f, white);
    const float baseY = bar.y - 14.0f * s;
    for (int i = 0; i < 5; ++i) {
      // The sine is moved from -1..1 to 0..1, which makes each bar 10 to 36 units tall, and the
      // 1.3 step per bar keeps them from moving together. They grow upwards from baseY.
      const float t = std::sin(realTime * 6.0f + static_cast<float>(i) * 1.3f) * 0.5f + 0.5f;
      const float bh = (10.0f + 26.0f * t) * s;
      r.drawRect({bar.x + static_cast<float>(i) * 14.0f * s, baseY - bh, 9.0f * s, bh}, Vec4(1.0f, 1.0f, 1.0f, 0.8f));
    }
  }

  r.drawRoundedRect(l.learnMore, 14.0f * s, Vec4(0.98f, 0.77f, 0.22f, 1.0f));
  r.drawText("Learn more", l.learnMore, style(26.0f * s), ink);
}

void drawBanners(Renderer& r, const std::vector<BannerSlot>& banners, Vec2 screen) {
  const float s = ui::canvasScale(1280.0f, 720.0f, 0.5f, screen.x, screen.y);
  for (const BannerSlot& b : banners) {
    const Rect rect{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                    static_cast<float>(b.height)};
    if (rect.width <= 0.0f || rect.height <= 0.0f) continue;
    r.drawRect(rect, Vec4(0.97f, 0.97f, 0.95f, 0.98f));
    r.drawRoundedRect(rect, 0.0f, Vec4(0.45f, 0.47f, 0.55f, 1.0f), std::max(1.0f, 1.5f * s));
    const float size = std::clamp(rect.height * 0.42f, 11.0f, 28.0f * s);
    const std::string label = b.label.empty() ? std::string("Advertisement") : b.label;
    r.drawText(label, rect, style(size), Vec4(0.12f, 0.13f, 0.18f, 1.0f));
  }
}

// Down decides which ad part owns the pointer, and Up acts only if the point is still over that
// part. The result is true for a pointer that an ad holds, even when its release does nothing.
bool adPointer(ui::PointerKind kind, int id, Vec2 point, Vec2 screen) {
  auto& held = captures();
  switch (kind) {
    case ui::PointerKind::Cancel:
      // Drops every held pointer, not just this id, so the release of an earlier press can no
      // longer act on an ad.
      held.clear();
      return false;
    case ui::PointerKind::Move:
      return held.count(id) > 0;
    case ui::PointerKind::Down: {
      // Clears a press whose release never came; otherwise it would stay in force if this touch
      // misses every ad.
      held.erase(id);
      if (AdNetwork::showing()) {
        const AdCardLayout l = adCardLayout(screen);
        Capture c;  // a touch anywhere else lands on the card and does nothing
        if (l.closeTouch.contains(point))
          c.target = Capture::Close;
        else if (l.learnMore.contains(point))
          c.target = Capture::LearnMore;
        held[id] = c;
        return true;
      }
      const std::vector<BannerSlot> banners = AdNetwork::banners();
      // The index is unsigned, so it is tested before it is lowered: three banners give 2, 1, 0
      // and an empty list gives no pass.
      for (std::size_t i = banners.size(); i-- > 0;) {  // the newest is drawn on top
        const BannerSlot& b = banners[i];
        const Rect rect{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                        static_cast<float>(b.height)};
        if (!rect.contains(point)) continue;
        held[id] = {Capture::Banner, i, b.adUnitId};
        return true;
      }
      return false;
    }
    case ui::PointerKind::Up:
      break;
  }

  auto it = held.find(id);
  if (it == held.end()) return false;
  const Capture c = it->second;
  // Removed before acting, so one press acts at most once; c is a copy because the entry is gone
  // from here on.
  held.erase(it);
  const std::optional<ShowingAd> ad = AdNetwork::showing();
  const AdCardLayout l = adCardLayout(screen);
  switch (c.target) {
    case Capture::Card:
      break;
    case Capture::Close:
      // Down on this area is captured even while the countdown runs, so the time is checked here:
      // a press begun early closes the ad if it is released after the seconds have run out.
      if (ad && adCanClose(*ad) && l.closeTouch.contains(point)) AdNetwork::closeShowing();
      break;
    case Capture::LearnMore:
      if (ad && l.learnMore.contains(point)) AdNetwork::clickShowing();
      break;
    case Capture::Banner: {
      const std::vector<BannerSlot> banners = AdNetwork::banners();
      // A card that came up since, a shorter list or another unit at this index means the tapped
      // banner may no longer be there.
      if (ad || c.banner >= banners.size() || banners[c.banner].adUnitId != c.adUnitId) break;
      const BannerSlot& b = banners[c.banner];
      const Rect rect{static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
                      static_cast<float>(b.height)};
      if (rect.contains(point)) AdNetwork::tapBanner(c.banner);
      break;
    }
  }
  return true;
}

}  // namespace sky
