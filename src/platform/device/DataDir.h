#pragma once
// The folder the game keeps its saves and settings in, and the one safe way to write a file there.
// The data folder is "opened" by its first get(): stale temporary files are cleared then.
#include <cstddef>
#include <string>
#include <string_view>

namespace sky {

class DataDir {
 public:
  // Makes `path` the data folder for the rest of the process (the app passes --data-dir here).
  static void set(std::string path);
  // The data folder: the one given to set(), else resolveDefault(), worked out once.
  static const std::string& get();
  // SKYHUNT_DATA_DIR when set and not empty, else the per-user folder SDL gives the game.
  static std::string resolveDefault();
  // Forgets the folder so the next get() works it out again (tests).
  static void clear();
  // Removes the temporary files that saves killed half way left in `folder` ("a.bin.tmp-PID"),
  // except those of a game still running; returns how many. get() does this once per folder.
  static std::size_t removeStaleTemporaries(const std::string& folder);
};

// Replaces the file at `path` with `bytes` so that a crash, kill or full disk leaves either the
// old file or the new one, never a part of either: writes a temporary file in the same folder,
// flushes it to the disk, renames it over `path` and flushes the folder. On failure returns
// false, leaves `path` as it was and, when `error` is given, says what went wrong.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// Ending of the copy kept of a damaged file: "<file>.damaged" for the first, then
// "<file>.damaged.2", "<file>.damaged.3", ...; only the newest few are kept.
inline constexpr std::string_view kDamagedFileSuffix = ".damaged";
inline constexpr std::size_t kKeptDamagedCopies = 5;

// A damaged save or settings file waiting to be kept beside itself as "<path>.damaged..." before the
// next write replaces it: either its bytes (it read, but parts of it did not parse) or the file
// itself, moved aside (it could not be read at all).
struct DamagedCopy {
  std::string bytes;
  bool bytesPending = false;
  bool unreadablePending = false;

  bool pending() const { return bytesPending || unreadablePending; }
  // Keeps what is pending beside `path`; `what` names the file in log lines ("store file").
  // What fails stays pending and is tried again on the next call.
  void keep(const std::string& path, std::string_view what);
};

enum class FileRead { Ok, Missing, Failed };
// Reads the whole regular file at `path` into `bytes`. Missing: there is no such file (nor its
// folder). Failed: it exists but cannot be read, is not a regular file or is over `maxBytes`;
// `error` says why.
FileRead readWholeFile(const std::string& path, std::string& bytes, std::string* error, std::size_t maxBytes);

}  // namespace sky
