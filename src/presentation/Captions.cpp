/*
 * Turns sounds that start out of view into a short line of text. While shown, the component holds
 * the static AudioSource::onStarted hook; heard() drops a sound by setting, clip name and
 * distance, captionFor() works out its side, and the label goes on with a countdown that onStep()
 * runs down. onHide() empties the hook.
 */
#include "presentation/Captions.h"

#include <cctype>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ViewCamera.h"
#include "presentation/PlayerSettings.h"

namespace sky {

namespace {
constexpr float kOwnSoundMetres = 3.0f;  // nearer the camera than this: the hunter's own sound

std::string capitalised(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}
}  // namespace

std::string CaptionsDisplay::wordsFor(const std::string& clip) {
  if (clip.rfind("call_", 0) == 0) return capitalised(clip.substr(5)) + " call";
  if (clip.rfind("cry_", 0) == 0) return capitalised(clip.substr(4)) + " cry";
  if (clip.rfind("shot_", 0) == 0) return "Gunshot";
  return {};
}

std::string CaptionsDisplay::captionFor(const std::string& words, Vec3 eye, Vec3 forward, Vec3 at, float viewDegrees) {
  Vec3 to = at - eye, ahead = forward;
  to.y = ahead.y = 0;  // the side it came from, on the ground
  // A sound straight above or below has no side on the ground, and normalising a zero vector would
  // give NaN.
  if (glm::length(to) < 1e-4f || glm::length(ahead) < 1e-4f) return {};
  to = glm::normalize(to);
  ahead = glm::normalize(ahead);
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; hence
  // the clamp.
  const float off = glm::degrees(std::acos(std::clamp(glm::dot(to, ahead), -1.0f, 1.0f)));
  if (off <= viewDegrees) return {};
  if (off > 150.0f) return words + " (behind)";
  // Looking along +z with +x to the right: the cross product's y tells the side.
  const float side = ahead.z * to.x - ahead.x * to.z;
  // Looking along (0, 1) in x and z at a sound toward (1, 0), side is 1*1 - 0*0 = 1: the arrows go
  // right.
  return side > 0 ? words + " >>" : "<< " + words;
}

void CaptionsDisplay::onShow() {
  // The hook is static, so it keeps a Ref and checks it at each call instead of trusting a bare
  // pointer.
  Ref<CaptionsDisplay> self(this);
  AudioSource::onStarted = [self](const AudioSource& s, const std::string& clip) {
    if (CaptionsDisplay* c = self.get()) c->heard(s, clip);
  };
}

void CaptionsDisplay::onHide() { AudioSource::onStarted = nullptr; }

void CaptionsDisplay::heard(const AudioSource& source, const std::string& clip) {
  if (!PlayerSettings::current().captions) return;
  const std::string words = wordsFor(clip);
  const ViewCamera* cam = ViewCamera::main();
  if (words.empty() || !cam) return;
  const Vec3 eye = cam->transform().position(), at = source.transform().position();
  if (glm::length(at - eye) < kOwnSoundMetres) return;
  const std::string text = captionFor(words, eye, cam->transform().forward(), at, viewDegrees);
  if (text.empty()) return;
  if (ui::Text* t = label.get()) {
    t->text = text;
    t->object().setActive(true);
  }
  // A new caption replaces the one on show and starts the full time again.
  left_ = seconds;
}

void CaptionsDisplay::onStep() {
  if (left_ <= 0) return;
  left_ -= rt().time().realDelta;
  if (left_ > 0) return;
  if (ui::Text* t = label.get()) t->object().setActive(false);
}

static const bool registered = registerComponent<CaptionsDisplay>("CaptionsDisplay", [](auto& t) {
  t.field("label", &CaptionsDisplay::label)
      .field("seconds", &CaptionsDisplay::seconds)
      .field("viewDegrees", &CaptionsDisplay::viewDegrees);
});

}  // namespace sky
