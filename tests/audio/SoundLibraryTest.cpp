/*
 * Synthesises the built-in sounds and measures their samples, checking loudness, pitch, length and
 * loop joins by number instead of by ear. Most tests build their own SoundLibrary, fetch clips by
 * name and run rms(), zeroCrossingRate() or a peak search over them. Others cover the library's
 * bookkeeping: clips are made on first use, cached, replaced, and dropped when nothing holds them.
 * A library's cache is its own, so one test's clips don't affect another's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundLibrary.h"
#include "platform/audio/Synth.h"

namespace sky {
namespace {

// Root mean square of the samples in [from, to). The end is cut to the clip's size and an empty
// range gives 0, so callers may ask for a window longer than the clip. The sum is kept in double
// because a long clip adds up hundreds of thousands of tiny squares.
float rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  to = std::min(to, s.size());
  if (from >= to) return 0.0f;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / double(to - from)));
}

// Sign changes per second: a rough measure of how high a sound is.
double zeroCrossingRate(const SoundClip& c) {
  const auto& s = c.samples();
  int n = 0;
  // Tiny steps across zero are ignored, so near-silent stretches don't count as high pitch. A
  // steady tone crosses twice per cycle: 440 Hz reads about 880.
  for (std::size_t i = 1; i < s.size(); ++i)
    if ((s[i - 1] < 0) != (s[i] < 0) && std::fabs(s[i] - s[i - 1]) > 1e-4f) ++n;
  return n / c.length();
}

// Both lengths are in seconds, and both bounds are inclusive.
struct Expected {
  const char* name;
  float minLength;
  float maxLength;
};

// Every sound the scenes may name, with the length a player would expect of it.
const Expected kSounds[] = {
    {"shot_pistol", 0.2f, 1.0f},   {"shot_rifle", 0.3f, 1.5f},     {"shot_smg", 0.1f, 0.6f},
    {"shot_shotgun", 0.4f, 2.0f},  {"shot_sniper", 0.5f, 3.0f},    {"reload", 0.5f, 2.5f},
    {"empty_click", 0.03f, 0.3f},  {"bolt", 0.3f, 1.5f},           {"weapon_switch", 0.15f, 1.0f},
    {"shot_m4", 0.3f, 1.5f},       {"hit_tick", 0.02f, 0.2f},      {"walk_loop", 0.5f, 2.0f},
    {"run_loop", 0.3f, 1.5f},      {"crouch_loop", 0.6f, 2.5f},    {"climb_loop", 0.5f, 2.5f},
    {"jump", 0.1f, 1.0f},          {"land", 0.1f, 1.0f},           {"hurt1", 0.15f, 1.2f},
    {"hurt2", 0.15f, 1.2f},        {"hurt3", 0.15f, 1.2f},         {"call_crow", 0.4f, 4.0f},
    {"call_duck", 0.4f, 4.0f},     {"call_eagle", 0.4f, 4.0f},     {"call_pigeon", 0.4f, 4.0f},
    {"call_seagull", 0.4f, 4.0f},  {"call_owl", 0.4f, 4.0f},       {"call_sparrow", 0.4f, 4.0f},
    {"wing_flap", 0.2f, 2.0f},     {"wing_flap_loop", 0.2f, 2.0f}, {"cry_stag", 0.5f, 4.0f},
    {"cry_fox", 0.3f, 4.0f},       {"cry_bear", 0.5f, 4.0f},       {"cry_wolf", 1.0f, 5.0f},
    {"button_click", 0.02f, 0.3f}, {"coins", 0.2f, 2.0f},          {"music_menu", 3.0f, 20.0f},
    {"music_hunt", 3.0f, 20.0f},   {"music_night", 3.0f, 20.0f},
};

TEST(SoundLibrary, EveryBuiltInSoundHasASaneLengthAndIsAudible) {
  SoundLibrary lib;
  for (const Expected& e : kSounds) {
    SCOPED_TRACE(e.name);
    // The assertions stop the test at the first missing sound, because the clip is dereferenced
    // right after.
    ASSERT_TRUE(lib.has(e.name));
    ClipRef clip = lib.get(e.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), e.name);
    EXPECT_EQ(clip->sampleRate(), 44100);
    EXPECT_GE(clip->length(), e.minLength);
    EXPECT_LE(clip->length(), e.maxLength);
    EXPECT_FLOAT_EQ(lib.length(e.name), clip->length());
    EXPECT_GT(clip->peak(), 0.3f);
    EXPECT_LE(clip->peak(), 1.0f);
    // A peak alone could come from a single stray sample; the average over the whole clip shows
    // there is sound throughout.
    EXPECT_GT(rms(clip->samples(), 0, clip->sampleCount()), 0.01f);
    for (float s : clip->samples()) ASSERT_TRUE(std::isfinite(s));
  }
}

TEST(SoundLibrary, ClipsAreMadeOnFirstUseAndKept) {
  SoundLibrary lib;
  EXPECT_FALSE(lib.isMade("shot_rifle"));
  ClipRef a = lib.get("shot_rifle");
  EXPECT_TRUE(lib.isMade("shot_rifle"));
  // Compares pointers, not samples: the second request must return the very same clip.
  EXPECT_EQ(lib.get("shot_rifle"), a);
  EXPECT_FALSE(lib.isMade("shot_pistol"));
}

TEST(SoundLibrary, UnknownNamesGiveNoClipAndZeroLength) {
  SoundLibrary lib;
  EXPECT_FALSE(lib.has("shot_laser"));
  EXPECT_EQ(lib.get("shot_laser"), nullptr);
  EXPECT_EQ(lib.length("shot_laser"), 0.0f);
  EXPECT_EQ(lib.get(""), nullptr);
}

TEST(SoundLibrary, CustomClipsCanBeAddedAndReplaced) {
  SoundLibrary lib;
  lib.add("beep", [] { return std::vector<float>(4410, 0.5f); });
  // 4410 samples at 44100 Hz are 0.1 s. Asking for the length needs the clip's samples, so the
  // replacement below must also win over anything already made under this name.
  EXPECT_NEAR(lib.length("beep"), 0.1f, 1e-6f);
  lib.add(std::make_shared<const SoundClip>("beep", std::vector<float>(22050, 0.25f)));
  EXPECT_NEAR(lib.length("beep"), 0.5f, 1e-6f);
  auto names = lib.names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), "beep"), names.end());
}

TEST(SoundLibrary, SoundsAreTheSameOnEveryRun) {
  // Two separate libraries, so the second can't hand back the first one's cached clip. The samples
  // must match exactly, which means any noise in a sound has to start from the same state each
  // time it is made.
  SoundLibrary a, b;
  for (const char* name : {"shot_shotgun", "walk_loop", "call_sparrow", "coins"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a.get(name)->samples(), b.get(name)->samples());
  }
}

TEST(SoundLibrary, ShotsStrikeAtOnceAndDieAway) {
  SoundLibrary lib;
  for (const char* name : {"shot_pistol", "shot_rifle", "shot_m4", "shot_smg", "shot_shotgun", "shot_sniper"}) {
    SCOPED_TRACE(name);
    ClipRef c = lib.get(name);
    const auto& s = c->samples();
    std::size_t n = s.size();
    float onset = rms(s, 0, 441 * 3);  // first 30 ms
    // The last tenth of the clip must average under 5 percent of the onset, so a shot doesn't
    // break off audibly at its end.
    float end = rms(s, n - n / 10, n);
    EXPECT_GT(onset, 0.1f);
    EXPECT_LT(end, onset * 0.05f);
  }
}

// A hit sounds with the shot that made it: above 4 kHz, where the tick lives, it must stand out of
// each gun's report in the moment it is heard, not drown in the crack.
TEST(SoundLibrary, TheHitTickStandsOutOfEveryShot) {
  SoundLibrary lib;
  const auto highPeak = [](const std::vector<float>& s, std::size_t from, std::size_t to) {
    // The filter is fed from the first sample even though peaks count only from `from` on.
    // Starting it in the middle of the sound would make the sudden jump look like a burst of high
    // frequencies.
    synth::Biquad band = synth::Biquad::highpass(4000);
    float peak = 0;
    for (std::size_t i = 0; i < std::min(to, s.size()); ++i) {
      const float v = std::fabs(band.process(s[i]));
      if (i >= from) peak = std::max(peak, v);
    }
    return peak;
  };
  const std::vector<float> tick = lib.get("hit_tick")->samples();
  std::size_t from = 0;
  while (from < tick.size() && std::fabs(tick[from]) < 0.05f) ++from;  // where it is heard
  // The same window is used on each gun, since tick and shot start together: if the tick becomes
  // audible at sample 100, samples 100 to 540 of both are compared.
  const std::size_t to = from + 441;                                   // its first 10 ms
  const float tickPeak = highPeak(tick, from, to);
  for (const char* gun : {"shot_pistol", "shot_rifle", "shot_m4", "shot_smg", "shot_shotgun", "shot_sniper"}) {
    SCOPED_TRACE(gun);
    // A factor of two in peak is about 6 dB.
    EXPECT_GT(tickPeak, 2.0f * highPeak(lib.get(gun)->samples(), from, to));
  }
}

TEST(SoundLibrary, FootstepLoopsHaveTwoFootfalls) {
  SoundLibrary lib;
  for (const char* name : {"walk_loop", "run_loop", "crouch_loop"}) {
    SCOPED_TRACE(name);
    ClipRef c = lib.get(name);
    const auto& s = c->samples();
    // For a one-second loop of 44100 samples the windows are 0 to 4410 for the first step, 22050
    // to 26460 for the second, and 17640 to 22050 for the quiet before it.
    std::size_t half = s.size() / 2, tenth = s.size() / 10;
    // A footfall at the start of each half, quiet in between.
    float first = rms(s, 0, tenth), second = rms(s, half, half + tenth);
    float between = rms(s, half - tenth, half);
    EXPECT_GT(first, 0.02f);
    EXPECT_GT(second, 0.02f);
    // Measured against the weaker footfall, so one loud step can't hide a noisy gap.
    EXPECT_LT(between, std::min(first, second) * 0.2f);
  }
}

TEST(SoundLibrary, LoopsMeetThemselvesInSilence) {
  SoundLibrary lib;
  for (const char* name : {"music_menu", "music_hunt", "music_night", "walk_loop", "run_loop", "crouch_loop",
                           "climb_loop", "wing_flap_loop"}) {
    SCOPED_TRACE(name);
    ClipRef c = lib.get(name);
    const auto& s = c->samples();
    // The last millisecond has died away and the first samples rise from silence, so the join
    // from end to start is silence meeting silence: no click.
    float tail = 0, head = 0;
    // 44 samples are about 1 ms at 44100 Hz. The subtraction is unsigned, so the clip must have at
    // least that many samples.
    for (std::size_t i = s.size() - 44; i < s.size(); ++i) tail = std::max(tail, std::fabs(s[i]));
    for (std::size_t i = 0; i < 10; ++i) head = std::max(head, std::fabs(s[i]));
    EXPECT_LT(tail, 1e-3f);
    EXPECT_LT(head, 1e-3f);
    // Without this, a completely silent clip would pass the two checks above.
    EXPECT_GT(rms(s, 0, s.size()), 0.02f);
  }
}

TEST(SoundLibrary, MusicLoopsLastWholeBars) {
  SoundLibrary lib;
  // Four bars of four beats at each loop's tempo.
  EXPECT_EQ(lib.get("music_menu")->sampleCount(), 4u * 4 * 44100 * 60 / 96);
  EXPECT_EQ(lib.get("music_hunt")->sampleCount(), 4u * 4 * 44100 * 60 / 120);
  EXPECT_EQ(lib.get("music_night")->sampleCount(), 4u * 4 * 44100 * 60 / 72);
}

// The ambience beds hold nothing a 22.05 kHz clip loses, so they are kept at that rate: the same
// length in half the samples. Music keeps the full rate (its hats ring above 7 kHz).
TEST(SoundLibrary, AmbienceIsKeptAtHalfRateAndKeepsItsLength) {
  SoundLibrary lib;
  for (const auto& [name, seconds] : {std::pair{"ambience_wind", 8.0f}, std::pair{"ambience_birds", 12.0f}}) {
    SCOPED_TRACE(name);
    ClipRef c = lib.get(name);
    EXPECT_EQ(c->sampleRate(), 22050);
    // Length has to be worked out from the clip's own rate: 8 s are 176400 samples here, which
    // would read as 4 s at 44100 Hz.
    EXPECT_NEAR(c->length(), seconds, 0.01f);
    EXPECT_GT(c->peak(), 0.3f);
  }
  EXPECT_EQ(lib.get("music_hunt")->sampleRate(), 44100);
}

TEST(SoundLibrary, SmallBirdsCallHigherThanBigOnes) {
  SoundLibrary lib;
  double sparrow = zeroCrossingRate(*lib.get("call_sparrow"));
  double eagle = zeroCrossingRate(*lib.get("call_eagle"));
  double owl = zeroCrossingRate(*lib.get("call_owl"));
  double pigeon = zeroCrossingRate(*lib.get("call_pigeon"));
  // Only the order is checked, since crossing rates are too rough for exact pitches. Owl and
  // pigeon are each compared with the eagle, not with each other.
  EXPECT_GT(sparrow, eagle);
  EXPECT_GT(eagle, pigeon);
  EXPECT_GT(eagle, owl);
  EXPECT_GT(zeroCrossingRate(*lib.get("cry_fox")), zeroCrossingRate(*lib.get("cry_bear")));
}

TEST(SoundClip, SixteenBitRoundTripAndClamping) {
  // Out-of-range samples are clamped to -1 or 1 and NaN becomes 0 when the clip is built, so later
  // code needn't check for them.
  SoundClip c("c", {0.0f, 0.5f, -0.5f, 2.0f, -3.0f, std::nanf("")});
  EXPECT_EQ(c.samples()[3], 1.0f);
  EXPECT_EQ(c.samples()[4], -1.0f);
  EXPECT_EQ(c.samples()[5], 0.0f);
  std::vector<std::int16_t> pcm = c.pcm16();
  EXPECT_EQ(pcm[0], 0);
  EXPECT_EQ(pcm[1], 16384);
  // Full scale maps to 32767, the largest 16-bit value; 32768 would overflow to a negative sample
  // and be heard as a loud click.
  EXPECT_EQ(pcm[3], 32767);
  SoundClip back = SoundClip::fromPcm16("b", pcm);
  // The tolerance covers about three 16-bit steps, enough for the rounding on the way there and
  // back.
  EXPECT_NEAR(back.samples()[1], 0.5f, 1e-4f);
  EXPECT_NEAR(back.samples()[2], -0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(back.length(), 6.0f / 44100.0f);
}

TEST(SoundLibrary, LowMemoryDropsOnlySynthesisedClipsNothingHolds) {
  SoundLibrary lib;
  int made = 0;
  // Counting the calls shows whether the clip was really synthesised again or came from the cache.
  lib.add("hum", [&made] {
    ++made;
    return std::vector<float>(441, 0.5f);
  });
  lib.add("held", [] { return std::vector<float>(441, 0.25f); });
  lib.add(std::make_shared<const SoundClip>("ready", std::vector<float>(441, 0.1f)));
  // The returned reference is thrown away, so only the library holds this clip and it may be
  // dropped.
  lib.get("hum");
  const ClipRef held = lib.get("held");  // a source still plays it
  EXPECT_EQ(lib.dropUnused(), 1);
  EXPECT_FALSE(lib.isMade("hum"));
  EXPECT_TRUE(lib.isMade("held"));
  EXPECT_TRUE(lib.isMade("ready"));  // nothing could make it again
  EXPECT_EQ(lib.get("hum")->samples().size(), 441u);
  // Made once by the first get() and once more after the drop.
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace sky
