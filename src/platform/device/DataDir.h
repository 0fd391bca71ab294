#pragma once
// The folder the game keeps its saves and settings in, and the one safe way to write a file there.
// The data folder is "opened" by its first get(): stale temporary files are cleared then.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
  // Removes the temporary files that saves killed half way left in `folder` ("a.bin.tmp-PID") and
  // in the folders under its cache/ ("cache/navigation/x.nav.tmp-PID"), except those of a game
  // still running; returns how many. get() does this once per folder.
  static std::size_t removeStaleTemporaries(const std::string& folder);
};

// How the last write of each file the game saves went, so that a run can tell the player that
// progress was lost (a full device) instead of only logging it.
class SaveOutcome {
 public:
  // The file at `path` was written: a failure standing for it is over.
  static void noteSaved(const std::string& path);
  // The file at `path` could not be written; `errorNumber` is the errno of the failure.
  static void noteFailed(const std::string& path, int errorNumber);
  // Why the last save of a file failed ("the device is full"), for the first file whose last
  // write failed; empty while every file's last write succeeded.
  static std::string standingFailure();
  // The file of standingFailure(), empty when there is none.
  static std::string standingPath();
  // Forgets every outcome (tests).
  static void reset();
  // The words for a write that failed with `errorNumber`.
  static std::string reasonOf(int errorNumber);
};

// Replaces the file at `path` with `bytes` so that a crash, kill or full disk leaves either the
// old file or the new one, never a part of either: writes a temporary file in the same folder,
// flushes it to the disk, renames it over `path` and flushes the folder. On failure returns
// false, leaves `path` as it was, leaves errno at the cause and, when `error` is given, says what
// went wrong. The temporary file is made new (never through a link, never over a file already
// there); a name in use is passed over for the next of temporaryNames().
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error);
// The names a write of `path` tries for its temporary file, in order: "<path>.tmp-PID", then
// "<path>.tmp-PID-2", ...
std::vector<std::string> temporaryNames(const std::string& path);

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

// Why a file could not be written at `path` (a folder is there, no folder holds it, it may not
// be written), or empty when it could. Nothing is created.
std::string whyCannotWrite(const std::string& path);

enum class FileRead { Ok, Missing, Failed };
// Reads the whole regular file at `path` into `bytes`. Missing: there is no such file (nor its
// folder). Failed: it exists but cannot be read, is not a regular file (a pipe, a device, a
// folder: never waited on) or is over `maxBytes`; `error` says why.
FileRead readWholeFile(const std::string& path, std::string& bytes, std::string* error, std::size_t maxBytes);

}  // namespace sky
