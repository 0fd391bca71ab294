#pragma once
// One mono sound at 44.1 kHz, held as signed 16-bit samples: the form the sound device is fed, and
// half the memory of floats (a hunt keeps its music and ambience loops, several seconds each).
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
  SoundClip(std::string name, const std::vector<float>& samples);
  // A clip from signed 16-bit samples.
  static SoundClip fromPcm16(std::string name, std::vector<std::int16_t> samples);

  // The name the clip is known by (scene files refer to clips by it).
  const std::string& name() const { return name_; }
  // Length in seconds.
  float length() const { return static_cast<float>(pcm_.size()) / kSampleRate; }
  // Number of samples.
  std::size_t sampleCount() const { return pcm_.size(); }
  // Samples per second (always 44100).
  int sampleRate() const { return kSampleRate; }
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
};

// Clips are shared: the library, the mixer's voices and audio sources hold the same one.
using ClipRef = std::shared_ptr<const SoundClip>;

}  // namespace sky
