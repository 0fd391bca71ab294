/*
 * Makes sounds as float buffers at kRate, with times in seconds turned into sample counts by
 * samplesFor. Filter designs share warp, and the oscillator reads its sine from a table. Then mix,
 * fadeEdges and normalize change a buffer in place.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>

namespace sky::synth {

std::size_t samplesFor(double seconds) {
  return seconds <= 0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kRate));
}

Buffer silence(double seconds) { return Buffer(samplesFor(seconds), 0.0f); }

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

namespace {

// Angular frequency and bandwidth term of the cookbook designs.
struct Warp {
  double c, alpha;
};

// The clamp keeps w between 0 and pi, so sin(w) is positive and, for q above 0, the designs'
// divisor 1 + alpha exceeds 1.
Warp warp(double hz, double q) {
  double w = 2 * kPi * std::clamp(hz, 10.0, kRate * 0.49) / kRate;
  return {std::cos(w), std::sin(w) / (2 * q)};
}

}  // namespace

Biquad Biquad::lowpass(double hz, double q) {
  auto [c, alpha] = warp(hz, q);
  return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(double hz, double q) {
  auto [c, alpha] = warp(hz, q);
  return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(double hz, double q) {
  auto [c, alpha] = warp(hz, q);
  return Biquad(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

float sineTurns(double phase) {
  double p = phase - std::floor(phase);
  double x = p * detail::kSineTableSize;
  // A phase of -1e-20 rounds to p = 1.0 and x = 4096; the cap gives i = 4095 and frac = 1, so t[i
  // + 1] stays inside the table.
  int i = std::min(static_cast<int>(x), detail::kSineTableSize - 1);
  float frac = static_cast<float>(x - i);
  const auto& t = detail::kSineTable;
  return t[i] + (t[i + 1] - t[i]) * frac;
}

std::uint32_t phaseStep(double hz) {
  double turns = hz / kRate;
  // Only the fraction of a turn matters: 11025 Hz gives 0.25, a step of 1073741824.
  turns -= std::floor(turns);
  return static_cast<std::uint32_t>(turns * 4294967296.0);
}

float Osc::next(double hz, Wave wave) {
  float out = 0.0f;
  switch (wave) {
    case Wave::Sine:
      out = sineTurns(phase_);
      break;
    case Wave::Saw:
      out = static_cast<float>(2.0 * phase_ - 1.0);
      break;
    case Wave::Square:
      out = phase_ < 0.5 ? 1.0f : -1.0f;
      break;
  }
  // Advancing after the sample is taken makes a new saw start at -1.
  phase_ += hz / kRate;
  phase_ -= std::floor(phase_);
  return out;
}

void mix(Buffer& dst, const Buffer& src, double atSeconds, float gain) {
  std::size_t start = samplesFor(atSeconds);
  for (std::size_t i = 0; i < src.size() && start + i < dst.size(); ++i) dst[start + i] += gain * src[i];
}

void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
  std::size_t n = b.size();
  std::size_t in = std::min(n, samplesFor(inSeconds));
  std::size_t out = std::min(n, samplesFor(outSeconds));
  // Where the fades overlap in a short buffer, their gains multiply.
  for (std::size_t i = 0; i < in; ++i) b[i] *= rise(static_cast<double>(i), static_cast<double>(in));
  for (std::size_t i = 0; i < out; ++i) b[n - 1 - i] *= rise(static_cast<double>(i), static_cast<double>(out));
}

void normalize(Buffer& b, float peak) {
  float p = 0.0f;
  for (float s : b) p = std::max(p, std::fabs(s));
  // Near-silence is left alone, which also avoids dividing by zero.
  if (p <= 1e-9f) return;
  float k = peak / p;
  for (float& s : b) s *= k;
}

}  // namespace sky::synth
