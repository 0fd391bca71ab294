#include "WindowPlayer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace skytest {
namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What `command` prints, through the shell.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The first line holding `text` in `s` from `from` on; moves `from` past it.
std::string lineWith(const std::string& s, const std::string& text, std::size_t& from) {
  const std::size_t at = s.find(text, from);
  if (at == std::string::npos) return "";
  const std::size_t begin = s.rfind('\n', at);
  const std::size_t start = begin == std::string::npos ? 0 : begin + 1;
  const std::size_t end = s.find('\n', at);
  if (end == std::string::npos) return "";  // not written to its end yet
  from = end + 1;
  return s.substr(start, end - start);
}

}  // namespace

bool haveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

GameRun runUnderXvfb(const std::string& command, const std::string& screen) {
  const std::string line = "xvfb-run -a -s '-screen 0 " + screen + "' " + command + " 2>&1";
#ifdef SKYHUNT_XVFB_LOCK
  const int lock = open(SKYHUNT_XVFB_LOCK, O_CREAT | O_RDWR, 0666);
  if (lock >= 0) flock(lock, LOCK_EX);
#endif
  GameRun run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = runShell(line);
    if (run.output.find("Xvfb failed to start") == std::string::npos) break;
  }
#ifdef SKYHUNT_XVFB_LOCK
  if (lock >= 0) close(lock);  // also lets go of the lock
#endif
  return run;
}

bool WindowPlayer::available() {
  return std::system("command -v xvfb-run > /dev/null 2>&1 && command -v xdotool > /dev/null 2>&1") == 0;
}

WindowPlayer::WindowPlayer(const std::string& game, const std::string& args, int width, int height,
                           const std::string& dir)
    : dir_(dir) {
#ifdef SKYHUNT_XVFB_LOCK
  // xvfb-run picks its display number racily: the window checks of this build take turns.
  lock_ = open(SKYHUNT_XVFB_LOCK, O_CREAT | O_RDWR, 0666);
  if (lock_ >= 0) flock(lock_, LOCK_EX);
#endif
  {
    std::ofstream run(dir_ + "/run.sh");
    run << "echo \"$DISPLAY $XAUTHORITY\" > '" << dir_ << "/display.part' && mv '" << dir_ << "/display.part' '" << dir_
        << "/display'\n"
        // stdbuf makes the game write line by line; it works by preloading a library, which a
        // sanitized game accepts only when told not to insist on coming first.
        << "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" exec stdbuf -oL -eL '" << game
        << "' " << args << " --size " << width << "x" << height << " > '" << dir_ << "/out.txt' 2>&1 < /dev/null\n";
  }
  const std::string command = "exec xvfb-run -a -s '-screen 0 2560x1440x24' sh '" + dir_ + "/run.sh'";
  runner_ = fork();
  if (runner_ == 0) {
    setsid();  // its own process group, so the display and the game end together
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (runner_ < 0) return;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    std::istringstream words(readFile(dir_ + "/display"));
    if (words >> display_ >> auth_) break;
    pause(0.05);
  }
  if (display_.empty()) return;
  std::istringstream found(
      commandOutput("DISPLAY='" + display_ + "' XAUTHORITY='" + auth_ +
                    "' timeout 30 xdotool search --sync --onlyvisible --name '^Skyhunt$' 2> /dev/null"));
  found >> window_;
}

WindowPlayer::~WindowPlayer() {
  if (runner_ > 0) {
    kill(-runner_, SIGTERM);
    int status = 0;
    waitpid(runner_, &status, 0);
  }
  if (lock_ >= 0) close(lock_);  // also lets go of the lock
}

std::string WindowPlayer::readAll() const { return readFile(dir_ + "/out.txt"); }

std::string WindowPlayer::output() const { return readAll(); }

bool WindowPlayer::wrote(const std::string& text) const { return readAll().find(text) != std::string::npos; }

std::string WindowPlayer::waitFor(const std::string& text, double seconds) {
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  do {
    const std::string line = lineWith(readAll(), text, seen_);
    if (!line.empty()) return line;
    pause(0.05);
  } while (Clock::now() < deadline);
  return "";
}

void WindowPlayer::skipWritten() { seen_ = readAll().size(); }

WindowRect WindowPlayer::rectOf(const std::string& name, double seconds) {
  const std::string line = waitFor("print: " + name + " rect = ", seconds);
  WindowRect r;
  const std::size_t at = line.find(" rect = ");
  if (at != std::string::npos) std::sscanf(line.c_str() + at + 8, "%d %d %d %d", &r.x, &r.y, &r.width, &r.height);
  return r;
}

bool WindowPlayer::xdotool(const std::string& args) const {
  if (!started()) return false;
  return std::system(
             ("DISPLAY='" + display_ + "' XAUTHORITY='" + auth_ + "' xdotool " + args + " > /dev/null 2>&1").c_str()) ==
         0;
}

void WindowPlayer::click(int x, int y) {
  xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// Typed with the pointer over the window, which the display then gives the keyboard.
void WindowPlayer::key(const std::string& name) { xdotool("key " + name); }

}  // namespace skytest
