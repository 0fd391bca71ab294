#pragma once
// The sound mixer: voices playing clips, each with its own volume, pitch, loop and pause, under one
// master volume and mute. The mixer keeps every voice's state itself (play position advancing with the
// real time given to update()), so the silent headless mixer and the OpenAL one behave alike: a sound
// that would still be heard reports playing, whether a device plays it or not.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Math.h"

namespace sky {

// Which bus a voice plays on. The bed (music and ambience loops) sits well under the effects and
// ducks briefly under every shot, so shots, hits and calls stand out and the sum stays clear of
// full scale; the bus level is the device's alone (a voice's own volume stays what it was set to).
enum class Bus { Effects, Bed };

// Names one voice. It goes stale when the voice finishes or is stopped; a stale id is safe to use
// (calls do nothing, queries answer "not playing").
struct VoiceId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 never names a voice

  explicit operator bool() const { return generation != 0; }
  friend bool operator==(VoiceId, VoiceId) = default;
};

enum class VoiceState { Stopped, Playing, Paused };

class AudioMixer {
 public:
  // Most voices heard at once; a new sound beyond that replaces the oldest one-shot.
  static constexpr int kMaxVoices = 32;
  // Pitch range every device honours; values outside are clamped.
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 4.0f;
  // The bed bus's level under the effects (about -9 dB).
  static constexpr float kBedLevel = 0.35f;
  // How far the bed ducks under a shot (about -8 dB), how long it stays down, and how long it
  // takes to come back.
  static constexpr float kDuckDepth = 0.4f;
  static constexpr double kDuckHold = 0.15;
  static constexpr double kDuckRelease = 0.4;

  // The bus a clip of that name plays on: music and ambience loops on the bed, the rest on effects.
  static Bus busOf(std::string_view clipName);
  // Whether a clip of that name ducks the bed when it starts (the guns' reports).
  static bool ducksBed(std::string_view clipName);

  // The OpenAL mixer when `wantDevice` and a sound device opens, else the silent mixer
  // (logging one warning line when a device was wanted but none opened).
  static std::unique_ptr<AudioMixer> create(bool wantDevice);

  virtual ~AudioMixer() = default;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Whether sound reaches a real device.
  virtual bool hasDevice() const = 0;
  // Short backend name for logs.
  virtual std::string_view backendName() const = 0;

  // Starts `clip` from its beginning; volume 0..1, pitch scales speed and duration. Empty id for
  // no clip, an empty clip, or when every voice is busy with a loop. A device first sounds it at
  // the next update(), with the volume it has by then.
  VoiceId play(ClipRef clip, float volume = 1.0f, float pitch = 1.0f, bool loop = false);
  // Ends the voice now (its id goes stale).
  void stop(VoiceId id);
  // Holds the voice where it is.
  void pause(VoiceId id);
  // Continues a paused voice from where it was held.
  void resume(VoiceId id);
  // Ends every voice.
  void stopAll();

  // Volume 0..1 of the voice (clamped).
  void setVolume(VoiceId id, float volume);
  // Pitch of the voice: 2 plays twice as fast and high (clamped to kMinPitch..kMaxPitch).
  void setPitch(VoiceId id, float pitch);
  // Whether the voice starts over at its end; switching it off lets the current pass finish.
  void setLoop(VoiceId id, bool loop);
  // Places the voice in the world (heard from the listener's side and distance).
  void placeAt(VoiceId id, const Vec3& position);
  // Takes the voice out of the world again (heard evenly, as music and screens are).
  void unplace(VoiceId id);

  // Whether the voice is sounding (not paused, not finished, not stopped).
  bool isPlaying(VoiceId id) const;
  // Whether the voice is held by pause().
  bool isPaused(VoiceId id) const;
  // Playing, paused, or stopped (finished, stopped or never started).
  VoiceState state(VoiceId id) const;
  // Seconds into the clip (0 for a stopped voice).
  float position(VoiceId id) const;
  // The voice's clip, volume, pitch and loop (empty clip and defaults for a stopped voice).
  ClipRef clip(VoiceId id) const;
  float volume(VoiceId id) const;
  float pitch(VoiceId id) const;
  bool loops(VoiceId id) const;

  // Where the listener (the camera) is and which way it faces.
  void setListener(const Vec3& position, const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
  // Master volume 0..1 over every voice.
  void setMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  // Silences everything without stopping it (voices keep running).
  void setMuted(bool muted);
  bool muted() const { return muted_; }
  // Holds every voice while the game is in the background; update() then stands still.
  void setSuspended(bool suspended);
  bool suspended() const { return suspended_; }

  // Advances every sounding voice by `realDt` seconds of real time; ends finished one-shots.
  void update(double realDt);

  // The bed bus's gain now: its level times the duck (1 while no shot has ducked it).
  float bedGain() const { return kBedLevel * duckGain_; }

  // Voices in use (playing or paused).
  int activeVoices() const;
  // How many voices can be in use at once.
  int capacity() const { return static_cast<int>(voices_.size()); }

 protected:
  struct Voice {
    ClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
    bool active = false;
    bool placed = false;
    Bus bus = Bus::Effects;
    Vec3 place{0.0f};
    double position = 0.0;      // seconds into the clip
    std::uint64_t started = 0;  // order of play() calls, to find the oldest
    std::uint32_t generation = 1;
  };

  explicit AudioMixer(int capacity);

  // Effective gain of the listener: master volume, or 0 while muted.
  float listenerGain() const { return muted_ ? 0.0f : masterVolume_; }

  // The gain a device gives the voice: its volume times its bus's gain.
  float heardVolume(const Voice& v) const { return v.bus == Bus::Bed ? v.volume * bedGain() : v.volume; }

  // Backend hooks, called after the voice table has changed. `slot` is the voice's index.
  virtual void onStart(int /*slot*/, const Voice& /*v*/) {}
  virtual void onStop(int /*slot*/) {}
  virtual void onPause(int /*slot*/) {}
  virtual void onResume(int /*slot*/) {}
  // Volume, pitch, loop or placement changed.
  virtual void onChange(int /*slot*/, const Voice& /*v*/) {}
  virtual void onListenerGain(float /*gain*/) {}
  virtual void onListener(const Vec3& /*position*/, const Vec3& /*forward*/, const Vec3& /*up*/) {}
  virtual void onSuspend(bool /*suspended*/) {}
  // End of every update().
  virtual void onUpdate() {}

  const std::vector<Voice>& voices() const { return voices_; }

 private:
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  int freeSlot();
  void release(int slot);
  // Sets the duck's gain, telling the backend of every bed voice when it changed.
  void setDuck(float gain);

  std::vector<Voice> voices_;
  std::uint64_t playCount_ = 0;
  float masterVolume_ = 1.0f;
  bool muted_ = false;
  bool suspended_ = false;
  float duckGain_ = 1.0f;
  double duckAge_ = 1e9;  // seconds since the last shot ducked the bed
};

// The headless mixer: no device, every voice's state kept exactly.
class NullAudio final : public AudioMixer {
 public:
  NullAudio() : AudioMixer(kMaxVoices) {}
  bool hasDevice() const override { return false; }
  std::string_view backendName() const override { return "silent"; }
};

}  // namespace sky
