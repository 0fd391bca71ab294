/*
 * Plays short generated tones through a mixer and checks how voices live, wrap, pause, duck and
 * end. Time is simulated: a test starts a voice, calls run() or update() to let seconds pass, then
 * asks for state and position, so nothing waits on a real clock. The MixerLifecycle tests run once
 * per backend on a fresh mixer held by the fixture; the tests after them cover how a backend is
 * chosen and what the OpenAL device itself reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/OpenALAudio.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/device/Log.h"

namespace sky {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Rounds the sample count to the nearest whole, so 0.5 s gives exactly 22050 samples; truncating
// could lose one to floating-point error and end the clip early. The name matters to the ducking
// test, where differently named clips get different treatment.
ClipRef toneClip(double seconds, const std::string& name = "tone") {
  std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * 44100)));
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * static_cast<float>(std::sin(i * 0.06));
  return std::make_shared<const SoundClip>(name, std::move(s));
}

// Feeds `seconds` of real time in frame-sized steps (the last one shorter).
void run(AudioMixer& m, double seconds) {
  // Repeated subtraction can leave a tiny remainder instead of zero. The threshold keeps that
  // remainder from becoming one more update.
  while (seconds > 1e-12) {
    double step = std::min(kFrame, seconds);
    m.update(step);
    seconds -= step;
  }
}

// The voice rules hold for every mixer: the silent one always, OpenAL when a device opens.
class MixerLifecycle : public ::testing::TestWithParam<std::string> {
 protected:
  // Skipping here keeps the test body from running, which matters because mixer_ is still null
  // then and m() dereferences it unchecked.
  void SetUp() override {
    if (GetParam() == "openal") {
      mixer_ = OpenALAudio::open();
      if (!mixer_) GTEST_SKIP() << "no sound device";
    } else {
      mixer_ = std::make_unique<NullAudio>();
    }
  }
  AudioMixer& m() { return *mixer_; }
  std::unique_ptr<AudioMixer> mixer_;
};

TEST_P(MixerLifecycle, OneShotStopsWhenItsLengthHasPlayed) {
  VoiceId v = m().play(toneClip(0.5));
  ASSERT_TRUE(v);
  EXPECT_TRUE(m().isPlaying(v));
  // 29 frames are about 0.483 s, one frame short of the clip, so the single update below has to be
  // the one that ends it.
  run(m(), 29 * kFrame);
  EXPECT_TRUE(m().isPlaying(v));
  EXPECT_NEAR(m().position(v), 29 * kFrame, 1e-5);
  m().update(kFrame);  // 30 frames of 1/60 s: exactly 0.5 s
  EXPECT_FALSE(m().isPlaying(v));
  EXPECT_EQ(m().state(v), VoiceState::Stopped);
  // A finished voice reports position 0, not the clip's length.
  EXPECT_EQ(m().position(v), 0.0f);
  EXPECT_EQ(m().activeVoices(), 0);
}

TEST_P(MixerLifecycle, LoopKeepsPlayingAndWrapsItsPosition) {
  VoiceId v = m().play(toneClip(0.5), 1.0f, 1.0f, true);
  // 1.2 s over a 0.5 s clip is two full passes and 0.2 s of the third.
  run(m(), 1.2);
  EXPECT_TRUE(m().isPlaying(v));
  EXPECT_NEAR(m().position(v), 0.2, 1e-4);
  // Switching the loop off lets the current pass finish.
  m().setLoop(v, false);
  // From 0.2 s this reaches 0.49 s, still inside the pass; the next 0.02 s cross the end at 0.5 s,
  // where the voice now stops instead of wrapping.
  run(m(), 0.29);
  EXPECT_TRUE(m().isPlaying(v));
  run(m(), 0.02);
  EXPECT_FALSE(m().isPlaying(v));
}

TEST_P(MixerLifecycle, PauseHoldsThePositionAndResumeGoesOn) {
  VoiceId v = m().play(toneClip(0.5));
  run(m(), 0.2);
  m().pause(v);
  EXPECT_FALSE(m().isPlaying(v));
  EXPECT_TRUE(m().isPaused(v));
  // Time passed while paused must not count: the position stays at 0.2 s, and after resuming, 0.2
  // s and then 0.1 s more are what bring the clip to its end.
  run(m(), 1.0);
  EXPECT_EQ(m().state(v), VoiceState::Paused);
  EXPECT_NEAR(m().position(v), 0.2, 1e-4);
  m().resume(v);
  EXPECT_TRUE(m().isPlaying(v));
  run(m(), 0.2);
  EXPECT_NEAR(m().position(v), 0.4, 1e-4);
  run(m(), 0.1);
  EXPECT_FALSE(m().isPlaying(v));
}

TEST_P(MixerLifecycle, PitchScalesDuration) {
  VoiceId fast = m().play(toneClip(0.5), 1.0f, 2.0f);
  run(m(), 0.24);
  EXPECT_TRUE(m().isPlaying(fast));
  // Position is measured in clip time, not real time: 0.24 s at pitch 2 covers 0.48 s of the clip,
  // and another 0.01 s covers the last 0.02 s.
  EXPECT_NEAR(m().position(fast), 0.48, 1e-4);
  run(m(), 0.01);
  EXPECT_FALSE(m().isPlaying(fast));

  // Changing pitch midway: 0.1 s at pitch 1, the remaining 0.4 s of clip at pitch 0.5 take 0.8 s.
  VoiceId v = m().play(toneClip(0.5));
  run(m(), 0.1);
  m().setPitch(v, 0.5f);
  // 0.1 s at pitch 1 plus 0.79 s at pitch 0.5 reach 0.495 s of the clip. The next 0.02 s add 0.01
  // s and pass the end.
  run(m(), 0.79);
  EXPECT_TRUE(m().isPlaying(v));
  run(m(), 0.02);
  EXPECT_FALSE(m().isPlaying(v));
}

TEST_P(MixerLifecycle, StoppedIdsGoStaleAndNeverReachANewVoice) {
  VoiceId a = m().play(toneClip(0.5), 1.0f, 1.0f, true);
  m().stop(a);
  EXPECT_FALSE(m().isPlaying(a));
  VoiceId b = m().play(toneClip(0.5), 0.5f, 1.0f, true);  // may take a's slot
  EXPECT_NE(a, b);
  // Calls with the old id must do nothing, even if b now occupies the same slot; otherwise a late
  // stop or volume change would hit an unrelated sound.
  m().stop(a);
  m().pause(a);
  m().setVolume(a, 0.0f);
  EXPECT_TRUE(m().isPlaying(b));
  EXPECT_FLOAT_EQ(m().volume(b), 0.5f);
  EXPECT_FALSE(VoiceId{});
  EXPECT_FALSE(m().isPlaying(VoiceId{}));
}

TEST_P(MixerLifecycle, VolumeAndPitchAreKeptInRange) {
  VoiceId v = m().play(toneClip(1.0), 3.0f, 100.0f, true);
  EXPECT_FLOAT_EQ(m().volume(v), 1.0f);
  EXPECT_FLOAT_EQ(m().pitch(v), AudioMixer::kMaxPitch);
  m().setVolume(v, -1.0f);
  EXPECT_FLOAT_EQ(m().volume(v), 0.0f);
  // NaN compares false with everything, so a plain min/max clamp may let it through. The volume
  // must still read 0 afterwards.
  m().setVolume(v, std::nanf(""));
  EXPECT_FLOAT_EQ(m().volume(v), 0.0f);
  m().setPitch(v, 0.0f);  // a stopped tape still plays, just very slowly
  EXPECT_FLOAT_EQ(m().pitch(v), AudioMixer::kMinPitch);
  m().setMasterVolume(7.0f);
  EXPECT_FLOAT_EQ(m().masterVolume(), 1.0f);
}

TEST_P(MixerLifecycle, MuteSilencesWithoutStopping) {
  VoiceId v = m().play(toneClip(0.5));
  m().setMuted(true);
  EXPECT_TRUE(m().muted());
  // Muting affects loudness only. The clock runs on, so the 0.5 s clip still ends after 0.3 s
  // muted and 0.2 s more.
  run(m(), 0.3);
  EXPECT_TRUE(m().isPlaying(v));
  EXPECT_NEAR(m().position(v), 0.3, 1e-4);
  run(m(), 0.2);
  EXPECT_FALSE(m().isPlaying(v));
}

TEST_P(MixerLifecycle, SuspendHoldsEveryVoice) {
  VoiceId v = m().play(toneClip(0.5));
  run(m(), 0.1);
  m().setSuspended(true);
  // Unlike pause(), suspending leaves the voice's own state at playing while its position is
  // frozen; the five seconds here leave it at 0.1 s, with 0.4 s still to play.
  run(m(), 5.0);
  EXPECT_NEAR(m().position(v), 0.1, 1e-4);
  EXPECT_TRUE(m().isPlaying(v));  // still its own state: it goes on once the game is back
  m().setSuspended(false);
  run(m(), 0.4);
  EXPECT_FALSE(m().isPlaying(v));
}

TEST_P(MixerLifecycle, FullMixerReplacesTheOldestOneShotButNeverALoop) {
  const int n = m().capacity();
  std::vector<VoiceId> shots;
  for (int i = 0; i < n; ++i) {
    shots.push_back(m().play(toneClip(2.0)));
    // The small step gives each shot a different age, so shots[0] is clearly the oldest, while the
    // 2 s clips are still far from finishing by themselves.
    m().update(0.001);
  }
  VoiceId extra = m().play(toneClip(2.0));
  ASSERT_TRUE(extra);
  EXPECT_FALSE(m().isPlaying(shots[0]));
  for (int i = 1; i < n; ++i) EXPECT_TRUE(m().isPlaying(shots[i]));

  m().stopAll();
  EXPECT_EQ(m().activeVoices(), 0);
  for (int i = 0; i < n; ++i) m().play(toneClip(2.0), 1.0f, 1.0f, true);
  // With every slot held by a loop there is nothing to replace, so play() returns an empty id and
  // the loops all survive.
  EXPECT_FALSE(m().play(toneClip(2.0)));
  EXPECT_EQ(m().activeVoices(), n);
}

TEST_P(MixerLifecycle, NothingToPlayGivesNoVoice) {
  EXPECT_FALSE(m().play(nullptr));
  EXPECT_FALSE(m().play(std::make_shared<const SoundClip>("empty", std::vector<float>{})));
  VoiceId v = m().play(toneClip(0.5));
  // A negative or NaN step must leave the position at exactly 0: a NaN added to it would stay
  // there for good.
  m().update(-1.0);
  m().update(std::nan(""));
  EXPECT_EQ(m().position(v), 0.0f);
}

TEST_P(MixerLifecycle, LibraryClipsPlayThroughTheMixer) {
  SoundLibrary lib;
  ClipRef music = lib.get("music_menu");
  VoiceId v = m().play(music, 0.8f, 1.0f, true);
  // Placing the voice 5 units from the listener must not disturb its timing, so the wrapped
  // position below is still 0.5 s.
  m().placeAt(v, Vec3(3, 0, 4));
  m().setListener(Vec3(0), Vec3(0, 0, 1));
  run(m(), music->length() + 0.5);
  EXPECT_TRUE(m().isPlaying(v));
  EXPECT_NEAR(m().position(v), 0.5, 1e-3);
  EXPECT_EQ(m().clip(v), music);
}

// Music sits under the effects and ducks under a shot, then comes back; a voice keeps the volume
// it was given (the bus level is the device's), and other effects never duck it.
TEST_P(MixerLifecycle, TheBedDucksUnderAShotAndComesBack) {
  VoiceId music = m().play(toneClip(2.0, "music_hunt"), 0.8f, 1.0f, true);
  m().play(toneClip(2.0, "ambience_wind"), 1.0f, 1.0f, true);
  EXPECT_FLOAT_EQ(m().bedGain(), AudioMixer::kBedLevel);
  m().play(toneClip(0.1, "hit_tick"));
  m().play(toneClip(0.1, "call_crow"));
  run(m(), kFrame);
  EXPECT_FLOAT_EQ(m().bedGain(), AudioMixer::kBedLevel);
  m().play(toneClip(0.4, "shot_pistol"));
  // The duck applies as soon as the shot starts, before any update.
  EXPECT_FLOAT_EQ(m().bedGain(), AudioMixer::kBedLevel * AudioMixer::kDuckDepth);
  run(m(), AudioMixer::kDuckHold);
  EXPECT_FLOAT_EQ(m().bedGain(), AudioMixer::kBedLevel * AudioMixer::kDuckDepth);
  // Once the hold is over the gain climbs back gradually, so halfway through the release it lies
  // strictly between the ducked and the normal level.
  run(m(), AudioMixer::kDuckRelease / 2);
  EXPECT_GT(m().bedGain(), AudioMixer::kBedLevel * AudioMixer::kDuckDepth);
  EXPECT_LT(m().bedGain(), AudioMixer::kBedLevel);
  // The extra 0.01 s carries the time past the end of the release despite rounding in the summed
  // steps.
  run(m(), AudioMixer::kDuckRelease / 2 + 0.01);
  EXPECT_FLOAT_EQ(m().bedGain(), AudioMixer::kBedLevel);
  EXPECT_FLOAT_EQ(m().volume(music), 0.8f);
}

// Each value is both the parameter SetUp() compares and the suffix of the test's name, so it may
// hold only characters that GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Backends, MixerLifecycle, ::testing::Values("silent", "openal"),
                         [](const auto& p) { return p.param; });

TEST(AudioMixerCreate, HeadlessGivesTheSilentMixerQuietly) {
  // The capture has to exist before create() runs, or a warning logged there would be missed.
  LogCapture log;
  auto m = AudioMixer::create(false);
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->hasDevice());
  EXPECT_EQ(m->backendName(), "silent");
  EXPECT_TRUE(log.lines().empty());
}

TEST(AudioMixerCreate, WantingADeviceFallsBackWithOneWarning) {
  LogCapture log;
  auto m = AudioMixer::create(true);
  ASSERT_TRUE(m);
  // Whether a device opens depends on the machine, so both outcomes are checked: a device with no
  // log line, or the silent mixer with exactly one.
  if (m->hasDevice()) {
    EXPECT_EQ(m->backendName(), "OpenAL");
    EXPECT_TRUE(log.lines().empty());
  } else {
    EXPECT_EQ(m->backendName(), "silent");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Audio: "));
    // The silent mixer still works as the game expects.
    VoiceId v = m->play(toneClip(0.1));
    run(*m, 0.1);
    EXPECT_FALSE(m->isPlaying(v));
  }
}

TEST(OpenALAudio, OneDeviceBufferPerClipDroppedWithTheClip) {
  auto al = OpenALAudio::open();
  if (!al) GTEST_SKIP() << "no sound device";
  ClipRef a = toneClip(0.2, "a");
  al->play(a);
  al->play(a);
  // Two voices of the same clip share one buffer.
  EXPECT_EQ(al->bufferCount(), 1);
  {
    ClipRef b = toneClip(0.1, "b");
    al->play(b);
    EXPECT_EQ(al->bufferCount(), 2);
  }
  // Leaving the block dropped the test's reference to b, and 0.15 s outlast its 0.1 s, so its
  // voice lets go as well. The buffer of a stays, since the test still holds that clip.
  run(*al, 0.15);  // b has finished and nobody holds it
  EXPECT_EQ(al->bufferCount(), 1);
  EXPECT_TRUE(al->takeNoError());
}

TEST(OpenALAudio, DeviceFollowsTheMixer) {
  auto al = OpenALAudio::open();
  if (!al) GTEST_SKIP() << "no sound device";
  VoiceId v = al->play(toneClip(1.0), 0.5f, 1.5f, true);
  // Not heard before the frame ends, so the frame's settings reach it first.
  EXPECT_EQ(al->deviceState(v), VoiceState::Stopped);
  al->update(1.0 / 60);
  EXPECT_EQ(al->deviceState(v), VoiceState::Playing);
  al->pause(v);
  // Pausing, suspending and resuming reach the device at once; only the first start waits for an
  // update.
  EXPECT_EQ(al->deviceState(v), VoiceState::Paused);
  al->setSuspended(true);
  al->resume(v);  // resumed while the game is away: the device stays quiet until it is back
  EXPECT_EQ(al->deviceState(v), VoiceState::Paused);
  al->setSuspended(false);
  EXPECT_EQ(al->deviceState(v), VoiceState::Playing);
  al->setPitch(v, 2.0f);
  al->setVolume(v, 0.1f);
  al->placeAt(v, Vec3(1, 2, 3));
  al->setListener(Vec3(0, 1, 0), Vec3(0, 0, 1));
  al->setMuted(true);
  al->stop(v);
  EXPECT_EQ(al->deviceState(v), VoiceState::Stopped);
  EXPECT_TRUE(al->takeNoError());
}

}  // namespace
}  // namespace sky
