#pragma once
// Small sound-synthesis toolkit the built-in sounds are made with: noise, filters, envelopes,
// oscillators. Everything is deterministic (seeded noise), so a sound is the same on every run.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace sky::synth {

inline constexpr double kRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;
using Buffer = std::vector<float>;

// Whole samples in `seconds` (rounded, never negative).
std::size_t samplesFor(double seconds);
// A silent buffer `seconds` long.
Buffer silence(double seconds);
// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double midiHz(double note);

// Seeded white noise in [-1, 1).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : gen_(seed) {}
  // Next white-noise sample.
  float next() { return static_cast<float>(gen_() * (2.0 / 4294967296.0) - 1.0); }
  // Uniform value in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * (gen_() / 4294967296.0); }

 private:
  std::mt19937 gen_;
};

// Second-order filter (the usual cookbook low-, high- and band-pass shapes).
class Biquad {
 public:
  static Biquad lowpass(double hz, double q = 0.7071);
  static Biquad highpass(double hz, double q = 0.7071);
  // Band-pass with 0 dB gain at the centre.
  static Biquad bandpass(double hz, double q);
  // A filter that passes everything unchanged.
  static Biquad pass() { return Biquad(); }

  // Filters one sample.
  float process(float x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  Biquad() = default;
  Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
      : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Raised-cosine rise from 0 at t = 0 to 1 at t = len (1 beyond, 0 before).
inline float rise(double t, double len) {
  if (t <= 0) return 0.0f;
  if (t >= len) return 1.0f;
  return static_cast<float>(0.5 - 0.5 * std::cos(kPi * t / len));
}
// A struck sound: linear attack, then exponential decay with time constant `tau`.
inline float hit(double t, double attack, double tau) {
  if (t < 0) return 0.0f;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / tau));
}
// A held sound `len` long with soft edges: rises over `attack`, falls to 0 over `release`.
inline float held(double t, double len, double attack, double release) {
  return rise(t, attack) * rise(len - t, release);
}

// Sine of a phase given in turns (1 = full cycle), from a table.
float sineTurns(double phase);

namespace detail {
inline constexpr int kSineTableSize = 4096;

// sin(2 pi x) for x in [0, 1], by a Taylor series on a quarter turn (precise to well under 1e-7).
constexpr double sineOfTurn(double x) {
  double q = x * 4.0;  // quarter turns
  int quadrant = static_cast<int>(q);
  double f = q - quadrant;
  double a = (quadrant % 2 == 0 ? f : 1.0 - f) * (kPi / 2);
  double term = a, sum = a;
  for (int n = 1; n < 12; ++n) {
    term *= -a * a / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return quadrant % 4 < 2 ? sum : -sum;
}

constexpr std::array<float, kSineTableSize + 1> makeSineTable() {
  std::array<float, kSineTableSize + 1> t{};
  for (int i = 0; i <= kSineTableSize; ++i) t[i] = static_cast<float>(sineOfTurn(double(i) / kSineTableSize));
  return t;
}

inline constexpr std::array<float, kSineTableSize + 1> kSineTable = makeSineTable();
}  // namespace detail

// Sine of a 32-bit fixed-point phase (2^32 = one full turn): the fast path for long notes.
inline float sineFixed(std::uint32_t phase) {
  const std::uint32_t i = phase >> 20;  // the top 12 bits index the table
  const float frac = static_cast<float>(phase & 0xFFFFFu) * (1.0f / 1048576.0f);
  return detail::kSineTable[i] + (detail::kSineTable[i + 1] - detail::kSineTable[i]) * frac;
}
// The fixed-point phase step of a sine at `hz`.
std::uint32_t phaseStep(double hz);

enum class Wave { Sine, Saw, Square };

// A phase-accumulating oscillator (frequency may change every sample).
class Osc {
 public:
  // Next sample at frequency `hz`.
  float next(double hz, Wave wave = Wave::Sine);

 private:
  double phase_ = 0;
};

// Adds `src` into `dst` starting at `atSeconds`, scaled by `gain` (what falls past the end is cut).
void mix(Buffer& dst, const Buffer& src, double atSeconds, float gain = 1.0f);
// Fades the first `inSeconds` up from 0 and the last `outSeconds` down to 0.
void fadeEdges(Buffer& b, double inSeconds, double outSeconds);
// Scales so that the largest absolute sample equals `peak` (silence stays silence).
void normalize(Buffer& b, float peak);

}  // namespace sky::synth
