/*
 * Cleans samples on the way in, so every later reader can rely on finite values in [-1, 1], and
 * converts to and from 16-bit PCM.
 */
#include "platform/audio/SoundClip.h"

#include <algorithm>
#include <cmath>

namespace sky {

SoundClip::SoundClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), samples_(std::move(samples)) {
  for (float& s : samples_) {
    // NaN goes first: clamp's comparisons are false for it and would let it through.
    if (std::isnan(s)) s = 0.0f;
    s = std::clamp(s, -1.0f, 1.0f);
  }
}

SoundClip SoundClip::fromPcm16(std::string name, const std::vector<std::int16_t>& samples) {
  std::vector<float> f(samples.size());
  std::transform(samples.begin(), samples.end(), f.begin(),
                 [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
  return SoundClip(std::move(name), std::move(f));
}

std::vector<std::int16_t> SoundClip::pcm16() const {
  std::vector<std::int16_t> out(samples_.size());
  std::transform(samples_.begin(), samples_.end(), out.begin(), [](float s) {
    // 1.0 maps to 32767, so nothing overflows. After fromPcm16, 100 comes back as 100 but 32767 as
    // 32766.
    return static_cast<std::int16_t>(std::lround(std::clamp(s * 32767.0f, -32768.0f, 32767.0f)));
  });
  return out;
}

float SoundClip::peak() const {
  float p = 0.0f;
  for (float s : samples_) p = std::max(p, std::fabs(s));
  return p;
}

}  // namespace sky
