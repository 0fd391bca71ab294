#include "platform/ads/AdNetwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <utility>

#include "platform/ads/AdState.h"

namespace sky {

namespace ads_detail {

// The one door through which events reach their handlers.
struct Dispatch {
  template <typename... Args, typename... Values>
  static void emit(const AdEvent<Args...>& event, const Values&... values) {
    event.emit(values...);
  }
};

}  // namespace ads_detail

namespace {

using ads_detail::AdState;
using ads_detail::Dispatch;
using ads_detail::Phase;
using ads_detail::StatePtr;

constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr double kTimeSlack = 1e-9;  // so that a latency reached exactly counts as reached

struct PendingLoad {
  StatePtr ad;
  std::uint64_t ticket;
  double due;
  bool fills;
  std::string message;  // why it fails, when it does
};

struct OnScreen {
  StatePtr ad;
  double shownAt;
  double duration;
  Reward reward;
};

struct NetworkState {
  AdNetworkSettings settings;
  std::mt19937 rng{settings.seed};
  double now = 0.0;
  std::uint64_t lastTicket = 0;
  std::vector<PendingLoad> pending;          // in order of request
  std::vector<std::function<void()>> queue;  // events waiting for the next pump
  std::optional<OnScreen> showing;
  StatePtr nextVideo;                       // a video shown while another ad was up: it comes on when that one closes
  std::vector<std::weak_ptr<AdState>> ads;  // every ad made, oldest first
  int screenWidth = 1280;
  int screenHeight = 720;
};

NetworkState& net() {
  static NetworkState state;
  return state;
}

// Queues one event of `ad`; it reaches the handlers at the next pump, unless the ad is destroyed by then.
template <typename... Args>
void post(const StatePtr& ad, AdEvent<Args...> AdState::*event, Args... args) {
  net().queue.push_back([ad, event, args...] {
    if (!ad->destroyed) Dispatch::emit(ad.get()->*event, args...);
  });
}

bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

double clampNonNegative(double v) { return v >= 0.0 ? v : 0.0; }  // NaN reads as 0

// The height the network gives a smart banner on a screen this tall.
int smartBannerHeight(int screenHeight) {
  if (screenHeight <= 400) return 32;
  if (screenHeight <= 720) return 50;
  return 90;
}

const char* labelFor(AdKind kind) { return kind == AdKind::RewardedVideo ? "Advertisement (video)" : "Advertisement"; }

void dropPending(const StatePtr& ad) {
  auto& p = net().pending;
  p.erase(std::remove_if(p.begin(), p.end(), [&](const PendingLoad& l) { return l.ad == ad; }), p.end());
  ad->ticket = 0;
}

// Puts `ad` on screen now.
void putOnScreen(const StatePtr& ad) {
  NetworkState& n = net();
  const bool video = ad->kind == AdKind::RewardedVideo;
  n.showing = OnScreen{ad, n.now, video ? n.settings.videoDuration : n.settings.interstitialDuration,
                       Reward{n.settings.rewardAmount, n.settings.rewardType}};
  post(ad, &AdState::opening);
  if (video) post(ad, &AdState::started);
}

// Delivers the end of the ad on screen: a video that ran its full time pays first. A video that
// was waiting behind it comes on at once.
void finishShowing(bool completed) {
  NetworkState& n = net();
  if (!n.showing) return;
  OnScreen s = std::move(*n.showing);
  n.showing.reset();
  if (completed && s.ad->kind == AdKind::RewardedVideo) post<const Reward&>(s.ad, &AdState::rewarded, s.reward);
  post(s.ad, &AdState::closed);
  if (StatePtr next = std::exchange(n.nextVideo, nullptr); next && !next->destroyed) putOnScreen(next);
}

bool showingTimeUp() {
  const NetworkState& n = net();
  return n.showing && n.now + kTimeSlack >= n.showing->shownAt + n.showing->duration;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the ad handles ask of the network

namespace ads_detail {

StatePtr Network::make(AdKind kind, std::string adUnitId, AdSize size, AdPosition position) {
  auto ad = std::make_shared<AdState>(kind, std::move(adUnitId), size, position);
  auto& ads = net().ads;
  ads.erase(std::remove_if(ads.begin(), ads.end(), [](const auto& w) { return w.expired(); }), ads.end());
  ads.push_back(ad);
  return ad;
}

void Network::load(const StatePtr& ad, const AdLoadRequest& /*request*/) {
  NetworkState& n = net();
  if (ad->phase == Phase::Loaded) {
    // Already holding an ad: it stays, and the caller hears that it is ready.
    post(ad, &AdState::loaded);
    return;
  }
  dropPending(ad);  // a newer load replaces one still in flight

  PendingLoad load{ad, ++n.lastTicket, n.now, false, AdNetwork::kNoFill};
  bool sized = ad->kind == AdKind::Banner || ad->kind == AdKind::NativeExpress;
  if (blank(ad->adUnitId)) {
    load.message = AdNetwork::kEmptyAdUnitId;  // refused at once, before any network round trip
  } else if (sized && !ad->size.isValid()) {
    load.message = AdNetwork::kInvalidSize;
  } else {
    load.due = n.now + n.settings.loadLatency;
    switch (n.settings.testMode) {
      case AdTestMode::AlwaysFill:
        load.fills = true;
        break;
      case AdTestMode::AlwaysFail:
        break;
      case AdTestMode::NeverAnswer:
        load.due = kForever;
        break;
      case AdTestMode::Off:
        load.fills = n.rng() / 4294967296.0 < n.settings.fillRate;
        break;
    }
  }
  ad->phase = Phase::Loading;
  ad->ticket = load.ticket;
  n.pending.push_back(std::move(load));
}

void Network::show(const StatePtr& ad) {
  NetworkState& n = net();
  if (ad->phase != Phase::Loaded) return;
  if (ad->kind != AdKind::Interstitial && ad->kind != AdKind::RewardedVideo) return;
  if (n.showing) {
    // As a real network does: a video asked for behind another ad plays as soon as that one
    // closes (it is used up now, so it is never shown, or paid for, twice). An interstitial
    // waits for no one and stays loaded.
    if (ad->kind != AdKind::RewardedVideo || n.nextVideo || n.showing->ad == ad) return;
    ad->phase = Phase::Idle;
    n.nextVideo = ad;
    return;
  }
  ad->phase = Phase::Idle;  // used up by showing it
  putOnScreen(ad);
}

void Network::cancel(const StatePtr& ad) {
  if (ad->phase == Phase::Loading) ad->phase = Phase::Idle;
  dropPending(ad);
}

}  // namespace ads_detail

// ---------------------------------------------------------------------------------------------
// The network's own controls

void AdNetwork::configure(const AdNetworkSettings& settings) {
  NetworkState& n = net();
  n.settings = settings;
  AdNetworkSettings& s = n.settings;
  s.fillRate = std::clamp(clampNonNegative(s.fillRate), 0.0, 1.0);
  s.loadLatency = clampNonNegative(s.loadLatency);
  s.interstitialDuration = clampNonNegative(s.interstitialDuration);
  s.videoDuration = clampNonNegative(s.videoDuration);
  if (!std::isfinite(s.rewardAmount)) s.rewardAmount = 0.0;
  n.rng.seed(s.seed);
}

const AdNetworkSettings& AdNetwork::settings() { return net().settings; }

void AdNetwork::reset() {
  NetworkState& n = net();
  n.settings = AdNetworkSettings{};
  n.rng.seed(n.settings.seed);
  n.now = 0.0;
  n.pending.clear();
  n.queue.clear();
  n.showing.reset();
  n.nextVideo.reset();
  n.screenWidth = 1280;
  n.screenHeight = 720;
  for (const auto& w : n.ads) {
    StatePtr ad = w.lock();
    if (!ad) continue;
    ad->phase = Phase::Idle;
    ad->ticket = 0;
    if (ad->kind == AdKind::RewardedVideo) {
      // The rewarded-video object outlives every test; handlers left on it would call into the past.
      ad->adUnitId.clear();
      ad->loaded.clear();
      ad->failedToLoad.clear();
      ad->opening.clear();
      ad->started.clear();
      ad->rewarded.clear();
      ad->closed.clear();
      ad->leavingApplication.clear();
    }
  }
}

void AdNetwork::pump(double realNow) {
  NetworkState& n = net();
  if (realNow > n.now) n.now = realNow;

  // Outcomes of loads whose latency has passed, earliest first (ties in request order).
  std::vector<PendingLoad> due;
  auto split = std::stable_partition(n.pending.begin(), n.pending.end(),
                                     [&](const PendingLoad& l) { return !(n.now + kTimeSlack >= l.due); });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(n.pending.end()));
  n.pending.erase(split, n.pending.end());
  std::stable_sort(due.begin(), due.end(), [](const PendingLoad& a, const PendingLoad& b) { return a.due < b.due; });
  for (PendingLoad& l : due) {
    if (l.ad->ticket != l.ticket) continue;
    l.ad->ticket = 0;
    if (l.fills) {
      l.ad->phase = Phase::Loaded;
      post(l.ad, &AdState::loaded);
    } else {
      l.ad->phase = Phase::Idle;
      post<const std::string&>(l.ad, &AdState::failedToLoad, l.message);
    }
  }

  if (showingTimeUp()) finishShowing(true);

  std::vector<std::function<void()>> batch;
  batch.swap(n.queue);
  for (auto& deliver : batch) deliver();
}

double AdNetwork::now() { return net().now; }

void AdNetwork::restartClock(double realNow) {
  NetworkState& n = net();
  const double shift = realNow - n.now;
  for (PendingLoad& l : n.pending) l.due += shift;  // a load that never answers stays at infinity
  if (n.showing) n.showing->shownAt += shift;
  n.now = realNow;
}

std::optional<ShowingAd> AdNetwork::showing() {
  const NetworkState& n = net();
  if (!n.showing) return std::nullopt;
  const OnScreen& s = *n.showing;
  ShowingAd out;
  out.kind = s.ad->kind;
  out.adUnitId = s.ad->adUnitId;
  out.label = labelFor(s.ad->kind);
  out.duration = s.duration;
  out.secondsLeft = std::max(0.0, s.shownAt + s.duration - n.now);
  return out;
}

bool AdNetwork::isShowing() { return net().showing.has_value(); }

void AdNetwork::closeShowing() {
  if (net().showing) finishShowing(showingTimeUp());
}

bool AdNetwork::backKey() {
  NetworkState& n = net();
  if (!n.showing) return false;
  // An interstitial closes as its close control would; a video only once its countdown has run.
  if (n.showing->ad->kind != AdKind::RewardedVideo || showingTimeUp()) finishShowing(showingTimeUp());
  return true;
}

void AdNetwork::clickShowing() {
  NetworkState& n = net();
  if (n.showing) post(n.showing->ad, &AdState::leavingApplication);
}

void AdNetwork::setScreenSize(int width, int height) {
  NetworkState& n = net();
  n.screenWidth = std::max(1, width);
  n.screenHeight = std::max(1, height);
}

std::vector<BannerSlot> AdNetwork::banners() {
  const NetworkState& n = net();
  std::vector<BannerSlot> out;
  for (const auto& w : n.ads) {
    StatePtr ad = w.lock();
    if (!ad || ad->destroyed || ad->hidden || ad->phase != Phase::Loaded) continue;
    if (ad->kind != AdKind::Banner && ad->kind != AdKind::NativeExpress) continue;
    BannerSlot b;
    b.kind = ad->kind;
    b.adUnitId = ad->adUnitId;
    b.label = labelFor(ad->kind);
    b.width = ad->size.isSmart() ? n.screenWidth : ad->size.width();
    b.height = ad->size.isSmart() ? smartBannerHeight(n.screenHeight) : ad->size.height();
    const int right = n.screenWidth - b.width, bottom = n.screenHeight - b.height;
    switch (ad->position) {
      case AdPosition::Top:
        b.x = right / 2;
        b.y = 0;
        break;
      case AdPosition::Bottom:
        b.x = right / 2;
        b.y = bottom;
        break;
      case AdPosition::TopLeft:
        b.x = 0;
        b.y = 0;
        break;
      case AdPosition::TopRight:
        b.x = right;
        b.y = 0;
        break;
      case AdPosition::BottomLeft:
        b.x = 0;
        b.y = bottom;
        break;
      case AdPosition::BottomRight:
        b.x = right;
        b.y = bottom;
        break;
      case AdPosition::Center:
        b.x = right / 2;
        b.y = bottom / 2;
        break;
    }
    out.push_back(std::move(b));
  }
  return out;
}

void AdNetwork::tapBanner(std::size_t index) {
  const NetworkState& n = net();
  std::size_t seen = 0;
  for (const auto& w : n.ads) {
    StatePtr ad = w.lock();
    if (!ad || ad->destroyed || ad->hidden || ad->phase != Phase::Loaded) continue;
    if (ad->kind != AdKind::Banner && ad->kind != AdKind::NativeExpress) continue;
    if (seen++ != index) continue;
    post(ad, &AdState::opening);
    post(ad, &AdState::leavingApplication);
    post(ad, &AdState::closed);
    return;
  }
}

int AdNetwork::pendingLoads() { return static_cast<int>(net().pending.size()); }

}  // namespace sky
