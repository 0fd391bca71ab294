// Input scripts as the game loads them from disk, includes and all: the input is a few files
// ("main.txt", then "s1.txt", "s2.txt", ... after each line "----"), written into a folder that
// also holds a pipe, a folder and a link out of it under names a script may include. Loading
// "main.txt" either gives commands or a ScriptError, and never hangs, crashes or grows without
// bound, however the includes nest and fan out.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/input/ScriptedInput.h"

namespace {

constexpr std::string_view kSeparator = "\n----\n";
constexpr int kMaxFiles = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string main = skyfuzz::writeAlone("main.txt", data, 0);
  const std::filesystem::path dir = std::filesystem::path(main).parent_path();
  std::filesystem::create_directories(dir / "sub");
  ::mkfifo((dir / "pipe.txt").c_str(), 0600);
  std::filesystem::create_directories(dir / "folder.txt");
  std::error_code ec;
  std::filesystem::create_symlink("/etc/hostname", dir / "out.txt", ec);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.txt", ec);

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  for (int n = 0; n < kMaxFiles && from <= input.size(); ++n) {
    const std::size_t end = n + 1 == kMaxFiles ? std::string_view::npos : input.find(kSeparator, from);
    const std::string_view part =
        input.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    const std::filesystem::path file = n == 0       ? dir / "main.txt"
                                       : n % 3 == 0 ? dir / "sub" / ("s" + std::to_string(n) + ".txt")
                                                    : dir / ("s" + std::to_string(n) + ".txt");
    std::ofstream(file, std::ios::binary).write(part.data(), static_cast<std::streamsize>(part.size()));
    if (end == std::string_view::npos) break;
    from = end + kSeparator.size();
  }

  sky::ScriptedInput script;
  try {
    script.load(main);
  } catch (const sky::ScriptError&) {
  }
  return 0;
}
