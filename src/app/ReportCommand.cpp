/*
 * Runs the bot through a chosen set of bird levels, one child process a level, and reports how
 * many were won within their clocks. The levels report parses its options, builds one row a level,
 * lets a pool of child processes run them, and then prints the table, the optional CSV and a
 * summary line. The row list is the shared state: a row's index also names its run folder, so the
 * list must not be reordered or resized while children are running. The economy report is only
 * handed on from here.
 */
#include "app/ReportCommand.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "bot/Economy.h"
#include "hunt/GameMaster.h"
#include "state/BirdNames.h"

// Handed to posix_spawnp unchanged, so a child run sees the same environment variables as the
// report.
extern char** environ;

namespace sky {

namespace {

// One level's place and result. The environment and bird count from 1 but the level from 0, as in
// --hunt, so output meant for people adds 1 to the level. `ran` stays false until a complete
// result line has been read.
struct LevelRow {
  int env = 0, bird = 0, level = 0;
  bool ran = false, won = false, extra = false;
  double limit = 0, time = 0, margin = 0;
  int quarry = 0, shots = 0, hits = 0;
  // The strict win that the summary and the exit code count: a win with extra time, or past the
  // limit, does not pass.
  bool wonInClock() const { return ran && won && !extra && time <= limit; }
};

// The link names the running binary whatever the working directory is. If it cannot be read, the
// bare name is left for the PATH search of posix_spawnp.
std::string selfPath() {
  std::error_code ec;
  const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("skyhunt") : p.string();
}

// The command a level's run starts with: this program, behind SKYHUNT_RUN_UNDER's words when that is
// set (an emulator, where the game runs on another CPU than the machine's and the machine cannot
// start such a program by itself).
std::vector<std::string> runUnder() {
  // The words are split at white space with no quoting, so a path with a space in it becomes two
  // words. With "emu -x" set, the command is emu, -x, then this program.
  std::vector<std::string> words;
  if (const char* under = std::getenv("SKYHUNT_RUN_UNDER")) {
    std::istringstream in(under);
    for (std::string w; in >> w;) words.push_back(w);
  }
  words.push_back(selfPath());
  return words;
}

// Runs one level headless with the bot in its own process and data folder; its output goes to a file.
pid_t startLevel(const LevelRow& row, const std::string& loadout, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // Every run has a fresh save but shares the rebuildable caches (baked navigation meshes), as one
  // player's device would: each scene bakes once for the whole report, not once per level.
  std::error_code ec;
  const std::filesystem::path shared = dir.parent_path() / "shared-cache";
  std::filesystem::create_directories(shared, ec);
  std::filesystem::create_directory_symlink(shared, dir / "cache", ec);
  const std::string hunt = std::to_string(row.env) + ":" + std::to_string(row.bird) + ":" + std::to_string(row.level);
  // The level is at most 9, so the digits never run together and a level gets the same seed in
  // each report: 2:3:4 gives 234.
  const std::string seed = std::to_string(row.env * 100 + row.bird * 10 + row.level);
  std::vector<std::string> args = runUnder();
  const std::vector<std::string> options = {"--headless", "--hunt", hunt,         "--autoplay", "--seed",    seed,
                                            "--loadout",  loadout,  "--data-dir", dir.string(), "--seconds", "900"};
  args.insert(args.end(), options.begin(), options.end());
  // argv points into the strings of `args`, so `args` must not change from here until the spawn
  // has returned.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string outFile = (dir / "run.txt").string();
  // The child's standard output becomes run.txt, which readResult scans afterwards; its error
  // output is dropped.
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // The call returns an error number instead of setting errno, and searches PATH for a command
  // without a slash. Failure is passed on as -1.
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Looks for the bot's result line among the run's other output. A line counts only when all eight
// values were read; if several match, the last one stands. The widths 15 and 7 leave room for the
// closing zero in the two buffers.
void readResult(LevelRow& row, const std::filesystem::path& dir) {
  std::ifstream in(dir / "run.txt");
  std::string line;
  while (std::getline(in, line)) {
    char outcome[16] = {};
    char extra[8] = {};
    if (std::sscanf(line.c_str(), "autoplay: %15s limit %lf quarry %d time %lf margin %lf shots %d hits %d extra %7s",
                    outcome, &row.limit, &row.quarry, &row.time, &row.margin, &row.shots, &row.hits, extra) == 8) {
      row.ran = true;
      row.won = std::string(outcome) == "won";
      row.extra = std::string(extra) == "yes";
    }
  }
}

// Keeps up to `jobs` children going and starts the next as one ends. Levels may finish in any
// order, since the map leads from the process id back to the row.
void runAll(std::vector<LevelRow>& rows, const std::string& loadout, int jobs, const std::filesystem::path& root) {
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0;
  while (next < rows.size() || !running.empty()) {
    while (next < rows.size() && static_cast<int>(running.size()) < jobs) {
      const pid_t pid = startLevel(rows[next], loadout, root / std::to_string(next));
      // A level that could not be started is not waited for. Its row keeps `ran` false and shows
      // as "did not finish", and `next` still moves on so the loop ends.
      if (pid > 0) running[pid] = next;
      ++next;
    }
    int status = 0;
    // Blocks until some child ends. The exit status is not looked at: the result comes from
    // run.txt alone.
    const pid_t done = waitpid(-1, &status, 0);
    if (done <= 0) break;
    if (auto it = running.find(done); it != running.end()) {
      readResult(rows[it->second], root / std::to_string(it->second));
      running.erase(it);
    }
  }
}

std::string fixed(double v, int places) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

// The name column holds both countings: row 1:2:0 ends in level 1, with the bird name taken from
// index 1. Time and margin are dashes unless the level was won.
void printTable(const std::vector<LevelRow>& rows, std::ostream& out) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-18s %6s %6s %8s %8s %6s %5s %6s %s\n", "level", "limit", "quarry", "time", "margin",
                "shots", "hits", "extra", "result");
  out << buf;
  for (const LevelRow& r : rows) {
    const std::string name = std::to_string(r.env) + ":" + std::to_string(r.bird) + ":" + std::to_string(r.level) +
                             " " + kBirdNames[static_cast<std::size_t>(r.bird - 1)] + " " + std::to_string(r.level + 1);
    std::snprintf(buf, sizeof buf, "%-18s %6.0f %6d %8s %8s %6d %5d %6s %s\n", name.c_str(), r.limit, r.quarry,
                  r.won ? fixed(r.time, 2).c_str() : "-", r.won ? fixed(r.margin, 2).c_str() : "-", r.shots, r.hits,
                  r.extra ? "yes" : "no",
                  !r.ran           ? "did not finish"
                  : r.wonInClock() ? "won"
                  : r.won          ? "won after extra time"
                                   : "lost");
    out << buf;
  }
}

// Unlike the table, a level that was not won leaves time and margin as empty cells, so the columns
// stay numeric.
void writeCsv(const std::vector<LevelRow>& rows, std::ostream& out) {
  out << "environment,bird,level,time_limit,quarry,time_to_win,margin,shots,hits,extra_time,won_in_clock\n";
  for (const LevelRow& r : rows)
    out << r.env << ',' << kBirdNames[static_cast<std::size_t>(r.bird - 1)] << ',' << r.level + 1 << ','
        << fixed(r.limit, 0) << ',' << r.quarry << ',' << (r.won ? fixed(r.time, 2) : "") << ','
        << (r.won ? fixed(r.margin, 2) : "") << ',' << r.shots << ',' << r.hits << ',' << (r.extra ? "yes" : "no")
        << ',' << (r.wonInClock() ? "yes" : "no") << '\n';
}

// The whole text must be a number: "12x", "+5", an empty string and a value too large for an int
// are all refused.
bool parseInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Zero jobs means one for each hardware thread, zero env means all environments, and an empty
// level list means all ten levels.
struct LevelsArgs {
  int jobs = 0, env = 0;
  std::string loadout = "all", csv;
  std::vector<int> levels;
};

// Options come as a name and a separate value. A repeated option replaces its earlier value,
// except --levels, which adds to the list. The returns use the comma operator: they set `error`,
// then yield false.
bool parseLevelsArgs(const std::vector<std::string>& args, LevelsArgs& a, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& k = args[i];
    if (k != "--jobs" && k != "--loadout" && k != "--csv" && k != "--env" && k != "--levels")
      return error = "unknown option '" + k + "' for report levels", false;
    if (i + 1 >= args.size() || args[i + 1].empty()) return error = k + " needs a value", false;
    const std::string& v = args[++i];
    if (k == "--jobs") {
      if (!parseInt(v, a.jobs) || a.jobs < 1 || a.jobs > 256)
        return error = "--jobs needs 1 to 256, not '" + v + "'", false;
    } else if (k == "--loadout") {
      if (v != "fresh" && v != "all" && v != "owned") return error = "--loadout needs fresh, all or owned", false;
      a.loadout = v;
    } else if (k == "--csv") {
      a.csv = v;
    } else if (k == "--env") {
      if (!parseInt(v, a.env) || a.env < 1 || a.env > 3) return error = "--env needs 1 to 3, not '" + v + "'", false;
    } else if (k == "--levels") {
      // "1,3" stores 0 and 2. An empty part, as in "1,,3", fails as a bad number.
      std::stringstream ss(v);
      std::string part;
      while (std::getline(ss, part, ',')) {
        int l = 0;
        if (!parseInt(part, l) || l < 1 || l > 10)
          return error = "--levels needs level numbers 1 to 10, not '" + v + "'", false;
        a.levels.push_back(l - 1);
      }
    }
  }
  return true;
}

// Returns 0 when all the chosen levels were won in their clocks, 1 when some were not or no run
// folder could be made, and 2 for bad options or a CSV that cannot be opened.
int reportLevels(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  LevelsArgs a;
  std::string error;
  if (!parseLevelsArgs(args, a, error)) return err << "skyhunt: " << error << "\n", 2;
  // hardware_concurrency may return 0 when the count is unknown, and a pool of 0 would start
  // nothing.
  if (a.jobs == 0) a.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<LevelRow> rows;
  // With no filter this makes 3 x 7 x 10 = 210 rows; --env 2 --levels 1,10 makes 1 x 7 x 2 = 14. A
  // level named twice still gives one row.
  for (int e = 1; e <= 3; ++e)
    for (int b = 1; b <= 7; ++b)
      for (int l = 0; l < 10; ++l)
        if ((a.env == 0 || a.env == e) && (a.levels.empty() || std::count(a.levels.begin(), a.levels.end(), l)))
          rows.push_back({e, b, l});
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/skyhunt-report-XXXXXX";
  if (!mkdtemp(tmpl)) return err << "skyhunt: cannot make a folder for the runs\n", 1;
  runAll(rows, a.loadout, a.jobs, tmpl);
  std::error_code ec;
  // The results are already in `rows`, so the folders can go before anything is printed.
  std::filesystem::remove_all(tmpl, ec);
  printTable(rows, out);
  if (!a.csv.empty()) {
    std::ofstream csv(a.csv, std::ios::trunc);
    if (!csv) return err << "skyhunt: cannot write '" << a.csv << "'\n", 2;
    writeCsv(rows, csv);
  }
  // Extra-time wins and unfinished runs count as lost too. Only wins in the clock compete for the
  // tightest margin, and the first row keeps a tie.
  int lost = 0;
  const LevelRow* tightest = nullptr;
  for (const LevelRow& r : rows) {
    if (!r.wonInClock())
      ++lost;
    else if (!tightest || r.margin < tightest->margin)
      tightest = &r;
  }
  out << rows.size() - lost << " of " << rows.size() << " levels won in their clocks with the loadout '" << a.loadout
      << "'";
  if (tightest)
    out << "; tightest margin " << fixed(tightest->margin, 2) << " s (" << tightest->env << ":" << tightest->bird << ":"
        << tightest->level << ")";
  out << "\n";
  return lost ? 1 : 0;
}

}  // namespace

// The first word picks the report and the rest go to it as its options. A missing or unknown
// report name returns 2.
int runReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return err << "skyhunt: report needs 'levels' or 'economy'\n", 2;
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "levels") return reportLevels(rest, out, err);
  if (args[0] == "economy") return reportEconomy(rest, out, err);
  err << "skyhunt: unknown report '" << args[0] << "' (levels, economy)\n";
  return 2;
}

}  // namespace sky
