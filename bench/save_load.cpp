// Cost of saving and loading the bird line's game state. Save runs on every kill, so its file
// write is compared with the bare system calls a safe replace needs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BareSave.h"
#include "platform/device/DataDir.h"
#include "platform/device/Log.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"

namespace {

// One scratch folder for the whole run, on the same disk as the system's temporary folder.
// The path lives on the heap and is never freed: the clean-up at exit runs after static
// objects are gone, so it must not read one.
const std::string& scratch() {
  static const std::string* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "skyhunt-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    auto* path = new std::string(std::move(pattern));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch(), ec);
    });
    return path;
  }();
  return *dir;
}

void useScratchStore() {
  sky::Log::setQuiet(true);
  sky::DataDir::set(scratch());
  sky::FastStore::resetShared();
  sky::DataCentre::ResetToDefaults();
  sky::DataCentre::Save();
}

// How many entries a save holds (the bird line's full record: 262).
double saveEntries() {
  sky::FastStore memory;
  sky::DataCentre::SaveTo(memory);
  return static_cast<double>(memory.size());
}

// The bytes a save writes, for the baselines.
std::string saveBytes() {
  sky::FastStore memory;
  sky::DataCentre::SaveTo(memory);
  return memory.serialize();
}

void BM_DataCentreSave(benchmark::State& state) {
  useScratchStore();
  for (auto _ : state) {
    sky::DataCentre::AddBirdHunted(1);
    sky::DataCentre::Save();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(saveBytes().size()));
}
BENCHMARK(BM_DataCentreSave)->UseRealTime()->Unit(benchmark::kMicrosecond);

// write a temporary file, fsync it, rename it over the target (and fsync the folder).
void bareReplace(const std::string& path, const std::string& bytes, bool syncFolder) {
  baresave::replace(scratch(), path, bytes, syncFolder);
}

void BM_BareWriteFsyncRename(benchmark::State& state) {
  useScratchStore();
  const std::string bytes = saveBytes();
  const std::string path = scratch() + "/bare.bin";
  for (auto _ : state) bareReplace(path, bytes, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BareWriteFsyncRename)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same plus the folder fsync that makes the rename itself survive a power cut.
void BM_BareWriteFsyncRenameFsyncFolder(benchmark::State& state) {
  useScratchStore();
  const std::string bytes = saveBytes();
  const std::string path = scratch() + "/bare.bin";
  for (auto _ : state) bareReplace(path, bytes, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_BareWriteFsyncRenameFsyncFolder)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Save and both baselines taken in turn within each iteration, so that load from other programs
// on the disk falls on all three alike. The iteration time is Save's; the counters give the
// medians (us) and Save's median over each baseline's.
void BM_SaveAgainstBareInTurn(benchmark::State& state) {
  useScratchStore();
  const std::string bytes = saveBytes();
  const std::string path = scratch() + "/bare.bin";
  std::vector<double> save, bare, bareFolder;
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  // The order rotates so that none of the three always follows the same one.
  int turn = 0;
  for (auto _ : state) {
    double tSave = 0, tBare = 0, tFolder = 0;
    for (int k = 0; k < 3; ++k) {
      const int which = (turn + k) % 3;
      const auto a = Clock::now();
      if (which == 0) {
        sky::DataCentre::Save();
      } else {
        bareReplace(path, bytes, which == 2);
      }
      const double t = seconds(a, Clock::now());
      (which == 0 ? tSave : which == 1 ? tBare : tFolder) = t;
    }
    turn = (turn + 1) % 3;
    save.push_back(tSave);
    bare.push_back(tBare);
    bareFolder.push_back(tFolder);
    state.SetIterationTime(tSave);
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double s = median(save), b = median(bare), bf = median(bareFolder);
  state.counters["save_us"] = s * 1e6;
  state.counters["bare_us"] = b * 1e6;
  state.counters["bare_folder_us"] = bf * 1e6;
  state.counters["save_over_bare"] = s / b;
  state.counters["save_over_bare_folder"] = s / bf;
  state.counters["entries"] = saveEntries();
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SaveAgainstBareInTurn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Everything Save does except touching the disk: 262 sets and building the file text.
void BM_DataCentreSaveInMemory(benchmark::State& state) {
  useScratchStore();
  sky::FastStore memory;
  std::string text;
  for (auto _ : state) {
    sky::DataCentre::SaveTo(memory);
    text = memory.serialize();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_DataCentreSaveInMemory)->Unit(benchmark::kMicrosecond);

// Load from the store already in memory (the file is read once per process).
void BM_DataCentreLoad(benchmark::State& state) {
  useScratchStore();
  sky::DataCentre::Load();
  for (auto _ : state) {
    sky::DataCentre::Load();
    benchmark::DoNotOptimize(sky::DataCentre::Coins);
  }
}
BENCHMARK(BM_DataCentreLoad)->Unit(benchmark::kMicrosecond);

// The one read of the file a process does, for scale.
void BM_FastStoreReadFile(benchmark::State& state) {
  useScratchStore();
  const std::string path = scratch() + "/a.bin";
  for (auto _ : state) {
    sky::FastStore store(path);
    benchmark::DoNotOptimize(store.size());
  }
}
BENCHMARK(BM_FastStoreReadFile)->Unit(benchmark::kMicrosecond);

}  // namespace
