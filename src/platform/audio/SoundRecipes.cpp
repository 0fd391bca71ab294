// The game's built-in sounds, synthesised: nothing is recorded or downloaded. Each recipe builds
// its samples from seeded noise, filters and oscillators, so every run hears the same sound.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/audio/SoundLibrary.h"
#include "platform/audio/Synth.h"

namespace sky {
namespace {

using namespace synth;
using Span = std::pair<double, double>;  // (start, length) in seconds

// ---------------------------------------------------------------------------------------------
// Building blocks

// Filtered noise with a struck envelope, added at `at` seconds.
void noiseHit(Buffer& b, Noise& noise, double at, double len, double attack, double tau, float gain, Biquad filter) {
  // The filter is taken by value, so each hit has its own filter state. The noise is shared by
  // reference and moves on with each sample, so swapping two calls in a recipe changes the sound
  // of both.
  std::size_t s0 = samplesFor(at), n = samplesFor(len);
  // A hit that runs past the end of the buffer is cut there; it neither wraps round nor grows the
  // buffer.
  for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = i / kRate;
    // The rise() factor runs backwards from the end and brings the last 5 ms down to silence, so a
    // hit whose decay is longer than `len` does not stop with a click.
    b[s0 + i] += gain * hit(t, attack, tau) * rise(len - t, 0.005) * filter.process(noise.next());
  }
}

// Filtered noise held for `len` with soft edges (slides, rustles, breath).
void noiseHeld(Buffer& b, Noise& noise, double at, double len, double attack, double release, float gain,
               Biquad filter) {
  // Works like noiseHit(), but the level stays up between the two edges instead of decaying from
  // the start.
  std::size_t s0 = samplesFor(at), n = samplesFor(len);
  for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = i / kRate;
    b[s0 + i] += gain * held(t, len, attack, release) * filter.process(noise.next());
  }
}

// An oscillator note: frequency and envelope are functions of the time since its start.
template <class HzFn, class EnvFn>
void tone(Buffer& b, double at, double len, HzFn hz, EnvFn env, float gain, Wave wave = Wave::Sine,
          Biquad filter = Biquad::pass()) {
  // Oscillator and filter belong to this one note, so notes do not affect each other and may
  // overlap freely: samples are added to what the buffer already holds.
  std::size_t s0 = samplesFor(at), n = samplesFor(len);
  Osc osc;
  for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = i / kRate;
    b[s0 + i] += gain * env(t) * filter.process(osc.next(hz(t), wave));
  }
}

// A frequency gliding from `from` to `to` over `len` seconds (exponentially, as pitch is heard).
auto glide(double from, double to, double len) {
  // Equal times give equal ratios: from 150 to 50 Hz the halfway point is about 87 Hz, not 100.
  // The clamp holds the pitch at `to` once `len` has passed, so a note may outlast its glide. Both
  // frequencies must be above zero and `len` must not be zero.
  return [=](double t) { return from * std::pow(to / from, std::clamp(t / len, 0.0, 1.0)); };
}

// A mechanical click: a bright tick with a short metallic ring.
void click(Buffer& b, Noise& noise, double at, double hz, float gain) {
  // The ring sits at 0.61 of the tick's frequency, so a 2500 Hz click rings at 1525 Hz. A ratio
  // that is not whole keeps the two from blending into one musical note.
  noiseHit(b, noise, at, 0.03, 0.0003, 0.003, gain, Biquad::bandpass(hz, 3.0));
  tone(
      b, at, 0.05, [=](double) { return hz * 0.61; }, [](double t) { return hit(t, 0.0005, 0.01); }, gain * 0.35f);
}

// A voiced cry: a buzzing source through three vowel resonances.
struct Vowel {
  // Centre frequencies of the three resonances in Hz, lowest first.
  double f1, f2, f3;
};

// The saw gives the pitch and its many overtones, and the resonances pick out the ones that make
// the vowel. `breath` sets how much noise is mixed in, from clear to hoarse. `hz` gets the time
// since the cry began, like the one of tone().
template <class HzFn>
void voice(Buffer& b, Noise& noise, double at, double len, HzFn hz, Vowel v, float gain, float breath,
           double attack = 0.03, double release = 0.12) {
  std::size_t s0 = samplesFor(at), n = samplesFor(len);
  Osc osc;
  // Centre divided by width gives the sharpness of each resonance, so the widths stay at 90, 110
  // and 150 Hz whichever vowel is asked for.
  Biquad r1 = Biquad::bandpass(v.f1, v.f1 / 90.0);
  Biquad r2 = Biquad::bandpass(v.f2, v.f2 / 110.0);
  Biquad r3 = Biquad::bandpass(v.f3, v.f3 / 150.0);
  // Breath goes through one broad band around the second resonance, so it takes on some of the
  // vowel's colour.
  Biquad air = Biquad::bandpass(v.f2, 1.0);
  for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = i / kRate;
    float src = osc.next(hz(t), Wave::Saw);
    float s = r1.process(src) + 0.6f * r2.process(src) + 0.3f * r3.process(src);
    s += breath * air.process(noise.next());
    b[s0 + i] += gain * held(t, len, attack, release) * s;
  }
}

// Finishes a one-shot sound: cut to silence at the end, set to a sane level.
Buffer finish(Buffer b, float peak) {
  // The fades come before the level is set. In the other order a peak inside a faded edge would be
  // measured and then reduced, leaving the sound quieter than `peak`.
  fadeEdges(b, 0.0005, 0.01);
  normalize(b, peak);
  return b;
}

// Finishes a loop: both ends at silence, so it repeats without a click.
Buffer finishLoop(Buffer b, float peak) {
  // The fade-in lasts 2 ms, so the footstep, climbing and wing loops place their first hit 3 to 5
  // ms in, where its attack is not dulled.
  fadeEdges(b, 0.002, 0.004);
  normalize(b, peak);
  return b;
}

// ---------------------------------------------------------------------------------------------
// Weapons

struct ShotShape {
  // The guns fill this struct by position, so a field inserted or moved here shifts the numbers in
  // their recipes. Times are in seconds, cuts and thump pitches in Hz. The gains matter only
  // relative to each other, since shot() sets the final peak.
  double length;
  float crack;
  double crackTau;
  float body;
  double bodyCut, bodyTau;
  float thump;
  double thumpFrom, thumpTo, thumpTau;
  float tail;
  double tailCut, tailTau;
  std::vector<std::pair<double, float>> echoes;  // (delay, gain) of the report off the tree line
  std::uint32_t seed;
};

// Builds a report from layers that start almost together: a bright crack, a duller body, a falling
// thump, a soft tail and the echoes. One noise source runs through them in this order, so the
// layers do not repeat each other's noise.
Buffer shot(const ShotShape& s) {
  Buffer b = silence(s.length);
  Noise noise(s.seed);
  // The crack keeps only what lies above 2.5 kHz and is over within 80 ms, however long the gun's
  // report is.
  noiseHit(b, noise, 0.0, 0.08, 0.0002, s.crackTau, s.crack, Biquad::highpass(2500));
  noiseHit(b, noise, 0.0, s.length, 0.0005, s.bodyTau, s.body, Biquad::lowpass(s.bodyCut));
  // The pitch drops within the first 80 ms and then stays at thumpTo while the envelope dies away.
  tone(
      b, 0.0, std::min(0.5, s.length), glide(s.thumpFrom, s.thumpTo, 0.08),
      [&](double t) { return hit(t, 0.001, s.thumpTau); }, s.thump);
  // The tail starts 8 ms late and so would run 8 ms past the buffer; noiseHit() drops that part
  // and finish() fades the new end.
  noiseHit(b, noise, 0.008, s.length, 0.015, s.tailTau, s.tail, Biquad::lowpass(s.tailCut));
  // An echo is the tail again, later, shorter and duller. The rifle's starts at 0.3 s, lasts the
  // remaining 0.5 s, decays with 0.16 * 0.8 = 0.128 s and is cut at 600 * 0.7 = 420 Hz.
  for (auto [delay, gain] : s.echoes)
    noiseHit(b, noise, delay, s.length - delay, 0.02, s.tailTau * 0.8, gain, Biquad::lowpass(s.tailCut * 0.7));
  return finish(std::move(b), 0.95f);
}

Buffer pistolShot() {
  // Reads as: 0.45 s long, crack 0.9 decaying in 4 ms, body 0.8 below 2600 Hz, thump 0.6 falling
  // from 180 to 60 Hz, tail 0.25 below 700 Hz, no echo, seed 11.
  return shot({0.45, 0.9f, 0.004, 0.8f, 2600, 0.035, 0.6f, 180, 60, 0.05, 0.25f, 700, 0.09, {}, 11});
}
Buffer rifleShot() {
  // Longer and lower than the pistol, with a thump from 150 to 50 Hz and one faint echo after 0.3
  // s.
  return shot({0.8, 1.0f, 0.005, 1.0f, 2200, 0.05, 0.8f, 150, 50, 0.07, 0.35f, 600, 0.16, {{0.3, 0.08f}}, 12});
}
// Tighter and brighter than the wooden rifle: a shorter body, a higher crack, a quick echo.
Buffer m4Shot() {
  return shot({0.65, 1.0f, 0.004, 0.9f, 2800, 0.04, 0.7f, 170, 55, 0.06, 0.3f, 700, 0.12, {{0.26, 0.07f}}, 16});
}
Buffer smgShot() {
  // The shortest report, with the quickest body and tail, so that little of one shot is left under
  // the next in a burst.
  return shot({0.28, 0.8f, 0.003, 0.8f, 3000, 0.025, 0.45f, 200, 70, 0.035, 0.2f, 800, 0.05, {}, 13});
}
Buffer shotgunShot() {
  // The weight lies in the low end: the crack is the weakest of the guns, the body is cut at 1500
  // Hz and the thump is at full gain, falling to 40 Hz.
  return shot({1.0, 0.7f, 0.006, 1.0f, 1500, 0.08, 1.0f, 110, 40, 0.12, 0.45f, 450, 0.2, {{0.35, 0.1f}}, 14});
}
Buffer sniperShot() {
  // The longest report, with room for two echoes; the second starts at 0.7 s at half the gain of
  // the first and has 0.9 s left to fade.
  return shot(
      {1.6, 1.0f, 0.006, 1.0f, 2000, 0.06, 0.9f, 130, 45, 0.1, 0.4f, 550, 0.22, {{0.32, 0.14f}, {0.7, 0.07f}}, 15});
}

// Slides and clicks are timed as pairs: the magazine slides in from 0.42 to 0.54 s and clicks at
// 0.55, and the handle slides from 0.82 to 0.92 s and clicks at 0.93. Moving one of a pair means
// moving the other.
Buffer reload() {
  Buffer b = silence(1.1);
  Noise noise(21);
  click(b, noise, 0.04, 2500, 0.7f);                                                // magazine catch
  noiseHeld(b, noise, 0.08, 0.16, 0.02, 0.06, 0.15f, Biquad::bandpass(1500, 1.5));  // magazine out
  noiseHeld(b, noise, 0.42, 0.12, 0.02, 0.04, 0.12f, Biquad::bandpass(1300, 1.5));  // magazine in
  click(b, noise, 0.55, 1700, 1.0f);
  // Only 15 ms after the click before it, so the two are heard as one double clack.
  click(b, noise, 0.565, 2100, 0.6f);
  noiseHeld(b, noise, 0.82, 0.1, 0.01, 0.03, 0.2f, Biquad::bandpass(2400, 2.0));  // charging handle
  click(b, noise, 0.93, 3000, 0.9f);
  return finish(std::move(b), 0.8f);
}

Buffer emptyClick() {
  Buffer b = silence(0.1);
  Noise noise(22);
  click(b, noise, 0.004, 3500, 1.0f);
  // A weaker, lower rebound 26 ms after the main click.
  click(b, noise, 0.03, 2800, 0.3f);
  return finish(std::move(b), 0.7f);
}

// The tick of a hit that landed on quarry: short and high, clear of every gun's report. It plays
// with the shot, so it waits out the report's crack (gone within 20 ms) and ticks twice after it,
// where the ear tells it from the shot.
Buffer hitTick() {
  Buffer b = silence(0.1);
  Noise noise(24);
  click(b, noise, 0.03, 5200, 1.0f);
  // The ring of this click would end at 0.105 s, 5 ms past the buffer. By then it has decayed to
  // about one hundredth, so the cut is not heard.
  click(b, noise, 0.055, 3900, 0.6f);
  return finish(std::move(b), 0.7f);
}

// Each slide stops 10 ms before the click that ends it: back from 0.06 to 0.19 s with a click at
// 0.2, forward from 0.33 to 0.45 s with a click at 0.46.
Buffer bolt() {
  Buffer b = silence(0.7);
  Noise noise(23);
  click(b, noise, 0.02, 2200, 0.8f);                                                // handle up
  noiseHeld(b, noise, 0.06, 0.13, 0.01, 0.04, 0.25f, Biquad::bandpass(2600, 2.0));  // back
  click(b, noise, 0.2, 2800, 0.9f);
  noiseHeld(b, noise, 0.33, 0.12, 0.01, 0.03, 0.25f, Biquad::bandpass(2300, 2.0));  // forward
  click(b, noise, 0.46, 1900, 1.0f);
  click(b, noise, 0.56, 2500, 0.7f);  // handle down
  return finish(std::move(b), 0.8f);
}

Buffer weaponSwitch() {
  Buffer b = silence(0.4);
  Noise noise(24);
  noiseHeld(b, noise, 0.0, 0.18, 0.04, 0.1, 0.3f, Biquad::bandpass(2000, 0.8));  // cloth
  click(b, noise, 0.22, 2500, 1.0f);
  // Two sines whose frequencies are not in a whole ratio (about 1.64) ring on after the click like
  // struck metal; the higher one dies first.
  tone(
      b, 0.22, 0.17, [](double) { return 1800.0; }, [](double t) { return hit(t, 0.001, 0.04); }, 0.2f);
  tone(
      b, 0.22, 0.17, [](double) { return 2950.0; }, [](double t) { return hit(t, 0.001, 0.03); }, 0.12f);
  return finish(std::move(b), 0.7f);
}

// ---------------------------------------------------------------------------------------------
// The hunter's body

// One footfall on forest ground: a dull thud with the crunch of leaves and twigs.
void footfall(Buffer& b, Noise& noise, double at, float gain, double cut, double crunch) {
  // `gain` scales all three layers, and `crunch` sets the leaves relative to the thud. A step with
  // gain 0.6 and crunch 0.35 gets leaves at 0.21.
  noiseHit(b, noise, at, 0.25, 0.006, 0.035, gain, Biquad::lowpass(cut));
  // The leaves start 10 ms after the thud, so a footfall takes 0.26 s in all. stepLoop() needs
  // that much room after its last step, or the end is cut off.
  noiseHit(b, noise, at + 0.01, 0.25, 0.01, 0.05, gain * static_cast<float>(crunch), Biquad::bandpass(3200, 1.2));
  tone(
      b, at, 0.12, [](double) { return 85.0; }, [](double t) { return hit(t, 0.004, 0.03); }, gain * 0.3f);
}

// `steps` holds start times in seconds. A step's tail is not carried over into the head of the
// loop, so each step has to fit before `length`: the last running step starts at 0.335 s and ends
// at 0.595 s, inside 0.66 s.
Buffer stepLoop(double length, std::initializer_list<double> steps, float gain, double cut, double crunch,
                std::uint32_t seed) {
  Buffer b = silence(length);
  Noise noise(seed);
  for (double at : steps) footfall(b, noise, at, gain, cut, crunch);
  return finishLoop(std::move(b), 0.6f);
}

// In these three loops the steps lie half a loop apart, so the gap across the seam equals the gap
// inside: 0.5 s for walking, 0.33 s for running and 0.7 s for crouching. A change of length needs
// new step times to keep the gait even.
Buffer walkLoop() { return stepLoop(1.0, {0.005, 0.505}, 1.0f, 1100, 0.5, 31); }
Buffer runLoop() { return stepLoop(0.66, {0.005, 0.335}, 1.0f, 1500, 0.7, 32); }
Buffer crouchLoop() { return stepLoop(1.4, {0.005, 0.705}, 0.6f, 700, 0.35, 33); }

Buffer climbLoop() {
  Buffer b = silence(1.2);
  Noise noise(34);
  for (double at : {0.005, 0.305, 0.605, 0.905}) {
    // True for the grips at 0.005 and 0.605 s and false for 0.305 and 0.905 s, so softer hands and
    // heavier feet take turns. The four lie 0.3 s apart, also across the seam of the 1.2 s loop.
    bool hand = at < 0.1 || (at > 0.5 && at < 0.7);
    float g = hand ? 0.6f : 1.0f;
    noiseHit(b, noise, at, 0.2, 0.002, 0.02, g, Biquad::bandpass(900, 1.5));
    // Two short rings at unrelated pitches give the rung its hollow knock.
    tone(
        b, at, 0.25, [](double) { return 520.0; }, [](double t) { return hit(t, 0.002, 0.05); }, g * 0.25f);
    tone(
        b, at, 0.25, [](double) { return 1370.0; }, [](double t) { return hit(t, 0.002, 0.035); }, g * 0.12f);
  }
  return finishLoop(std::move(b), 0.6f);
}

Buffer jump() {
  Buffer b = silence(0.35);
  Noise noise(35);
  // The push off the ground is a single soft footfall, with the whoosh added over it.
  footfall(b, noise, 0.0, 0.6f, 1200, 0.5);
  std::size_t n = b.size();
  Biquad lo = Biquad::bandpass(500, 1.0), hi = Biquad::bandpass(1300, 1.0);
  for (std::size_t i = 0; i < n; ++i) {  // the whoosh of clothing, brightening as the body rises
    double t = i / kRate;
    // Moves from the low band to the high one in 0.3 s: at 0.15 s both count half, and from 0.3 s
    // on only the high one is heard.
    float w = static_cast<float>(std::min(1.0, t / 0.3));
    // One noise value feeds both filters, so the crossfade changes the colour of a single whoosh
    // and does not blend two separate ones.
    float x = noise.next();
    b[i] += 0.3f * held(t, 0.33, 0.05, 0.15) * ((1 - w) * lo.process(x) + w * hi.process(x));
  }
  return finish(std::move(b), 0.6f);
}

Buffer land() {
  Buffer b = silence(0.45);
  Noise noise(36);
  // Deeper and longer than a footfall: the thud is cut at 450 Hz and its pitch sinks from 90 to 55
  // Hz, with the leaves following 12 ms later.
  noiseHit(b, noise, 0.0, 0.4, 0.004, 0.06, 1.0f, Biquad::lowpass(450));
  tone(
      b, 0.0, 0.4, glide(90, 55, 0.1), [](double t) { return hit(t, 0.003, 0.08); }, 0.6f);
  noiseHit(b, noise, 0.012, 0.3, 0.01, 0.06, 0.35f, Biquad::bandpass(3000, 1.2));
  return finish(std::move(b), 0.8f);
}

// The pitch falls over the whole cry. The buffer is 50 ms longer than the cry, so finish() fades
// silence and not the voice's own ending.
Buffer hurt(double len, double from, double to, Vowel v, std::uint32_t seed) {
  Buffer b = silence(len + 0.05);
  Noise noise(seed);
  voice(b, noise, 0.0, len, glide(from, to, len), v, 1.0f, 0.25f, 0.02, 0.15);
  return finish(std::move(b), 0.8f);
}

// ---------------------------------------------------------------------------------------------
// Birds

Buffer crowCall() {
  // Three equal caws, 0.4 s apart. The strong breath (0.6) makes them hoarse; the last ends at
  // 1.09 s, inside the buffer.
  Buffer b = silence(1.2);
  Noise noise(41);
  for (double at : {0.02, 0.42, 0.82}) {
    voice(b, noise, at, 0.27, glide(560, 430, 0.27), Vowel{1300, 1850, 3000}, 1.0f, 0.6f, 0.015, 0.08);
  }
  return finish(std::move(b), 0.8f);
}

Buffer duckCall() {
  Buffer b = silence(1.2);
  Noise noise(42);
  // Three quacks at an even 0.25 s, then a fourth after a longer pause. Less breath than the
  // crow's call keeps them nasal.
  for (double at : {0.02, 0.27, 0.52, 0.9}) {
    voice(b, noise, at, 0.17, glide(290, 215, 0.17), Vowel{1000, 2500, 3400}, 1.0f, 0.2f, 0.01, 0.05);
  }
  return finish(std::move(b), 0.8f);
}

Buffer eagleCall() {
  Buffer b = silence(1.75);
  // The glide gets a waver of 140 Hz up and down, 18 times a second, which makes the scream
  // shrill.
  auto scream = [](double from, double to, double len) {
    return [=](double t) { return glide(from, to, len)(t) + 140.0 * std::sin(2 * kPi * 18 * t); };
  };
  auto env1 = [](double t) { return held(t, 0.7, 0.03, 0.25); };
  tone(b, 0.02, 0.7, scream(3000, 2100, 0.7), env1, 0.8f);
  // Doubling the whole pitch function, waver included, keeps the overtone exactly an octave above
  // the scream at each moment.
  tone(
      b, 0.02, 0.7, [&](double t) { return 2 * scream(3000, 2100, 0.7)(t); }, env1, 0.25f);
  // Three short cries follow the long scream, each from 2700 down to 2300 Hz.
  for (double at : {0.95, 1.2, 1.45}) {
    tone(
        b, at, 0.16, scream(2700, 2300, 0.16), [](double t) { return held(t, 0.16, 0.01, 0.06); }, 0.7f);
  }
  return finish(std::move(b), 0.75f);
}

Buffer pigeonCall() {
  Buffer b = silence(1.6);
  struct Coo {
    // A `trill` of 0 means a steady coo; otherwise it is the number of flutters per second.
    double at, len, from, to, trill;
  };
  for (Coo c : {Coo{0.02, 0.3, 440, 400, 0}, Coo{0.42, 0.45, 400, 360, 28}, Coo{0.98, 0.5, 420, 370, 0}}) {
    auto env = [c](double t) {
      // The middle coo flutters 28 times a second between 0.4 and 1.0 of its level.
      float am = c.trill > 0 ? static_cast<float>(0.7 + 0.3 * std::sin(2 * kPi * c.trill * t)) : 1.0f;
      return held(t, c.len, 0.06, 0.15) * am;
    };
    tone(b, c.at, c.len, glide(c.from, c.to, c.len), env, 0.8f, Wave::Sine);
    // The octave overtone shares the coo's envelope, so both flutter together.
    tone(
        b, c.at, c.len, [&](double t) { return 2 * glide(c.from, c.to, c.len)(t); }, env, 0.2f);
  }
  return finish(std::move(b), 0.7f);
}

Buffer seagullCall() {
  Buffer b = silence(1.9);
  auto kyow = [](double len) {
    return [=](double t) {
      // The first quarter rises from 900 to 1600 Hz and the rest falls to 1100 Hz. For a 0.3 s cry
      // the turn comes at 0.075 s. Both glides meet at 1600 Hz, so the pitch does not jump.
      double up = 0.25 * len;
      return t < up ? glide(900, 1600, up)(t) : glide(1600, 1100, len - up)(t - up);
    };
  };
  for (auto [at, len] : std::initializer_list<Span>{{0.02, 0.3}, {0.38, 0.3}, {0.72, 0.3}, {1.04, 0.3}, {1.4, 0.45}}) {
    // The saw is rich in overtones and the filter around 1800 Hz keeps the strident ones. `len =
    // len` makes a copy for the lambda, as structured bindings cannot be captured by plain name
    // before C++20.
    tone(
        b, at, len, kyow(len), [len = len](double t) { return held(t, len, 0.015, 0.1); }, 1.0f, Wave::Saw,
        Biquad::bandpass(1800, 1.2));
  }
  return finish(std::move(b), 0.75f);
}

Buffer owlCall() {
  Buffer b = silence(2.1);
  Noise noise(46);
  // The rhythm is one long hoot, two short ones and a longer last one.
  for (auto [at, len] : std::initializer_list<Span>{{0.05, 0.35}, {0.7, 0.18}, {0.95, 0.18}, {1.3, 0.6}}) {
    auto env = [len = len](double t) { return held(t, len, 0.07, 0.15); };
    tone(b, at, len, glide(385, 350, len), env, 0.9f);
    // A faint octave and a little low breath keep the hoot close to a pure tone without sounding
    // electronic.
    tone(
        b, at, len, [len = len](double t) { return 2 * glide(385, 350, len)(t); }, env, 0.08f);
    noiseHeld(b, noise, at, len, 0.07, 0.15, 0.05f, Biquad::lowpass(800));
  }
  return finish(std::move(b), 0.7f);
}

Buffer sparrowCall() {
  Buffer b = silence(1.25);
  Noise noise(47);
  double at = 0.02;
  // Length, pitch and gap of each chirp come from the seeded noise, so they vary within the call
  // but are the same each time it is made. Even with the widest gaps the ninth chirp starts by
  // 1.14 s and ends by 1.21 s, inside the 1.25 s buffer.
  for (int i = 0; i < 9; ++i) {
    double len = noise.range(0.045, 0.07);
    // Chirps go in threes: two falling, then one rising.
    bool down = i % 3 != 2;
    auto hz = down ? glide(noise.range(6000, 7000), 3800, len) : glide(3500, noise.range(5200, 6000), len);
    tone(
        b, at, len, hz, [len](double t) { return held(t, len, 0.005, 0.02); }, 0.9f);
    at += noise.range(0.1, 0.14);
  }
  return finish(std::move(b), 0.7f);
}

void flap(Buffer& b, Noise& noise, double at, float gain) {
  // One wing beat is two soft puffs of noise at once, a broad one below 900 Hz and a weaker one
  // around 350 Hz for body.
  noiseHit(b, noise, at, 0.14, 0.025, 0.035, gain, Biquad::lowpass(900));
  noiseHit(b, noise, at, 0.14, 0.02, 0.03, gain * 0.6f, Biquad::bandpass(350, 1.0));
}

Buffer wingFlap() {
  Buffer b = silence(0.65);
  Noise noise(48);
  float g = 1.0f;
  for (double at : {0.0, 0.13, 0.26, 0.39}) {
    flap(b, noise, at, g);
    // Each beat is weaker than the one before: 1, 0.8, 0.64, 0.51.
    g *= 0.8f;
  }
  return finish(std::move(b), 0.7f);
}

Buffer wingFlapLoop() {
  Buffer b = silence(0.36);
  Noise noise(49);
  // The beats lie 0.18 s apart, half the loop, so the wings keep their pace across the seam. The
  // second is a little softer, which sets the two strokes apart.
  flap(b, noise, 0.003, 1.0f);
  flap(b, noise, 0.183, 0.9f);
  return finishLoop(std::move(b), 0.6f);
}

// ---------------------------------------------------------------------------------------------
// Classic-line animals

Buffer stagCry() {
  Buffer b = silence(1.7);
  Noise noise(51);
  // A slow fall from 125 to 92 Hz with a waver of 2 percent, six times a second.
  auto hz = [](double t) { return glide(125, 92, 1.6)(t) * (1 + 0.02 * std::sin(2 * kPi * 6 * t)); };
  // The slow attack of 0.15 s and long release of 0.45 s make the cry swell and trail off.
  voice(b, noise, 0.02, 1.6, hz, Vowel{500, 1200, 2400}, 1.0f, 0.4f, 0.15, 0.45);
  return finish(std::move(b), 0.85f);
}

Buffer foxCry() {
  Buffer b = silence(0.9);
  Noise noise(52);
  for (double at : {0.02, 0.32, 0.62}) {
    // The 5 ms attack makes each cry a bark; the fall in pitch spans the whole 0.18 s.
    voice(b, noise, at, 0.18, glide(760, 600, 0.18), Vowel{1400, 2200, 3300}, 1.0f, 0.5f, 0.005, 0.08);
  }
  return finish(std::move(b), 0.8f);
}

Buffer bearCry() {
  Buffer b = silence(1.6);
  Noise noise(53);
  std::size_t n = b.size();
  Osc osc;
  Biquad body = Biquad::lowpass(800), throat = Biquad::bandpass(400, 1.5), rasp = Biquad::lowpass(600);
  for (std::size_t i = 0; i < n; ++i) {
    double t = i / kRate;
    double hz = 78 + 8 * std::sin(2 * kPi * 0.7 * t);
    // The level swings between 0.2 and 1.0, 27 times a second, too fast to hear as separate beats,
    // and turns the saw into a growl.
    float rough = static_cast<float>(0.6 + 0.4 * std::sin(2 * kPi * 27 * t));
    float src = osc.next(hz, Wave::Saw) * rough + 0.5f * rasp.process(noise.next());
    // Assigns instead of adding, so this loop has to come before anything else put into the
    // buffer.
    b[i] = held(t, 1.55, 0.12, 0.45) * (body.process(src) + 0.8f * throat.process(src));
  }
  return finish(std::move(b), 0.85f);
}

Buffer wolfCry() {
  Buffer b = silence(2.7);
  auto hz = [](double t) {
    // Rises from 420 to 720 Hz in 0.5 s, holds until 2 s, then sinks to 520 Hz over the last 0.65
    // s. The parts meet at 720 Hz, so the howl has no step in it.
    double base = t < 0.5 ? glide(420, 720, 0.5)(t) : (t < 2.0 ? 720.0 : glide(720, 520, 0.65)(t - 2.0));
    return base * (1 + 0.015 * std::sin(2 * kPi * 5 * t));
  };
  auto env = [](double t) { return held(t, 2.65, 0.2, 0.6); };
  tone(b, 0.02, 2.65, hz, env, 0.8f);
  // Both overtones are multiples of the same pitch function, so they follow its glide and waver
  // and fuse with it into one voice.
  tone(
      b, 0.02, 2.65, [&](double t) { return 2 * hz(t); }, env, 0.25f);
  tone(
      b, 0.02, 2.65, [&](double t) { return 3 * hz(t); }, env, 0.08f);
  return finish(std::move(b), 0.75f);
}

// ---------------------------------------------------------------------------------------------
// Screens

Buffer buttonClick() {
  Buffer b = silence(0.08);
  Noise noise(61);
  click(b, noise, 0.001, 2200, 1.0f);
  // A short 1400 Hz tone under the tick gives the button a pitch.
  tone(
      b, 0.001, 0.05, [](double) { return 1400.0; }, [](double t) { return hit(t, 0.001, 0.01); }, 0.4f);
  return finish(std::move(b), 0.6f);
}

Buffer coins() {
  Buffer b = silence(0.9);
  Noise noise(62);
  // Overtones, levels and decay times of one coin, matched by index. The overtones are not whole
  // multiples, which sounds metallic, and higher ones die sooner.
  constexpr std::array<double, 4> ratio{1.0, 2.76, 5.40, 8.93};
  constexpr std::array<float, 4> amp{1.0f, 0.6f, 0.35f, 0.2f};
  constexpr std::array<double, 4> tau{0.25, 0.15, 0.08, 0.05};
  for (double at : {0.0, 0.06, 0.13, 0.19, 0.28, 0.37}) {
    // Each coin gets its own pitch and a delay of up to 15 ms, so the six do not sound like one
    // coin repeated. The last rings until 0.885 s at the latest, inside the buffer.
    double f = noise.range(2300, 3400);
    double start = at + noise.range(0.0, 0.015);
    for (std::size_t k = 0; k < ratio.size(); ++k) {
      // An overtone close to or above half the sample rate would fold back as a false lower tone,
      // so it is left out.
      if (f * ratio[k] > kRate * 0.45) continue;
      tone(
          b, start, 0.5, [=](double) { return f * ratio[k]; }, [=](double t) { return hit(t, 0.001, tau[k]); }, amp[k]);
    }
  }
  return finish(std::move(b), 0.7f);
}

// ---------------------------------------------------------------------------------------------
// Music: short loops in whole bars. Every note ends by the loop's end, so the last sample meets the
// first in silence and the loop repeats without a seam.

enum class Inst { Pad, Pluck, Bass, Bell, Kick, Hat };

// Times are in beats, so a tune is written without its tempo; renderLoop() turns them into
// samples. The tunes fill this by position.
struct Note {
  double beat;   // start, in beats from the loop start
  double beats;  // length in beats
  int midi;      // pitch (ignored by the drums)
  Inst inst;
  float gain;
};

// Adds one sine partial into `out`: frequency `hz`, shaped by `env` (one value per sample) and, when
// `tau` > 0, by an exponential decay with that time constant.
void addPartial(float* out, const std::vector<float>& env, double hz, float amp, double tau) {
  // The same limit as for the coins: a partial this near half the sample rate would fold back as a
  // wrong pitch.
  if (hz > kRate * 0.45) return;
  // The phase is a 32-bit fraction of a turn. Unsigned overflow wraps it to the start of the next
  // cycle, so it needs no range check however long the note is.
  const std::uint32_t step = phaseStep(hz);
  std::uint32_t phase = 0;
  if (tau <= 0) {
    for (std::size_t i = 0; i < env.size(); ++i, phase += step) out[i] += amp * env[i] * sineFixed(phase);
    return;
  }
  // Multiplying by a fixed factor per sample replaces a call to exp() for each one. With a tau of
  // 0.45 s the factor is about 0.99995.
  const float decay = static_cast<float>(std::exp(-1.0 / (tau * kRate)));
  float level = amp;
  for (std::size_t i = 0; i < env.size(); ++i, phase += step) {
    out[i] += level * env[i] * sineFixed(phase);
    level *= decay;
    if (level < 1e-6f) break;  // decayed to silence; the rest of the note adds nothing
  }
}

// Envelope of a note `count` samples long: rises over `attack`, falls to 0 over `release` at its end.
std::vector<float> edges(std::size_t count, double attack, double release) {
  std::vector<float> env(count, 1.0f);
  // The release takes at most half the note, so a 0.4 s note asked for a 0.35 s release gets 0.2
  // s.
  const double a = attack * kRate, r = std::min(release * kRate, count / 2.0);
  for (std::size_t i = 0; i < count && i < a; ++i) env[i] *= rise(static_cast<double>(i), a);
  // Counts back from the end, so the last sample is the one brought to 0. Factors multiply, so
  // attack and release may overlap in a short note.
  for (std::size_t i = 0; i < count && i < r; ++i) env[count - 1 - i] *= rise(static_cast<double>(i), r);
  return env;
}

// Adds `count` samples from `start` through a raw pointer without a bounds check, so the caller
// must make sure they fit, as renderLoop() does. Pad, kick and hat write their samples here and
// return; pluck, bass and bell only list their partials, which the last line adds.
void renderNote(Buffer& b, std::size_t start, std::size_t count, double hz, Inst inst, float gain, Noise& noise) {
  float* out = b.data() + start;
  struct Partial {
    double ratio;
    float amp;
    double tau;  // 0: held
  };
  std::vector<Partial> parts;
  std::vector<float> env;
  switch (inst) {
    case Inst::Pad: {
      // A fixed spectrum, so one cycle of it is drawn once and read at two slightly detuned speeds.
      env = edges(count, 0.3, 0.35);
      std::uint32_t trem = 0;
      const std::uint32_t tremStep = phaseStep(4.5);
      for (std::size_t i = 0; i < count; ++i, trem += tremStep)  // a slow shimmer
        env[i] *= 1.0f + 0.05f * sineFixed(trem);
      constexpr std::array<float, 5> amp{1.0f, 0.45f, 0.3f, 0.18f, 0.1f};
      constexpr int kCycle = 2048;
      // The extra entry repeats the first one, so the interpolation below can read idx + 1 at the
      // last index without wrapping.
      std::array<float, kCycle + 1> cycle{};
      for (int j = 0; j <= kCycle; ++j)
        for (std::size_t k = 0; k < amp.size(); ++k)
          if (hz * (k + 1) < kRate * 0.45) cycle[j] += amp[k] * sineTurns(double(j) * (k + 1) / kCycle);
      // Two copies 0.3 percent below and above the pitch drift in and out of step, which gives the
      // pad its width. For middle C (261.6 Hz) they beat about 1.6 times a second. Each has half
      // the gain.
      for (double detune : {0.997, 1.003}) {
        const std::uint32_t step = phaseStep(hz * detune);
        std::uint32_t phase = 0;
        for (std::size_t i = 0; i < count; ++i, phase += step) {
          // The top 11 bits choose the entry and the low 21 bits say how far to go towards the
          // next. Half a turn, 0x80000000, gives entry 1024 and fraction 0.
          const std::uint32_t idx = phase >> 21;  // 11 bits: kCycle entries
          const float frac = static_cast<float>(phase & 0x1FFFFFu) * (1.0f / 2097152.0f);
          out[i] += 0.5f * gain * env[i] * (cycle[idx] + (cycle[idx + 1] - cycle[idx]) * frac);
        }
      }
      return;
    }
    case Inst::Pluck:
      env = edges(count, 0.005, 0.05);
      // Six whole multiples of the pitch. The second has 0.41 of the first's level and decays in
      // 0.29 s instead of 0.5, the sixth in 0.11 s, so the note starts bright and mellows like a
      // plucked string.
      for (int k = 1; k <= 6; ++k)
        parts.push_back({double(k), static_cast<float>(1.0 / std::pow(k, 1.3)), 0.5 / (1 + 0.7 * (k - 1))});
      break;
    case Inst::Bass:
      env = edges(count, 0.005, 0.05);
      // Few partials with moderate decay keep the bass round and out of the way of the chords.
      parts = {{1, 1.0f, 0.45}, {2, 0.4f, 0.3}, {3, 0.15f, 0.2}};
      break;
    case Inst::Bell:
      env = edges(count, 0.003, 0.05);
      // Partials slightly or clearly off the whole multiples make it a bell. The first decays in
      // 1.4 s, so a shorter note is ended by its release, not by its decay.
      parts = {{1, 1.0f, 1.4}, {2.01, 0.45f, 0.9}, {3.02, 0.25f, 0.6}, {4.23, 0.12f, 0.4}};
      break;
    case Inst::Kick: {
      env = edges(count, 0.001, 0.02);
      Osc osc;
      // The drum's pitch is fixed, dropping from 140 to 48 Hz in 0.12 s; `hz` is not used here.
      auto f = glide(140, 48, 0.12);
      const double decay = std::exp(-1.0 / (0.14 * kRate));
      double level = gain;
      for (std::size_t i = 0; i < count; ++i, level *= decay)
        out[i] += static_cast<float>(level) * env[i] * osc.next(f(i / kRate));
      return;
    }
    case Inst::Hat: {
      env = edges(count, 0.0005, 0.01);
      // Noise above 7 kHz, dying with a time constant of 20 ms. The hat is the only instrument
      // that draws from `noise`, so its notes hear successive stretches of it.
      Biquad hp = Biquad::highpass(7000);
      const double decay = std::exp(-1.0 / (0.02 * kRate));
      double level = gain;
      for (std::size_t i = 0; i < count; ++i, level *= decay)
        out[i] += static_cast<float>(level) * env[i] * hp.process(noise.next());
      return;
    }
  }
  for (const Partial& p : parts) addPartial(out, env, hz * p.ratio, gain * p.amp, p.tau);
}

Buffer renderLoop(double bpm, int bars, const std::vector<Note>& notes, std::uint32_t seed) {
  const double beat = 60.0 / bpm;
  // Bars have four beats. At 96 beats a minute a beat is 0.625 s and four bars make 10 s.
  Buffer b = silence(bars * 4 * beat);
  Noise noise(seed);
  for (const Note& n : notes) {
    std::size_t start = samplesFor(n.beat * beat);
    // Skipping a note that starts at or past the end also keeps the subtraction below from
    // wrapping round to a huge count.
    if (start >= b.size()) continue;
    // The note is shortened before its envelope is made, so it still fades to 0 at the end of the
    // loop. A two-beat note on the last beat becomes a one-beat note with a proper release.
    std::size_t count = std::min(samplesFor(n.beats * beat), b.size() - start);
    renderNote(b, start, count, midiHz(n.midi), n.inst, n.gain, noise);
  }
  return finishLoop(std::move(b), 0.8f);
}

// Adds a four-bar accompaniment: a pad chord per bar, a bass line and an arpeggio.
struct Bar {
  // Pitches here are MIDI numbers, where 60 is middle C and 12 is an octave.
  std::vector<int> chord;  // pad notes
  int bass;                // bass root
};

// Plays `chord` note by note from the start of `bar`. `pattern` holds indices into the chord,
// `step` is the distance between notes and `beats` their length, so notes overlap when `beats` is
// larger. `octave` is added in semitones. To fill the bar, pattern length times `step` has to be
// 4.
void addArpeggio(std::vector<Note>& notes, int bar, const std::vector<int>& chord, double step,
                 const std::vector<int>& pattern, int octave, double beats, Inst inst, float gain) {
  double at = bar * 4.0;
  std::vector<int> tones = chord;
  // The lowest chord note is appended an octave up, so a three-note chord also answers to index 3.
  // The chord must not be empty.
  tones.push_back(chord.front() + 12);
  for (int idx : pattern) {
    // The modulo wraps indices beyond the chord. With chord 60, 64, 67 and octave 12, index 3
    // gives 72 + 12 = 84.
    notes.push_back({at, beats, tones[idx % tones.size()] + octave, inst, gain});
    at += step;
  }
}

Buffer menuMusic() {
  // C, G, A minor and F. The chords are voiced close together, so the pad moves by small steps
  // from bar to bar while the bass jumps.
  const std::vector<Bar> bars{{{60, 64, 67}, 36}, {{59, 62, 67}, 43}, {{57, 60, 64}, 45}, {{57, 60, 65}, 41}};
  std::vector<Note> notes;
  for (int i = 0; i < 4; ++i) {
    for (int m : bars[i].chord) notes.push_back({i * 4.0, 4.0, m, Inst::Pad, 0.16f});
    notes.push_back({i * 4.0, 2.0, bars[i].bass, Inst::Bass, 0.45f});
    // The second half of the bar has the bass a fifth (7 semitones) above its root.
    notes.push_back({i * 4.0 + 2, 2.0, bars[i].bass + 7, Inst::Bass, 0.35f});
    // Plucks come each half beat but last a whole one, so two sound at a time.
    addArpeggio(notes, i, bars[i].chord, 0.5, {0, 1, 2, 3, 2, 1, 2, 1}, 12, 1.0, Inst::Pluck, 0.2f);
  }
  return renderLoop(96, 4, notes, 71);
}

Buffer huntMusic() {
  // D minor, B flat, C and A major; the last chord leads back to the first when the loop repeats.
  const std::vector<Bar> bars{{{62, 65, 69}, 38}, {{58, 62, 65}, 34}, {{60, 64, 67}, 36}, {{57, 61, 64}, 33}};
  std::vector<Note> notes;
  for (int i = 0; i < 4; ++i) {
    for (int m : bars[i].chord) notes.push_back({i * 4.0, 4.0, m, Inst::Pad, 0.1f});
    // Eight bass notes on the root in each bar, with no gap between them, drive the tune.
    for (int e = 0; e < 8; ++e) notes.push_back({i * 4.0 + e * 0.5, 0.5, bars[i].bass, Inst::Bass, 0.4f});
    for (int q = 0; q < 4; ++q) {
      notes.push_back({i * 4.0 + q, 1.0, 0, Inst::Kick, 0.7f});
      // The hat falls halfway between the kicks.
      notes.push_back({i * 4.0 + q + 0.5, 0.5, 0, Inst::Hat, 0.12f});
    }
    addArpeggio(notes, i, bars[i].chord, 0.5, {0, 1, 2, 1, 3, 2, 1, 2}, 12, 0.5, Inst::Pluck, 0.14f);
  }
  return renderLoop(120, 4, notes, 72);
}

Buffer nightMusic() {
  // A minor, F with an added seventh, D minor and E. The second chord has four notes, so there
  // index 3 of the arpeggio is its top note, 64, and not the octave.
  const std::vector<Bar> bars{{{57, 60, 64}, 33}, {{53, 57, 60, 64}, 29}, {{53, 57, 62}, 38}, {{52, 56, 59}, 40}};
  std::vector<Note> notes;
  for (int i = 0; i < 4; ++i) {
    for (int m : bars[i].chord) notes.push_back({i * 4.0, 4.0, m, Inst::Pad, 0.13f});
    notes.push_back({i * 4.0, 4.0, bars[i].bass, Inst::Bass, 0.35f});
    // One bell per beat, each two beats long, so they ring into each other; the last one is cut to
    // a beat by renderLoop().
    addArpeggio(notes, i, bars[i].chord, 1.0, {0, 2, 1, 3}, 12, 2.0, Inst::Bell, 0.18f);
  }
  return renderLoop(72, 4, notes, 73);
}

// A four-bar loop in the manner of one quarry or line: chords with a bass, an arpeggio lead and,
// for the brisker ones, a kick and hats.
struct Style {
  // The tunes below fill this by position. `bars` needs at least four entries, since styledLoop()
  // reads the first four without checking, and `pattern` times `step` should come to four beats.
  double bpm;
  std::vector<Bar> bars;
  Inst lead;
  double step;  // beats between arpeggio notes
  std::vector<int> pattern;
  bool drums;
  float padGain, leadGain;
  std::uint32_t seed;
};

Buffer styledLoop(const Style& st) {
  std::vector<Note> notes;
  for (int i = 0; i < 4; ++i) {
    for (int m : st.bars[i].chord) notes.push_back({i * 4.0, 4.0, m, Inst::Pad, st.padGain});
    notes.push_back({i * 4.0, 2.0, st.bars[i].bass, Inst::Bass, 0.4f});
    // In the second half of a bar the bass goes up a fifth in the first and third bars and a
    // fourth in the others, so it does not repeat one figure.
    notes.push_back({i * 4.0 + 2, 2.0, st.bars[i].bass + (i % 2 ? 5 : 7), Inst::Bass, 0.3f});
    if (st.drums) {
      for (int q = 0; q < 4; ++q) {
        // The first and third beats are the stronger ones.
        notes.push_back({i * 4.0 + q, 1.0, 0, Inst::Kick, q % 2 ? 0.45f : 0.65f});
        notes.push_back({i * 4.0 + q + 0.5, 0.5, 0, Inst::Hat, 0.1f});
      }
    }
    // Lead notes last one and a half steps and so overlap the next by half a step.
    addArpeggio(notes, i, st.bars[i].chord, st.step, st.pattern, 12, st.step * 1.5, st.lead, st.leadGain);
  }
  return renderLoop(st.bpm, 4, notes, st.seed);
}

// One loop per bird species: the crow dark and heavy, the duck bouncing, the eagle driving, the
// pigeon easy, the gull open and bright, the owl slow and nocturnal, the sparrow quick.
Buffer crowMusic() {
  // D minor, B flat, G minor and A with low bass roots; 9.6 s at this tempo.
  return styledLoop({100,
                     {{{62, 65, 69}, 38}, {{58, 62, 65}, 34}, {{55, 58, 62}, 31}, {{57, 61, 64}, 33}},
                     Inst::Pluck,
                     0.5,
                     {0, 2, 1, 2, 3, 2, 1, 2},
                     true,
                     0.1f,
                     0.15f,
                     81});
}
Buffer duckMusic() {
  // F, B flat, C and F: it ends on the chord it starts with, so the seam falls inside one harmony.
  return styledLoop({112,
                     {{{65, 69, 72}, 41}, {{70, 74, 77}, 46}, {{60, 64, 67}, 36}, {{65, 69, 72}, 41}},
                     Inst::Pluck,
                     0.5,
                     {0, 1, 2, 1, 0, 1, 2, 3},
                     true,
                     0.08f,
                     0.18f,
                     82});
}
Buffer eagleMusic() {
  // E minor, C, D and B minor under a bell lead, at the second fastest tempo of these loops.
  return styledLoop({126,
                     {{{64, 67, 71}, 40}, {{60, 64, 67}, 36}, {{62, 66, 69}, 38}, {{59, 62, 66}, 35}},
                     Inst::Bell,
                     0.5,
                     {0, 1, 2, 3, 2, 1, 2, 3},
                     true,
                     0.09f,
                     0.13f,
                     83});
}
Buffer pigeonMusic() {
  // C, A minor, F and G without drums. The lead has one note per beat, so its pattern needs four
  // entries instead of eight.
  return styledLoop({92,
                     {{{60, 64, 67}, 36}, {{57, 60, 64}, 33}, {{53, 57, 60}, 41}, {{55, 59, 62}, 43}},
                     Inst::Pluck,
                     1.0,
                     {0, 1, 2, 1},
                     false,
                     0.14f,
                     0.2f,
                     84});
}
Buffer seagullMusic() {
  // G, C, E minor and D, voiced high, with bells one beat apart and no drums.
  return styledLoop({104,
                     {{{67, 71, 74}, 43}, {{60, 64, 67}, 36}, {{64, 67, 71}, 40}, {{62, 66, 69}, 38}},
                     Inst::Bell,
                     1.0,
                     {0, 2, 1, 3},
                     false,
                     0.12f,
                     0.17f,
                     85});
}
Buffer owlMusic() {
  // A minor, F, D minor and E at 70 beats a minute, the slowest of the styled loops: four bars
  // last about 13.7 s.
  return styledLoop({70,
                     {{{57, 60, 64}, 33}, {{53, 57, 60}, 29}, {{50, 53, 57}, 38}, {{52, 56, 59}, 40}},
                     Inst::Bell,
                     1.0,
                     {0, 2, 1, 2},
                     false,
                     0.13f,
                     0.16f,
                     86});
}
Buffer sparrowMusic() {
  // A, D, E and A at 132 beats a minute, the fastest: four bars last about 7.3 s. The pad is at
  // its quietest here and leaves room for the lead.
  return styledLoop({132,
                     {{{69, 73, 76}, 45}, {{62, 66, 69}, 38}, {{64, 68, 71}, 40}, {{69, 73, 76}, 45}},
                     Inst::Pluck,
                     0.5,
                     {0, 1, 2, 3, 2, 3, 1, 2},
                     true,
                     0.07f,
                     0.16f,
                     87});
}
// The classic animal line's own loop: minor, steady, with drums.
Buffer classicMusic() {
  // B minor, G, A and F sharp minor.
  return styledLoop({110,
                     {{{59, 62, 66}, 35}, {{55, 59, 62}, 31}, {{57, 61, 64}, 33}, {{54, 57, 61}, 42}},
                     Inst::Pluck,
                     0.5,
                     {0, 1, 2, 1, 3, 2, 1, 0},
                     true,
                     0.11f,
                     0.15f,
                     88});
}

// ---------------------------------------------------------------------------------------------
// Ambience: long beds that loop by cross-fading their own tail into their head.

Buffer crossLoop(Buffer b, double overlap, float peak) {
  // Limiting the overlap to half the buffer keeps the tail that is read apart from the head that
  // is overwritten.
  const std::size_t n = std::min(samplesFor(overlap), b.size() / 2);
  const std::size_t keep = b.size() - n;
  for (std::size_t i = 0; i < n; ++i) {
    const float w = rise(static_cast<double>(i), static_cast<double>(n));
    // The loop ends at sample keep - 1, and its first sample becomes the old sample `keep`, the
    // one that followed it. The seam is therefore as smooth as the sound itself, and the old head
    // takes over bit by bit.
    b[i] = b[i] * w + b[keep + i] * (1.0f - w);
  }
  // The tail now lives in the head, so it is dropped: 9 s of wind with 1 s of overlap leaves an 8
  // s loop.
  b.resize(keep);
  // The level is set last, because mixing head and tail changes the peak.
  normalize(b, peak);
  return b;
}

// Wind through the trees: low noise whose colour and strength swell and fall in slow gusts.
Buffer windAmbience() {
  Buffer b = silence(9.0);
  Noise noise(91);
  Biquad low = Biquad::lowpass(500), rustle = Biquad::bandpass(2200, 0.8);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = i / kRate;
    // Stays between 0.1 and 1.0. The main swell has a period of 8 s, exactly the finished loop, so
    // it carries on over the seam; the 2.7 s one does not fit and relies on the crossfade.
    const double gust = 0.55 + 0.3 * std::sin(2 * kPi * t / 8.0) + 0.15 * std::sin(2 * kPi * t / 2.7 + 1.0);
    const float w = noise.next();
    // The rustle grows with the square of the gust: its factor is 0.25 at full strength but only
    // 0.0025 at the weakest, so leaves are heard mainly in the gusts.
    b[i] = static_cast<float>(gust * low.process(w) + 0.25 * gust * gust * rustle.process(w));
  }
  return crossLoop(std::move(b), 1.0, 0.5f);
}

// Small birds far off in the woods: a few soft chirps and trills, dulled by distance.
Buffer distantBirds() {
  Buffer b = silence(12.0);
  Noise noise(92);
  // Phrases start at irregular gaps, the last one before 11 s. Its chirps are 0.11 s apart and end
  // well before 12 s, so both ends of the loop are silent and finishLoop() is enough, without a
  // crossfade.
  for (double at = 0.4; at < 11.0; at += noise.range(0.7, 2.2)) {
    const double base = noise.range(2600, 4200);
    const int chirps = 1 + static_cast<int>(noise.range(0, 4));
    const float gain = static_cast<float>(noise.range(0.25, 0.6));
    for (int c = 0; c < chirps; ++c) {
      const double start = at + c * 0.11;
      // Each chirp rises by 15 to 40 percent from the phrase's base pitch, and the low-pass at
      // 3800 Hz takes off the brightness that would make it sound near.
      tone(
          b, start, 0.08, glide(base, base * noise.range(1.15, 1.4), 0.08),
          [](double t) { return held(t, 0.08, 0.01, 0.04); }, gain, Wave::Sine, Biquad::lowpass(3800));
    }
  }
  return finishLoop(std::move(b), 0.35f);
}

}  // namespace

// Only stores the recipes; nothing is synthesised until get() or make() asks for a sound. It runs
// inside the SoundLibrary constructor, so it must work on `library` and not call
// SoundLibrary::instance(), which may still be under construction. Recipes can run on several
// threads at once, so they must not share changing state; each makes its own noise, filters and
// buffer. Registering a name twice silently replaces the first.
void addBuiltinSounds(SoundLibrary& library) {
  library.add("shot_pistol", pistolShot);
  library.add("shot_rifle", rifleShot);
  library.add("shot_m4", m4Shot);
  library.add("shot_smg", smgShot);
  library.add("shot_shotgun", shotgunShot);
  library.add("shot_sniper", sniperShot);
  library.add("reload", reload);
  library.add("empty_click", emptyClick);
  library.add("hit_tick", hitTick);
  library.add("bolt", bolt);
  library.add("weapon_switch", weaponSwitch);

  // These repeat but are short, so they are registered with add(). isLoop() is false for them, and
  // a scene that merely names one in a field gets it made while loading.
  library.add("walk_loop", walkLoop);
  library.add("run_loop", runLoop);
  library.add("crouch_loop", crouchLoop);
  library.add("climb_loop", climbLoop);
  library.add("jump", jump);
  library.add("land", land);
  // hurt() takes arguments and a maker does not, so each lambda fixes one cry's length, pitch
  // fall, vowel and seed.
  library.add("hurt1", [] { return hurt(0.35, 185, 140, Vowel{640, 1190, 2390}, 37); });
  library.add("hurt2", [] { return hurt(0.5, 225, 165, Vowel{730, 1090, 2440}, 38); });
  library.add("hurt3", [] { return hurt(0.45, 165, 118, Vowel{570, 840, 2410}, 39); });

  library.add("call_crow", crowCall);
  library.add("call_duck", duckCall);
  library.add("call_eagle", eagleCall);
  library.add("call_pigeon", pigeonCall);
  library.add("call_seagull", seagullCall);
  library.add("call_owl", owlCall);
  library.add("call_sparrow", sparrowCall);
  library.add("wing_flap", wingFlap);
  library.add("wing_flap_loop", wingFlapLoop);

  library.add("cry_stag", stagCry);
  library.add("cry_fox", foxCry);
  library.add("cry_bear", bearCry);
  library.add("cry_wolf", wolfCry);

  library.add("button_click", buttonClick);
  library.add("coins", coins);

  // addLoop() keeps a scene that only lists these as choices from synthesising them all while it
  // loads.
  library.addLoop("music_menu", menuMusic);
  library.addLoop("music_hunt", huntMusic);
  library.addLoop("music_night", nightMusic);
  library.addLoop("music_crow", crowMusic);
  library.addLoop("music_duck", duckMusic);
  library.addLoop("music_eagle", eagleMusic);
  library.addLoop("music_pigeon", pigeonMusic);
  library.addLoop("music_seagull", seagullMusic);
  library.addLoop("music_owl", owlMusic);
  library.addLoop("music_sparrow", sparrowMusic);
  library.addLoop("music_classic", classicMusic);
  // The `true` asks for half rate: the 8 s of wind take 176400 samples, about 353 kB, instead of
  // twice that.
  library.addLoop("ambience_wind", windAmbience, true);   // nothing above 3 kHz
  library.addLoop("ambience_birds", distantBirds, true);  // chirps below 6 kHz
}

}  // namespace sky
