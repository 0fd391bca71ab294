#pragma once
// The mixer heard through OpenAL Soft: one buffer per clip, one source per voice.
#include <memory>
#include <string>

#include "platform/audio/AudioMixer.h"

namespace sky {

class OpenALAudio final : public AudioMixer {
 public:
  // Opens the default sound device; empty (with the reason in `whyNot`) when none opens.
  static std::unique_ptr<OpenALAudio> open(std::string* whyNot = nullptr);
  ~OpenALAudio() override;

  bool hasDevice() const override { return true; }
  std::string_view backendName() const override { return "OpenAL"; }
  // The device's name as OpenAL reports it.
  const std::string& deviceName() const;
  // Clips currently uploaded to the device.
  int bufferCount() const;
  // What the device reports for the source in the voice's slot (for checking it follows the mixer).
  VoiceState deviceState(VoiceId id) const;
  // Whether every OpenAL call so far succeeded (reading clears the error).
  bool takeNoError() const;

 private:
  struct Device;
  explicit OpenALAudio(std::unique_ptr<Device> device);

  void onStart(int slot, const Voice& v) override;
  void onStop(int slot) override;
  void onPause(int slot) override;
  void onResume(int slot) override;
  void onChange(int slot, const Voice& v) override;
  void onListenerGain(float gain) override;
  void onListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
  void onSuspend(bool suspended) override;
  void onUpdate() override;

  std::unique_ptr<Device> device_;
};

}  // namespace sky
