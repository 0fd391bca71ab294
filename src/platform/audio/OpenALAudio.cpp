/*
 * Plays the mixer's voices through OpenAL, with one source for each voice slot under the same
 * index. The hooks copy a voice's settings to its source, but onStart() only marks it as due;
 * onUpdate() begins the sound at the end of the frame. Clips are uploaded once into buffers shared
 * by the voices that play them, and dropped when the clip is gone. Each hook that calls OpenAL
 * makes its own context current first.
 */
#include "platform/audio/OpenALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <unordered_map>

#include "platform/device/Log.h"

namespace sky {

struct OpenALAudio::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;
  std::vector<ALuint> sources;  // one per voice slot
  // Voices started during this frame, not yet heard: they sound from the end of the frame, with
  // the volume the frame's settings left them (a muted source never plays a moment too loud).
  std::vector<bool> startDue;

  // The weak reference lets a clip be freed while its buffer is cached, and shows later that it
  // was.
  struct Buffer {
    std::weak_ptr<const SoundClip> clip;
    ALuint id = 0;
  };
  std::unordered_map<const SoundClip*, Buffer> buffers;

  // Makes this device's context the one OpenAL calls go to (in case another mixer was made since).
  void use() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  // Also cleans up a device that open() gave up on halfway, hence the null checks. Sources go
  // before buffers, because OpenAL refuses to delete a buffer still attached to a source, and the
  // context is released before it is destroyed.
  ~Device() {
    if (context) {
      alcMakeContextCurrent(context);
      for (ALuint s : sources) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
      }
      if (!sources.empty()) alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
      for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer.id);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // The device buffer holding `clip`, uploaded on first use (0 if the upload failed).
  ALuint bufferFor(const ClipRef& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      if (it->second.clip.lock() == clip) return it->second.id;
      alDeleteBuffers(1, &it->second.id);  // an old clip that lived at the same address
      buffers.erase(it);
    }
    // Clears any earlier error, so the check below speaks for this upload alone.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, AL_FORMAT_MONO16, clip->pcm16().data(), static_cast<ALsizei>(clip->bytes()), clip->sampleRate());
    if (alGetError() != AL_NO_ERROR) {
      if (id) alDeleteBuffers(1, &id);
      Log::warning("Audio: could not load clip \"" + clip->name() + "\" into the sound device");
      id = 0;
    }
    // A failed upload is stored as 0 too: the clip stays silent without a new try or warning at
    // each play, while the mixer runs its voice as usual.
    buffers[clip.get()] = Buffer{clip, id};
    return id;
  }

  // Drops device copies of clips nobody holds any more.
  void pruneBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      // A voice holds its clip until onStop() has detached the buffer, so an expired clip's buffer
      // is on no source and can be deleted.
      if (it->second.clip.expired()) {
        if (it->second.id) alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

namespace {

// OpenAL is right-handed; the game's world is left-handed (z forward). Flipping z maps one onto the
// other, so a sound on the listener's right stays on the right.
void toAl(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

// Writes every setting each time, so a reused source keeps nothing from its last voice. An
// unplaced voice sits at the origin relative to the listener and is heard the same wherever the
// listener goes.
void applyVoice(ALuint source, float volume, float pitch, bool loop, bool placed, const Vec3& place) {
  alSourcef(source, AL_GAIN, volume);
  alSourcef(source, AL_PITCH, pitch);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  ALfloat p[3] = {0, 0, 0};
  if (placed) toAl(place, p);
  alSourcei(source, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
  alSourcefv(source, AL_POSITION, p);
}

}  // namespace

std::unique_ptr<OpenALAudio> OpenALAudio::open(std::string* whyNot) {
  auto fail = [&](std::string why) {
    if (whyNot) *whyNot = std::move(why);
    return std::unique_ptr<OpenALAudio>();
  };
  auto dev = std::make_unique<Device>();
  dev->device = alcOpenDevice(nullptr);
  if (!dev->device) return fail("no sound device could be opened");
  dev->context = alcCreateContext(dev->device, nullptr);
  if (!dev->context || !alcMakeContextCurrent(dev->context)) return fail("the sound device refused a context");
  const ALCchar* name = alcGetString(dev->device, ALC_DEVICE_SPECIFIER);
  dev->name = name ? name : "";

  alGetError();
  for (int i = 0; i < kMaxVoices; ++i) {
    ALuint s = 0;
    alGenSources(1, &s);
    // A device may offer fewer sources than kMaxVoices; those obtained so far become the mixer's
    // capacity.
    if (alGetError() != AL_NO_ERROR) break;
    // With the clamped inverse model set below, a placed sound has full gain up to 2 units away, 2
    // / 4 = 0.5 at 4 and 0.25 at 8.
    alSourcef(s, AL_REFERENCE_DISTANCE, 2.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    dev->sources.push_back(s);
  }
  if (dev->sources.empty()) return fail("the sound device offers no voices");
  dev->startDue.assign(dev->sources.size(), false);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return std::unique_ptr<OpenALAudio>(new OpenALAudio(std::move(dev)));
}

// The base is initialised before device_, so the source count is read before the pointer is moved
// from.
OpenALAudio::OpenALAudio(std::unique_ptr<Device> device)
    : AudioMixer(static_cast<int>(device->sources.size())), device_(std::move(device)) {}

// Defined here because deleting device_ needs the complete Device type.
OpenALAudio::~OpenALAudio() = default;

const std::string& OpenALAudio::deviceName() const { return device_->name; }

int OpenALAudio::bufferCount() const { return static_cast<int>(device_->buffers.size()); }

// Asks the device, not the voice table, and looks at the slot alone. A voice still due to start
// reads as Stopped.
VoiceState OpenALAudio::deviceState(VoiceId id) const {
  if (id.slot >= device_->sources.size()) return VoiceState::Stopped;
  device_->use();
  ALint s = AL_STOPPED;
  alGetSourcei(device_->sources[id.slot], AL_SOURCE_STATE, &s);
  if (s == AL_PLAYING) return VoiceState::Playing;
  if (s == AL_PAUSED) return VoiceState::Paused;
  return VoiceState::Stopped;
}

bool OpenALAudio::takeNoError() const {
  device_->use();
  // Reading the error also clears it, so the next call covers only what happens in between.
  return alGetError() == AL_NO_ERROR;
}

void OpenALAudio::onStart(int slot, const Voice& v) {
  device_->use();
  ALuint s = device_->sources[slot];
  // OpenAL does not let a playing source change its buffer, so it is stopped first.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(device_->bufferFor(v.clip)));
  applyVoice(s, heardVolume(v), v.pitch, v.loop, v.placed, v.place);
  device_->startDue[slot] = true;
}

void OpenALAudio::onStop(int slot) {
  device_->use();
  device_->startDue[slot] = false;
  ALuint s = device_->sources[slot];
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 0);
}

void OpenALAudio::onPause(int slot) {
  device_->use();
  // Has no effect on a source not yet started; its due mark stays, and onUpdate() passes it over
  // until it is resumed.
  alSourcePause(device_->sources[slot]);
}

void OpenALAudio::onResume(int slot) {
  if (device_->startDue[slot]) return;  // never heard yet: it starts at the end of the frame
  device_->use();
  alSourcePlay(device_->sources[slot]);
}

void OpenALAudio::onChange(int slot, const Voice& v) {
  device_->use();
  applyVoice(device_->sources[slot], heardVolume(v), v.pitch, v.loop, v.placed, v.place);
}

void OpenALAudio::onListenerGain(float gain) {
  device_->use();
  alListenerf(AL_GAIN, gain);
}

void OpenALAudio::onListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  device_->use();
  ALfloat p[3];
  ALfloat orientation[6];
  toAl(position, p);
  toAl(forward, orientation);
  toAl(up, orientation + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenALAudio::onSuspend(bool suspended) {
  device_->use();
  const auto& vs = voices();
  for (std::size_t i = 0; i < vs.size(); ++i) {
    // Voices held by pause() must stay held when the suspension ends, and due ones are left for
    // onUpdate() to start.
    if (!vs[i].active || vs[i].paused || device_->startDue[i]) continue;
    if (suspended) {
      alSourcePause(device_->sources[i]);
    } else {
      alSourcePlay(device_->sources[i]);
    }
  }
}

void OpenALAudio::onUpdate() {
  device_->use();
  if (!suspended()) {
    const auto& vs = voices();
    for (std::size_t i = 0; i < vs.size(); ++i) {
      // A paused voice keeps its mark, so it starts on the first update after resume().
      if (!device_->startDue[i] || !vs[i].active || vs[i].paused) continue;
      device_->startDue[i] = false;
      alSourcePlay(device_->sources[i]);
    }
  }
  device_->pruneBuffers();
}

std::unique_ptr<AudioMixer> AudioMixer::create(bool wantDevice) {
  if (wantDevice) {
    std::string why;
    if (auto al = OpenALAudio::open(&why)) return al;
    Log::warning("Audio: " + why + "; the game plays silently");
  }
  return std::make_unique<NullAudio>();
}

}  // namespace sky
