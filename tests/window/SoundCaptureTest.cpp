// What a player hears, captured: the game runs under a virtual display with OpenAL Soft writing
// its mix to a wave file instead of a sound card. Menus and hunts must not be silent (their music,
// the hunt's wind and birds), and must be silent from their first frame when the player switched
// the sound off in an earlier run. Skipped where xvfb-run is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameRunner.h"
#include "TestSupport.h"

namespace {

struct Loudness {
  double seconds = 0, rms = 0, peak = 0;
  unsigned channels = 0, rate = 0;
  std::vector<float> samples;  // interleaved
};

double dB(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

// The loudest sample between `from` and `to` seconds into the capture.
double peakBetween(const Loudness& l, double from, double to) {
  const auto at = [&](double s) {
    return std::min(l.samples.size(), static_cast<std::size_t>(std::max(0.0, s) * l.rate) * l.channels);
  };
  double peak = 0;
  for (std::size_t i = at(from); i < at(to); ++i) peak = std::max(peak, static_cast<double>(std::fabs(l.samples[i])));
  return peak;
}

// Reads a 32-bit float or 16-bit PCM wave file (OpenAL Soft writes the extensible header).
Loudness measure(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Loudness l;
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  unsigned channels = 0, rate = 0, bits = 0;
  for (std::size_t i = 12; i + 8 <= b.size();) {
    const std::string id(&b[i], 4);
    const std::size_t size = u32(i + 4);
    if (id == "fmt " && i + 24 <= b.size()) {
      channels = u16(i + 10);
      rate = u32(i + 12);
      bits = u16(i + 22);
    }
    if (id == "data" && channels && rate && (bits == 32 || bits == 16)) {
      const std::size_t bytes = std::min(size, b.size() - i - 8), step = bits / 8, count = bytes / step;
      double sum = 0;
      for (std::size_t k = 0; k < count; ++k) {
        const char* p = &b[i + 8 + k * step];
        double v = 0;
        if (bits == 32) {
          float f;
          std::memcpy(&f, p, 4);
          v = f;
        } else {
          std::int16_t s;
          std::memcpy(&s, p, 2);
          v = s / 32768.0;
        }
        sum += v * v;
        l.samples.push_back(static_cast<float>(v));
        l.peak = std::max(l.peak, std::fabs(v));
      }
      l.seconds = static_cast<double>(count) / channels / rate;
      l.channels = channels;
      l.rate = rate;
      l.rms = count ? std::sqrt(sum / count) : 0;
      break;
    }
    i += 8 + size + (size & 1);
  }
  return l;
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

// Serialises the virtual displays of the checks that run the game in a window.
class DisplayLock {
 public:
  DisplayLock() : fd_(open("/tmp/skyhunt-xvfb.lock", O_CREAT | O_RDWR, 0666)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~DisplayLock() {
    if (fd_ >= 0) close(fd_);
  }
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;

 private:
  int fd_;
};

// Runs the game for a few seconds with its mix going to `wav`.
Loudness capture(const skytest::TempDir& dir, const std::string& args) {
  const std::string wav = dir.str() + "/mix.wav", conf = dir.str() + "/alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' " + skytest::gameCommand() +
                              " --seconds 4 --data-dir '" + dir.str() + "/data' " + args + " > /dev/null 2>&1";
  int status = 0;
  {
    DisplayLock lock;
    status = std::system(command.c_str());
  }
  unsetenv("ALSOFT_CONF");
  unsetenv("ALSOFT_DRIVERS");
  EXPECT_EQ(status, 0) << command;
  return measure(wav);
}

// A slider dragged by the pointer all the way to its left end (window pixels at 1280x720).
struct Drag {
  int x, y;
};

// An earlier run on the same data folder: `presses` (a script) played from `scene`, headless, or in
// a 1280x720 window under a virtual display when the pointer drags sliders there. What the player
// switched is what the captured run finds stored.
void earlierRun(const skytest::TempDir& dir, const std::string& scene, const std::string& presses,
                const std::vector<Drag>& drags) {
  dir.write("presses.txt", presses);
  const std::string game = std::string("'") + SKYHUNT_GAME_BINARY + "' --data-dir '" + dir.str() + "/data' --scene " +
                           scene + " --script '" + dir.str() + "/presses.txt'";
  if (drags.empty()) {
    const std::string command = game + " --headless --seconds 3 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    return;
  }
  // The script opens the screen within its first second; the pointer comes once it is up.
  std::string sh = game + " --size 1280x720 --seconds 8 > /dev/null 2>&1 &\nsleep 4\n";
  for (const Drag& d : drags) {
    const std::string y = " " + std::to_string(d.y);
    sh += "xdotool mousemove " + std::to_string(d.x) + y + " mousedown 1 mousemove " + std::to_string(d.x - 40) + y +
          " sleep 0.2 mousemove " + std::to_string(d.x - 300) + y + " sleep 0.2 mouseup 1\nsleep 0.3\n";
  }
  sh += "wait\n";
  dir.write("drags.sh", sh);
  const std::string command = "xvfb-run -a -s '-screen 0 1280x720x24' sh '" + dir.str() + "/drags.sh' > /dev/null 2>&1";
  DisplayLock lock;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The bird-line save's entry `key` as `skyhunt save show` lists it ("MUSIC\tSystem.Single\t0").
std::string savedEntry(const skytest::TempDir& dir, const std::string& key) {
  const std::string command =
      std::string("'") + SKYHUNT_GAME_BINARY + "' save show --data-dir '" + dir.str() + "/data' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return "";
  std::string found;
  char line[256];
  while (fgets(line, sizeof line, out))
    if (std::string(line).rfind(key + "\t", 0) == 0) found = line;
  pclose(out);
  if (!found.empty() && found.back() == '\n') found.pop_back();
  return found;
}

TEST(SoundCapture, AMenuAndAHuntAreNotSilent) {
  if (!have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  for (const char* args : {"--scene DemoMenus", "--hunt 1:3:0", "--scene Menu", "--scene ClassicHunt"}) {
    SCOPED_TRACE(args);
    skytest::TempDir dir;
    const Loudness l = capture(dir, args);
    EXPECT_GT(l.seconds, 3.0);
    EXPECT_GT(l.rms, 0.01);  // music at full volume is far louder than this
    EXPECT_LE(l.peak, 1.0);  // and never clips
  }
}

TEST(SoundCapture, AShotStandsClearOfTheBedAndNothingClips) {
  if (!have("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  // A new player's hunt at the default volumes: the pistol fires once from the hip after 2.5 s of
  // music, wind and far birds. Seed 3 keeps the eagles from calling in the first seconds, so the
  // second before the shot holds the bed alone (the gun is drawn before it).
  skytest::TempDir dir;
  dir.write("shot.txt", "0 seed 3\n2.5 hold Fire\n2.55 release Fire\n");
  const Loudness l = capture(dir, "--hunt 1:3:0 --script '" + dir.str() + "/shot.txt'");
  ASSERT_GT(l.seconds, 3.0);
  // The shot is the loudest moment of the capture; the bed is what played in the second before it.
  const auto loudest = std::max_element(l.samples.begin(), l.samples.end(),
                                        [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  const double shotAt = static_cast<double>(loudest - l.samples.begin()) / l.channels / l.rate;
  ASSERT_GT(shotAt, 1.5) << "the loudest moment came before the shot";
  const double shot = l.peak, bed = peakBetween(l, shotAt - 1.1, shotAt - 0.1);
  std::printf("shot %.1f dBFS at %.2f s, bed %.1f dBFS\n", dB(shot), shotAt, dB(bed));
  EXPECT_GE(dB(shot) - dB(bed), 6.0) << "shot " << dB(shot) << " dBFS over a bed of " << dB(bed) << " dBFS";
  EXPECT_LT(dB(l.peak), -1.0);  // nothing clips
}

struct SwitchedOff {
  const char* name;
  const char* scene;        // where the earlier run switched the sound off
  const char* presses;      // what the player pressed there
  std::vector<Drag> drags;  // and dragged
  const char* args;         // the run that is heard
};

TEST(SoundCapture, SoundSwitchedOffInAnEarlierRunIsSilentFromTheFirstFrame) {
  if (!have("xvfb-run") || !have("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  // The classic menu's switches are its MusicOn and SoundOn buttons (pressed: off). The bird line's
  // volumes are the MUSIC and SOUND sliders of the settings screen, opened from its settings menu.
  const char* const classicMusicOff = "0.4 press MusicOn\n0.8 end\n";
  const char* const classicBothOff = "0.4 press MusicOn\n0.5 press SoundOn\n0.8 end\n";
  const char* const birdSettings = "0.5 press Settings\n1.0 press MoreSettings\n";
  const SwitchedOff cases[] = {
      {"classic menu, music off", "Menu", classicMusicOff, {}, "--scene Menu"},
      {"classic hunt, music and sound off", "Menu", classicBothOff, {}, "--scene ClassicHunt"},
      {"bird hunt, both volumes at 0", "MainMenu", birdSettings, {{500, 140}, {500, 196}}, "--hunt 1:3:0"},
  };
  for (const SwitchedOff& c : cases) {
    SCOPED_TRACE(c.name);
    skytest::TempDir dir;
    earlierRun(dir, c.scene, c.presses, c.drags);
    if (!c.drags.empty()) {
      ASSERT_EQ(savedEntry(dir, "MUSIC"), "MUSIC\tSystem.Single\t0") << "the drag did not reach the slider";
      ASSERT_EQ(savedEntry(dir, "SOUND"), "SOUND\tSystem.Single\t0") << "the drag did not reach the slider";
    }
    const Loudness l = capture(dir, c.args);
    EXPECT_GT(l.seconds, 3.0);
    EXPECT_LT(l.peak, 1e-4);  // not a moment of music or wind while the scene starts
  }
}

}  // namespace
