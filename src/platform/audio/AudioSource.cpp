/*
 * Connects scene objects to the one mixer of the process, which AudioSystem creates and advances
 * at each frame's end. A source holds the id of its current voice; its public fields can be
 * changed at any time, and the late step passes the differences to the mixer. Since a device first
 * sounds a voice in the mixer's update, volume and place set after the start still arrive in time.
 */
#include "platform/audio/AudioSource.h"

#include <memory>

#include "platform/audio/SceneSounds.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"

namespace sky {

namespace {

std::unique_ptr<AudioMixer>& mixerSlot() {
  static std::unique_ptr<AudioMixer> mixer;
  return mixer;
}

// Advances the mixer on real time so sounds keep their length when the game is paused.
class AudioSystem : public Subsystem {
 public:
  explicit AudioSystem(Runtime& rt) : rt_(rt) {
    // A mixer that already exists is kept, including the silent one audioMixer() makes when it is
    // called first.
    if (!mixerSlot()) mixerSlot() = AudioMixer::create(!rt.options().headless);
  }
  void frameEnd() override { audioMixer().update(rt_.time().realDelta); }
  // Sounds are synthesised while the scene loads, not in the frame that first plays them.
  void sceneLoaded() override { makeSceneSounds(rt_, *rt_.scenes().doc(rt_.scenes().activeName())); }

 private:
  Runtime& rt_;
};

const bool systemRegistered =
    Runtime::registerSystem([](Runtime& rt) { rt.addSystem(std::make_unique<AudioSystem>(rt)); });

}  // namespace

std::function<void(const AudioSource&, const std::string&)> AudioSource::onStarted;

AudioMixer& audioMixer() {
  if (!mixerSlot()) mixerSlot() = std::make_unique<NullAudio>();
  return *mixerSlot();
}

// A source that starts on its own waits for its first late step: by then the settings that act
// on it (volumes, mutes, switches) have had their first frame and this frame's step.
void AudioSource::onShow() { playDue_ = startOnShow; }

void AudioSource::onHide() {
  // Without this, a source shown and hidden again before its late step would still play.
  playDue_ = false;
  Stop();
}
void AudioSource::onDestroy() {
  playDue_ = false;
  Stop();
}

void AudioSource::onLateStep() {
  if (playDue_) Play();
  if (!voice_) return;
  AudioMixer& m = audioMixer();
  // A finished voice is forgotten here; a paused one is not Stopped and keeps its id.
  if (m.state(voice_) == VoiceState::Stopped) {
    voice_ = {};
    return;
  }
  // Sent at each late step, so the sound follows a moving object.
  if (spatial) m.placeAt(voice_, transform().position());
  apply();
}

// Sends only what differs from the values last sent, which spares the device a call per frame. The
// raw field is remembered, not the clamped one, so a volume of 1.5 is sent once. A changed clip is
// not picked up here; it waits for the next Play().
void AudioSource::apply() {
  if (!voice_) return;
  AudioMixer& m = audioMixer();
  if (volume != appliedVolume_ || mute != appliedMute_) {
    m.setVolume(voice_, mute ? 0.0f : volume);
    appliedVolume_ = volume;
    appliedMute_ = mute;
  }
  if (pitch != appliedPitch_) {
    m.setPitch(voice_, pitch);
    appliedPitch_ = pitch;
  }
  if (loop != appliedLoop_) {
    m.setLoop(voice_, loop);
    appliedLoop_ = loop;
  }
}

void AudioSource::Play() {
  if (!isLive()) return;
  playDue_ = false;
  AudioMixer& m = audioMixer();
  // Ending the old voice first frees its slot for the new one, and a source never has two main
  // voices.
  m.stop(voice_);
  voice_ = m.play(SoundLibrary::instance().get(clip), mute ? 0.0f : volume, pitch, loop);
  appliedVolume_ = volume;
  appliedMute_ = mute;
  appliedPitch_ = pitch;
  appliedLoop_ = loop;
  if (voice_ && spatial) m.placeAt(voice_, transform().position());
  if (voice_ && onStarted) onStarted(*this, clip);
}

void AudioSource::Stop() {
  if (!voice_) return;
  audioMixer().stop(voice_);
  voice_ = {};
}

void AudioSource::Pause() { audioMixer().pause(voice_); }
void AudioSource::resume() { audioMixer().resume(voice_); }

// The id is not kept, so Stop(), a later mute and the object's movement do not reach this sound.
// The mixer clamps the product: volume 0.5 with scale 3 plays at 1.
void AudioSource::playOnce(const std::string& clipName, float volumeScale) {
  if (!isLive() || mute) return;
  AudioMixer& m = audioMixer();
  VoiceId v = m.play(SoundLibrary::instance().get(clipName), volume * volumeScale, pitch, false);
  if (v && spatial) m.placeAt(v, transform().position());
  if (v && onStarted) onStarted(*this, clipName);
}

bool AudioSource::isPlaying() const { return voice_ && audioMixer().isPlaying(voice_); }

float AudioSource::clipLength() const { return SoundLibrary::instance().length(clip); }

static const bool registered = registerComponent<AudioSource>("AudioSource", [](auto& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("mute", &AudioSource::mute)
      .field("startOnShow", &AudioSource::startOnShow)
      .field("spatial", &AudioSource::spatial)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("Pause", &AudioSource::Pause)
      .op("resume", &AudioSource::resume);
});

}  // namespace sky
