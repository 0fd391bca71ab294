/*
 * Converts float samples to signed 16-bit ones and back with a single scale of 32767, so 0.5 is
 * stored as 16384 and read back as about 0.50002.
 */
#include "platform/audio/SoundClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sky {

namespace {
// Full scale both ways, so that 1 and -1 come back exactly.
constexpr float kFullScale = 32767.0f;
}  // namespace

SoundClip::SoundClip(std::string name, const std::vector<float>& samples, bool halfRate)
    : name_(std::move(name)), rate_(halfRate ? kSampleRate / 2 : kSampleRate) {
  auto pcm = [](float s) {
    // NaN is tested first: clamp would pass it through, and lround has no defined result for it.
    if (std::isnan(s)) return std::int16_t{0};
    return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * kFullScale));
  };
  if (!halfRate) {
    pcm_.resize(samples.size());
    std::transform(samples.begin(), samples.end(), pcm_.begin(), pcm);
    return;
  }
  // The size rounds down, so five samples give two and the fifth is dropped.
  pcm_.resize(samples.size() / 2);
  for (std::size_t i = 0; i < pcm_.size(); ++i) pcm_[i] = pcm(0.5f * (samples[2 * i] + samples[2 * i + 1]));
}

SoundClip SoundClip::fromPcm16(std::string name, std::vector<std::int16_t> samples) {
  // -32768 would read back as slightly less than -1, so it is raised to -32767.
  for (std::int16_t& s : samples) s = std::max<std::int16_t>(s, -32767);
  return SoundClip(Pcm{}, std::move(name), std::move(samples));
}

std::vector<float> SoundClip::samples() const {
  std::vector<float> out(pcm_.size());
  std::transform(pcm_.begin(), pcm_.end(), out.begin(), [](std::int16_t s) { return s / kFullScale; });
  return out;
}

float SoundClip::peak() const {
  int p = 0;
  for (std::int16_t s : pcm_) p = std::max(p, std::abs(static_cast<int>(s)));
  return static_cast<float>(p) / kFullScale;
}

}  // namespace sky
