#include "bot/HunterBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hunt/HUDMenuController.h"
#include "platform/core/Runtime.h"
#include "platform/render/ViewCamera.h"
#include "platform/ui/Widgets.h"

namespace sky {

namespace {

// The player's look: degrees a frame per axis unit are sensitivity x smoothing x frame time x
// speed; the bot holds Aim (sensitivity 10) and never pushes past a controller stick at full
// tilt (4 units).
constexpr float kSensitivity = 10.0f, kSmooth = 5.0f, kMaxLook = 4.0f;
constexpr float kYawSpeed = 0.96f, kYawSpeedZoomed = 0.3f;
constexpr float kPitchSpeed = 0.6f, kPitchSpeedZoomed = 0.25f;
// Reach of the guns' rays, a little short of their 100 m.
constexpr float kReach = 85.0f;
// Quarry farther than this are worth aiming down the sights at.
constexpr float kZoomBeyond = 6.0f;
constexpr float kPi = 3.14159265f;

float degrees(float radians) { return radians * 180.0f / kPi; }

float wrap(float deg) {
  while (deg > 180.0f) deg -= 360.0f;
  while (deg < -180.0f) deg += 360.0f;
  return deg;
}

float yawOf(const Vec3& d) { return degrees(std::atan2(d.x, d.z)); }
float pitchOf(const Vec3& d) { return degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))); }

std::string labelText(const Ref<ui::Text>& t) { return t ? t.get()->text : std::string(); }

// "a / b" of the quarry count and the ammunition read-out.
bool pair(const std::string& s, int& a, int& b) { return std::sscanf(s.c_str(), "%d / %d", &a, &b) == 2; }

std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

std::string BotResult::line() const {
  char buf[256];
  std::snprintf(buf, sizeof buf, "autoplay: %s limit %.0f quarry %d time %.2f margin %.2f shots %d hits %d extra %s",
                !ended ? "unfinished"
                : won  ? "won"
                       : "lost",
                timeLimit, quarry, timeToWin, margin(), shots, hits, extraTime ? "yes" : "no");
  return buf;
}

HunterBot::HunterBot(std::uint64_t seed) : rng_(seed) {}

void HunterBot::decide(std::vector<std::string>& out) {
  Runtime& r = Runtime::current();
  if (done_) return;
  if (endRealTime_ >= 0) {
    // Out of the hunt: a moment for the press to take, then the run is over.
    if (r.time().realTime >= endRealTime_ + 1.5) {
      out.emplace_back("end");
      done_ = true;
    }
    return;
  }
  if (endScreens(r, out)) return;
  readDisplay(r);
  if (started_ && !result_.won) hunt(r, out);
}

void HunterBot::readDisplay(Runtime& r) {
  HUDMenuController* hud = r.findFirst<HUDMenuController>();
  if (!hud) return;
  int left = 0, total = 0;
  if (!pair(labelText(hud->BeastsLabel), left, total) || total <= 0) return;
  if (!started_) {
    int m = 0, s = 0;
    if (left != total || std::sscanf(labelText(hud->TimeLabel).c_str(), "%d:%d", &m, &s) != 2) return;
    started_ = true;
    // The clock shows whole seconds left after its first frame: the limit is the next one up.
    result_.timeLimit = m * 60 + s + 1;
    result_.quarry = total;
    startGameTime_ = r.time().gameTime - r.time().gameDelta;
  }
  if (left == 0 && !result_.won) {
    result_.won = true;
    result_.timeToWin = r.time().gameTime - startGameTime_;
  }
  int magazine = 0, reserve = 0;
  if (pair(labelText(hud->ammoText), magazine, reserve)) {
    if (lastMagazine_ >= 0 && magazine < lastMagazine_) result_.shots += lastMagazine_ - magazine;
    lastMagazine_ = magazine;
    lastReserve_ = reserve;
  }
  const SceneObject* mark = hud->hitMarker.get();
  const bool markOn = mark && mark->activeInScene();
  if (markOn && !markWasOn_) {
    ++result_.hits;
    ++hitsAtTarget_;
  }
  markWasOn_ = markOn;
}

bool HunterBot::endScreens(Runtime& r, std::vector<std::string>& out) {
  const double now = r.time().realTime;
  if (r.find("CompleteNext") || r.find("FailedHome")) {
    letGo(out);
    result_.ended = true;
    if (offerPressTime_ < 0 || now >= offerPressTime_ + 0.5) {
      out.emplace_back(r.find("CompleteNext") ? "press CompleteNext" : "press FailedHome");
      endRealTime_ = now;
    } else {
      return true;
    }
    std::printf("%s\n", result_.line().c_str());
    std::fflush(stdout);
    return true;
  }
  if (!r.find("WatchVideoButton")) return false;
  // Time is up with quarry left: the video buys 30 s; when none comes after a few tries, skip.
  letGo(out);
  if (!result_.won) result_.extraTime = true;
  if (offerPressTime_ < 0 || now >= offerPressTime_ + 1.5) {
    offerPressTime_ = now;
    out.emplace_back(++offerPresses_ <= 4 ? "press WatchVideoButton" : "press SkipButton");
  }
  return true;
}

void HunterBot::letGo(std::vector<std::string>& out) {
  look(0, 0, 1, out);
  walk(0, out);
  setButton("Fire", false, fire_, out);
}

void HunterBot::setButton(const char* name, bool held, bool& state, std::vector<std::string>& out) {
  if (held == state) return;
  state = held;
  out.emplace_back(std::string(held ? "hold " : "release ") + name);
}

void HunterBot::walk(float vertical, std::vector<std::string>& out) {
  if (vertical == vertical_) return;
  vertical_ = vertical;
  out.emplace_back("axis Vertical " + number(vertical));
}

void HunterBot::look(float yawError, float pitchError, float dt, std::vector<std::string>& out) {
  const float k = kSensitivity * kSmooth * std::max(dt, 1e-4f);
  const float yawRate = k * (zoom_ ? kYawSpeedZoomed : kYawSpeed);
  const float pitchRate = k * (zoom_ ? kPitchSpeedZoomed : kPitchSpeed);
  // Turn by what is left, at most at full tilt, so the view eases onto the mark without overshoot.
  float x = std::clamp(yawError / yawRate, -kMaxLook, kMaxLook);
  float y = std::clamp(pitchError / pitchRate, -kMaxLook, kMaxLook);
  x = std::round(x * 1000.0f) / 1000.0f;
  y = std::round(y * 1000.0f) / 1000.0f;
  if (x != lookX_) out.emplace_back("axis \"Mouse X\" " + number(lookX_ = x));
  if (y != lookY_) out.emplace_back("axis \"Mouse Y\" " + number(lookY_ = y));
}

SceneObject* HunterBot::chooseTarget(Runtime& r, const Vec3& eye, const Vec3& forward) {
  // The bot keeps to one quarry until it is down.
  if (SceneObject* t = target_.get(); t && t->activeInScene() && t->hasTag("Animal")) return t;
  std::vector<SceneObject*> quarry;
  r.findAllWithTag("Animal", quarry);
  SceneObject* best = nullptr;
  float bestScore = 0;
  const float facing = yawOf(forward);
  for (SceneObject* q : quarry) {
    const Vec3 d = q->transform().position() - eye;
    // Near and in front first: each degree of turn costs as much as half a metre of distance.
    const float score = std::fabs(wrap(yawOf(d) - facing)) + 0.5f * glm::length(d);
    if (!best || score < bestScore) best = q, bestScore = score;
  }
  target_ = best ? ObjectRef(best) : ObjectRef();
  hitsAtTarget_ = 0;
  stuckSince_ = -1;
  return best;
}

Vec3 HunterBot::aimPoint(SceneObject& target, const Vec3& eye, float dt) {
  const Vec3 now = target.transform().position();
  Vec3 velocity(0.0f);
  for (const Seen& s : seen_)
    if (s.object.get() == &target && dt > 0) velocity = (now - s.position) / dt;
  // The shot leaves during the coming frame, after the quarry has moved once more.
  (void)eye;
  return now + velocity * (1.5f * dt);
}

void HunterBot::hunt(Runtime& r, std::vector<std::string>& out) {
  ViewCamera* cam = ViewCamera::main();
  if (!cam) return;
  const Transform& view = cam->object().transform();
  const Vec3 eye = view.position();
  const Vec3 forward = view.forward();
  const float dt = r.time().gameDelta > 0 ? r.time().gameDelta : 1.0f / 60.0f;
  setButton("Aim", true, aim_, out);

  SceneObject* target = chooseTarget(r, eye, forward);
  std::vector<Seen> seenNow;
  std::vector<SceneObject*> quarry;
  r.findAllWithTag("Animal", quarry);
  for (SceneObject* q : quarry) seenNow.push_back({ObjectRef(q), q->transform().position()});

  if (!target) {
    letGo(out);
    seen_ = std::move(seenNow);
    return;
  }
  const Vec3 mark = aimPoint(*target, eye, dt);
  seen_ = std::move(seenNow);
  const Vec3 d = mark - eye;
  const float distance = glm::length(d);
  const float yawError = wrap(yawOf(d) - yawOf(forward));
  const float pitchError = pitchOf(d) - pitchOf(forward);
  const float error = std::sqrt(yawError * yawError + pitchError * pitchError);
  look(yawError, pitchError, dt, out);

  const double now = r.time().gameTime;
  // Out of reach, or firing for a while without a hit (something in the way): walk closer.
  const bool stuck = stuckSince_ >= 0 && now - stuckSince_ > 4.0 && hitsAtTarget_ == 0;
  if (stuck) {
    walkUntil_ = now + 2.0;
    stuckSince_ = -1;
  }
  const bool walking = distance > kReach || now < walkUntil_;
  walk(walking && std::fabs(yawError) < 30.0f ? 0.85f : 0.0f, out);

  // Down the sights for far quarry once roughly on them; back to the hip for a big turn.
  const bool wantZoom = distance > kZoomBeyond && error < 4.0f && !walking;
  if (wantZoom != zoom_ && (wantZoom || error > 12.0f || walking)) {
    zoom_ = wantZoom;
    out.emplace_back("tap Zoom");
  }
  // Fire once the mark sits on the quarry's body (0.7 m across at its widest).
  const float size = degrees(std::atan2(0.6f, std::max(distance, 0.1f)));
  const bool onMark = error < std::max(size, 0.4f) && distance <= kReach;
  setButton("Fire", onMark && !walking, fire_, out);
  if (onMark && stuckSince_ < 0) stuckSince_ = now;
  if (hitsAtTarget_ > 0) stuckSince_ = -1;
  // A gun with nothing left in magazine or reserve: on to the next gun owned (a switch takes 2 s).
  if (lastMagazine_ == 0 && lastReserve_ == 0 && now - switchedAt_ > 2.5) {
    switchedAt_ = now;
    lastMagazine_ = -1;
    out.emplace_back("tap CycleWeapons");
  }
  std::uniform_real_distribution<float> coin(0.0f, 1.0f);
  // Between quarry, top the magazine up when it runs low.
  if (!onMark && error > 20.0f && lastMagazine_ >= 0 && lastMagazine_ <= 3 && coin(rng_) < 0.05f)
    out.emplace_back("tap Reload");
}

}  // namespace sky
