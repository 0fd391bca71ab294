#pragma once
// One mono sound, held as signed 16-bit samples: the form the sound device is fed, and half the
// memory of floats (a hunt keeps its music and ambience loops, several seconds each). Sounds are
// made at 44.1 kHz; a bed with nothing above a few kHz (wind, distant birds) is kept at half that.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

class SoundClip {
 public:
  static constexpr int kSampleRate = 44100;

  // A clip from float samples at 44.1 kHz; values outside [-1, 1] are clamped, NaN becomes 0.
  // With `halfRate` it keeps one sample for every two (their mean), at 22.05 kHz.
  SoundClip(std::string name, const std::vector<float>& samples, bool halfRate = false);
  // A clip from signed 16-bit samples.
  static SoundClip fromPcm16(std::string name, std::vector<std::int16_t> samples);

  // The name the clip is known by (scene files refer to clips by it).
  const std::string& name() const { return name_; }
  // Length in seconds.
  float length() const { return static_cast<float>(pcm_.size()) / static_cast<float>(rate_); }
  // Number of samples.
  std::size_t sampleCount() const { return pcm_.size(); }
  // Samples per second (44100, or 22050 for a clip kept at half rate).
  int sampleRate() const { return rate_; }
  // Whether the clip holds no sample at all.
  bool empty() const { return pcm_.empty(); }

  // The samples as floats in [-1, 1] (a copy, for inspecting the sound).
  std::vector<float> samples() const;
  // The signed 16-bit samples (what the sound device is fed).
  const std::vector<std::int16_t>& pcm16() const { return pcm_; }
  // Bytes the samples take.
  std::size_t bytes() const { return pcm_.size() * sizeof(std::int16_t); }
  // Largest absolute sample value.
  float peak() const;

 private:
  struct Pcm {};
  SoundClip(Pcm, std::string name, std::vector<std::int16_t> pcm) : name_(std::move(name)), pcm_(std::move(pcm)) {}

  std::string name_;
  std::vector<std::int16_t> pcm_;
  int rate_ = kSampleRate;
};

// Clips are shared: the library, the mixer's voices and audio sources hold the same one.
using ClipRef = std::shared_ptr<const SoundClip>;

}  // namespace sky
