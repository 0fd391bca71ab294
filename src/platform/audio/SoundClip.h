#pragma once
// One mono sound at 44.1 kHz, held as float samples in [-1, 1].
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

class SoundClip {
 public:
  static constexpr int kSampleRate = 44100;

  // A clip from float samples; values outside [-1, 1] are clamped, NaN becomes 0.
  SoundClip(std::string name, std::vector<float> samples);
  // A clip from signed 16-bit samples.
  static SoundClip fromPcm16(std::string name, const std::vector<std::int16_t>& samples);

  // The name the clip is known by (scene files refer to clips by it).
  const std::string& name() const { return name_; }
  // Length in seconds.
  float length() const { return static_cast<float>(samples_.size()) / kSampleRate; }
  // Number of samples.
  std::size_t sampleCount() const { return samples_.size(); }
  // Samples per second (always 44100).
  int sampleRate() const { return kSampleRate; }
  // Whether the clip holds no sample at all.
  bool empty() const { return samples_.empty(); }

  // The float samples.
  const std::vector<float>& samples() const { return samples_; }
  // The samples as signed 16-bit PCM (what the sound device is fed).
  std::vector<std::int16_t> pcm16() const;
  // Largest absolute sample value.
  float peak() const;

 private:
  std::string name_;
  std::vector<float> samples_;
};

// Clips are shared: the library, the mixer's voices and audio sources hold the same one.
using ClipRef = std::shared_ptr<const SoundClip>;

}  // namespace sky
