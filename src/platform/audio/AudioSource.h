#pragma once
// A sound placed on a scene object: a clip by name with volume, pitch, loop and mute, played
// through the process's mixer. Switching the component off stops its sound, as a player expects
// from a silenced source; switching it back on plays from the clip's start when asked again.
#include <functional>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace sky {

class AudioSource : public Component {
 public:
  std::string clip;     // clip name in the sound library
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool startOnShow = false;  // plays each time it is shown, from its next late step
  bool spatial = false;      // heard from the object's place instead of evenly

  void onShow() override;
  void onHide() override;
  void onDestroy() override;
  void onLateStep() override;

  void Play();
  void Stop();
  void Pause();
  void resume();
  // Plays `clipName` once beside whatever the source plays; volume scales the source's.
  void playOnce(const std::string& clipName, float volumeScale = 1.0f);
  bool isPlaying() const;
  // The clip's length in seconds (0 for none).
  float clipLength() const;

  // Told of every sound a live source starts (its clip, or the clip played once), so captions can
  // follow what is heard. One listener; empty for none.
  static std::function<void(const AudioSource&, const std::string& clip)> onStarted;

 private:
  void apply();
  VoiceId voice_{};
  bool playDue_ = false;  // shown with startOnShow: plays at its next late step
  float appliedVolume_ = -1, appliedPitch_ = -1;
  bool appliedLoop_ = false, appliedMute_ = false;
};

// The process's mixer: the OpenAL one in a window build with a device, else the silent one.
AudioMixer& audioMixer();

}  // namespace sky
