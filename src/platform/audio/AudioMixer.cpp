/*
 * Keeps a fixed table of voices as the record of what plays, and reports changes to a backend
 * through the on...() hooks. play() fills a slot and returns an id of slot and generation; later
 * calls turn that id back into a voice with find(), which gives null once release() has moved the
 * generation on. update() advances positions, wraps or ends voices and eases the bed back after a
 * duck, then calls onUpdate().
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr double kEndSlack = 1e-6;  // seconds, well under one sample

float clampVolume(float v) { return v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as 0
float clampPitch(float p) {
  return p >= AudioMixer::kMinPitch ? std::min(p, AudioMixer::kMaxPitch) : AudioMixer::kMinPitch;
}

}  // namespace

Bus AudioMixer::busOf(std::string_view clipName) {
  return clipName.starts_with("music_") || clipName.starts_with("ambience_") ? Bus::Bed : Bus::Effects;
}

bool AudioMixer::ducksBed(std::string_view clipName) { return clipName.starts_with("shot_"); }

AudioMixer::AudioMixer(int capacity) : voices_(static_cast<std::size_t>(std::max(1, capacity))) {}

// Slots are reused, so the generation tells their voices apart: once voice {3, 1} is released,
// slot 3 holds generation 2 and the old id finds nothing.
AudioMixer::Voice* AudioMixer::find(VoiceId id) {
  if (!id || id.slot >= voices_.size()) return nullptr;
  Voice& v = voices_[id.slot];
  return v.active && v.generation == id.generation ? &v : nullptr;
}

const AudioMixer::Voice* AudioMixer::find(VoiceId id) const { return const_cast<AudioMixer*>(this)->find(id); }

// Gives -1 when loops hold every slot; a paused one-shot can be cut as well. With started values 7
// (a loop), 9 and 12, the voice numbered 9 is released.
int AudioMixer::freeSlot() {
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (!voices_[i].active) return static_cast<int>(i);
  // All busy: the oldest one-shot gives way; loops (music, footsteps) are never cut.
  int oldest = -1;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    const Voice& v = voices_[i];
    if (!v.loop && (oldest < 0 || v.started < voices_[oldest].started)) oldest = static_cast<int>(i);
  }
  if (oldest >= 0) release(oldest);
  return oldest;
}

void AudioMixer::release(int slot) {
  Voice& v = voices_[slot];
  if (!v.active) return;
  // The backend lets go of the slot while the voice still holds its clip, so the clip cannot
  // expire under a device that is using it.
  onStop(slot);
  std::uint32_t next = v.generation + 1;
  v = Voice{};
  // The generation outlives the reset, and skips 0 on wrap-around because 0 marks an empty id.
  v.generation = next == 0 ? 1 : next;
}

VoiceId AudioMixer::play(ClipRef clip, float volume, float pitch, bool loop) {
  if (!clip || clip->empty()) return {};
  int slot = freeSlot();
  if (slot < 0) return {};
  Voice& v = voices_[slot];
  v.clip = std::move(clip);
  v.volume = clampVolume(volume);
  v.pitch = clampPitch(pitch);
  v.loop = loop;
  v.bus = busOf(v.clip->name());
  v.paused = false;
  v.active = true;
  v.position = 0.0;
  v.started = ++playCount_;
  if (ducksBed(v.clip->name())) {
    // The shot itself is on the effects bus, so this reaches the bed voices already running; one
    // started later gets the lowered gain through heardVolume().
    duckAge_ = 0.0;
    setDuck(kDuckDepth);  // down at once, before the shot is heard at the end of the frame
  }
  onStart(slot, v);
  if (suspended_) onPause(slot);
  return VoiceId{static_cast<std::uint32_t>(slot), v.generation};
}

void AudioMixer::stop(VoiceId id) {
  if (find(id)) release(static_cast<int>(id.slot));
}

void AudioMixer::pause(VoiceId id) {
  Voice* v = find(id);
  if (!v || v->paused) return;
  v->paused = true;
  // While suspended, only the flag changes: the device is already held, and onSuspend(false) can
  // read the flag to see which voices go on.
  if (!suspended_) onPause(static_cast<int>(id.slot));
}

void AudioMixer::resume(VoiceId id) {
  Voice* v = find(id);
  if (!v || !v->paused) return;
  v->paused = false;
  if (!suspended_) onResume(static_cast<int>(id.slot));
}

void AudioMixer::stopAll() {
  for (std::size_t i = 0; i < voices_.size(); ++i) release(static_cast<int>(i));
}

void AudioMixer::setVolume(VoiceId id, float volume) {
  if (Voice* v = find(id)) {
    v->volume = clampVolume(volume);
    onChange(static_cast<int>(id.slot), *v);
  }
}

void AudioMixer::setPitch(VoiceId id, float pitch) {
  if (Voice* v = find(id)) {
    v->pitch = clampPitch(pitch);
    onChange(static_cast<int>(id.slot), *v);
  }
}

void AudioMixer::setLoop(VoiceId id, bool loop) {
  if (Voice* v = find(id)) {
    v->loop = loop;
    onChange(static_cast<int>(id.slot), *v);
  }
}

void AudioMixer::placeAt(VoiceId id, const Vec3& position) {
  if (Voice* v = find(id)) {
    v->placed = true;
    v->place = position;
    onChange(static_cast<int>(id.slot), *v);
  }
}

void AudioMixer::unplace(VoiceId id) {
  if (Voice* v = find(id)) {
    v->placed = false;
    onChange(static_cast<int>(id.slot), *v);
  }
}

bool AudioMixer::isPlaying(VoiceId id) const {
  const Voice* v = find(id);
  return v && !v->paused;
}

bool AudioMixer::isPaused(VoiceId id) const {
  const Voice* v = find(id);
  return v && v->paused;
}

VoiceState AudioMixer::state(VoiceId id) const {
  const Voice* v = find(id);
  if (!v) return VoiceState::Stopped;
  return v->paused ? VoiceState::Paused : VoiceState::Playing;
}

float AudioMixer::position(VoiceId id) const {
  const Voice* v = find(id);
  return v ? static_cast<float>(v->position) : 0.0f;
}

ClipRef AudioMixer::clip(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->clip : nullptr;
}

float AudioMixer::volume(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->volume : 1.0f;
}

float AudioMixer::pitch(VoiceId id) const {
  const Voice* v = find(id);
  return v ? v->pitch : 1.0f;
}

bool AudioMixer::loops(VoiceId id) const {
  const Voice* v = find(id);
  return v && v->loop;
}

void AudioMixer::setListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  onListener(position, forward, up);
}

void AudioMixer::setMasterVolume(float volume) {
  masterVolume_ = clampVolume(volume);
  onListenerGain(listenerGain());
}

void AudioMixer::setMuted(bool muted) {
  muted_ = muted;
  onListenerGain(listenerGain());
}

void AudioMixer::setSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  onSuspend(suspended);
}

void AudioMixer::setDuck(float gain) {
  // An unchanged gain stops here, so update() does not call the hooks during the hold or once the
  // bed is fully back.
  if (gain == duckGain_) return;
  duckGain_ = gain;
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].active && voices_[i].bus == Bus::Bed) onChange(static_cast<int>(i), voices_[i]);
}

void AudioMixer::update(double realDt) {
  // Written so that NaN also counts as no time. A frame of zero length still reaches onUpdate().
  if (!(realDt > 0.0) || suspended_) {
    onUpdate();
    return;
  }
  duckAge_ += realDt;
  // Stays 0 during the hold, then rises to 1: 0.35 s after a shot it is (0.35 - 0.15) / 0.4 = 0.5,
  // for a gain of 0.4 + 0.6 * 0.5 = 0.7.
  const double back = std::clamp((duckAge_ - kDuckHold) / kDuckRelease, 0.0, 1.0);
  setDuck(static_cast<float>(kDuckDepth + (1.0 - kDuckDepth) * back));
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.active || v.paused) continue;
    const double length = static_cast<double>(v.clip->sampleCount()) / v.clip->sampleRate();
    // Counts seconds of the clip, not real ones: at pitch 2 a 0.1 s frame adds 0.2.
    v.position += realDt * v.pitch;
    // A hair of slack, so that a clip given exactly its length in frame steps ends on that frame.
    if (v.position < length - kEndSlack) continue;
    if (v.loop) {
      // Adding the slack first makes a position just short of the end wrap too: in a 1 s loop,
      // 0.9999995 comes out slightly negative and is raised to 0, while 1.25 becomes 0.25.
      v.position = std::max(0.0, std::fmod(v.position + kEndSlack, length) - kEndSlack);
    } else {
      release(static_cast<int>(i));
    }
  }
  onUpdate();
}

int AudioMixer::activeVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

}  // namespace sky
