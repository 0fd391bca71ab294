#include "platform/device/DataDir.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/device/Log.h"

namespace sky {
namespace {

std::optional<std::string>& current() {
  static std::optional<std::string> dir;
  return dir;
}

// Whether the temporary files of the current folder were looked at since it was set.
bool& swept() {
  static bool done = false;
  return done;
}

// The process id in a temporary file's name ("a.bin.tmp-1234", or "a.bin.tmp-1234-2" when the
// first name was taken), or 0 when it is not one.
pid_t temporaryOwner(const std::string& name) {
  const auto at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0 || at + 5 >= name.size()) return 0;
  long long pid = 0;
  std::size_t i = at + 5;
  for (; i < name.size() && name[i] != '-'; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  if (i < name.size()) {
    // The retry number: digits only.
    if (i + 1 == name.size()) return 0;
    for (++i; i < name.size(); ++i)
      if (name[i] < '0' || name[i] > '9') return 0;
  }
  return static_cast<pid_t>(pid);
}

// Removes the stale temporary files directly in `folder`; returns how many.
std::size_t removeStaleIn(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = temporaryOwner(it->path().filename().string());
    std::error_code typeError;
    if (owner <= 0 || !it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    // A game still running in the same folder may be writing its file right now; ours is idle.
    if (owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

// How many names a write tries for its temporary file before it gives up.
constexpr int kTemporaryNameTries = 8;

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void setError(std::string* error, const char* step, const std::string& path, int err) {
  if (error) *error = std::string(step) + " " + path + ": " + std::strerror(err);
}

bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void DataDir::set(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  current() = std::move(path);
  swept() = false;
}

const std::string& DataDir::get() {
  if (!current()) set(resolveDefault());
  if (!swept()) {
    swept() = true;
    removeStaleTemporaries(*current());
  }
  return *current();
}

void DataDir::clear() {
  current().reset();
  swept() = false;
}

std::size_t DataDir::removeStaleTemporaries(const std::string& folder) {
  std::size_t removed = removeStaleIn(folder);
  // The caches (baked navigation meshes) are written the same way, a folder or two further down;
  // links are not followed out of the data folder.
  std::error_code ec;
  const std::filesystem::path cache = std::filesystem::path(folder) / "cache";
  if (std::filesystem::is_directory(std::filesystem::symlink_status(cache, ec))) {
    removed += removeStaleIn(cache);
    for (std::filesystem::recursive_directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->is_directory(typeError) && !it->is_symlink(typeError)) removed += removeStaleIn(it->path());
      if (it.depth() >= 3) it.disable_recursion_pending();
    }
  }
  if (removed > 0)
    Log::info("Removed " + std::to_string(removed) + " temporary files of interrupted saves from " + folder);
  return removed;
}

std::string DataDir::resolveDefault() {
  if (const char* env = std::getenv("SKYHUNT_DATA_DIR"); env && *env) return env;
  // SDL creates the folder if it is missing; it needs no SDL_Init.
  if (char* pref = SDL_GetPrefPath("skyhunt", "skyhunt")) {
    std::string path = pref;
    SDL_free(pref);
    return path;
  }
  // No per-user folder on this device: keep the saves beside the game rather than nowhere.
  return ".";
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  // The temporary file is always a new one: a link planted under its name would otherwise carry
  // the save out of the data folder, and a file there may be another writer's.
  std::string temp;
  int fd = -1;
  for (const std::string& name : temporaryNames(path)) {
    temp = name;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    setError(error, "cannot create", temp, err);
    errno = err;
    return false;
  }
  if (!writeAll(fd, bytes)) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    setError(error, "cannot write", temp, err);
    errno = err;
    return false;
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    setError(error, "cannot flush", temp, err);
    errno = err;
    return false;
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    setError(error, "cannot close", temp, err);
    errno = err;
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    setError(error, "cannot replace", path, err);
    errno = err;
    return false;
  }
  // The rename only lasts a power cut once the folder itself is on the disk.
  const std::string folder = folderOf(path);
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    const int rc = ::fsync(dirFd);
    const int err = errno;
    ::close(dirFd);
    // Some file systems cannot flush a folder (EINVAL); the file is in place all the same.
    if (rc != 0 && err != EINVAL && err != EROFS) {
      setError(error, "cannot flush folder", folder, err);
      errno = err;
      return false;
    }
  }
  return true;
}

std::string whyCannotWrite(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty()) return "no file named";
  if (fs::is_directory(path, ec)) return "it is a folder";
  const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) return "there is no folder " + folder.string();
  const bool there = fs::exists(fs::symlink_status(path, ec));
  if (there ? ::access(path.c_str(), W_OK) != 0 : ::access(folder.c_str(), W_OK | X_OK) != 0)
    return std::strerror(errno);
  return {};
}

std::vector<std::string> temporaryNames(const std::string& path) {
  // The process id keeps two games sharing a folder from writing into one temporary file.
  const std::string first = path + ".tmp-" + std::to_string(::getpid());
  std::vector<std::string> names{first};
  for (int i = 2; i <= kTemporaryNameTries; ++i) names.push_back(first + "-" + std::to_string(i));
  return names;
}

FileRead readWholeFile(const std::string& path, std::string& bytes, std::string* error, std::size_t maxBytes) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return FileRead::Failed;
  };
  // A pipe or a device under the file's name would block the read forever or never end: what is
  // not a regular file is refused before it is opened, and again once open (it may have been
  // swapped in between; opening without blocking keeps even that from waiting).
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    return fail(std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    return fail(std::strerror(errno));
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail(std::to_string(st.st_size) + " bytes, far too large");
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail("read error");
    }
    if (n == 0) break;  // it shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return FileRead::Ok;
}

namespace {

// The number of a damaged copy's name, as its digits: "1" for "<path>.damaged", "n" for
// "<path>.damaged.n" (n from 2, any length), empty for any other name.
std::string damagedNumber(const std::string& name, const std::string& base) {
  if (name == base) return "1";
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return {};
  const std::string digits = name.substr(base.size() + 1);
  if (digits.front() == '0' || digits == "1") return {};
  for (const char c : digits)
    if (c < '0' || c > '9') return {};
  return digits;
}

std::string damagedName(const std::string& path, std::size_t number) {
  const std::string first = path + std::string(kDamagedFileSuffix);
  return number == 1 ? first : first + "." + std::to_string(number);
}

// The damaged copies of the file at `path` that are there, oldest (lowest number) first.
std::vector<std::string> damagedCopies(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> found;  // number, path
  const std::filesystem::path file(path);
  const std::string base = file.filename().string() + std::string(kDamagedFileSuffix);
  std::error_code ec;
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = damagedNumber(it->path().filename().string(), base);
    if (!n.empty()) found.emplace_back(std::move(n), it->path().string());
  }
  // By value: a longer number is a larger one.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
  });
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(std::move(f.second));
  return paths;
}

// Numbers the copies that are there 1, 2, 3, ... in their order, so that the next one is always
// the one after the copies kept, whatever numbers an older game or a hand left in the folder
// (numbering from the largest found would run past what can be read back, and every later copy
// would land on one name). Returns how many there are.
std::size_t renumberDamagedCopies(const std::string& path) {
  const std::vector<std::string> copies = damagedCopies(path);
  std::size_t number = 0;
  for (const std::string& copy : copies) {
    const std::string target = damagedName(path, ++number);
    // Each name is at most the copy's own number, and the lower ones are done: nothing is replaced.
    if (copy != target && ::rename(copy.c_str(), target.c_str()) != 0) return copies.size() + 1;
  }
  return copies.size();
}

// Where the next damaged copy of `path` goes: after the copies kept, so that a later damage
// never replaces an earlier copy.
std::string nextDamagedName(const std::string& path) { return damagedName(path, renumberDamagedCopies(path) + 1); }

// Removes the oldest damaged copies beyond the newest kKeptDamagedCopies and numbers the rest
// from 1; returns the name the newest one has now.
std::string dropOldDamagedCopies(const std::string& path) {
  const auto copies = damagedCopies(path);
  for (std::size_t i = 0; i + kKeptDamagedCopies < copies.size(); ++i) {
    std::error_code ec;
    std::filesystem::remove(copies[i], ec);
  }
  renumberDamagedCopies(path);
  const auto kept = damagedCopies(path);
  return kept.empty() ? std::string() : kept.back();
}

}  // namespace

void DamagedCopy::keep(const std::string& path, std::string_view what) {
  const std::string name(what);
  if (bytesPending) {
    const std::string copy = nextDamagedName(path);
    std::string error;
    if (writeFileAtomically(copy, bytes, &error)) {
      bytesPending = false;
      bytes = std::string();
      Log::info("Kept the damaged " + name + " as " + dropOldDamagedCopies(path));
    } else {
      Log::warning("Could not keep a copy of the damaged " + name + " as " + copy + ": " + error);
    }
  }
  if (unreadablePending) {
    const std::string copy = nextDamagedName(path);
    if (::rename(path.c_str(), copy.c_str()) == 0) {
      unreadablePending = false;
      Log::info("Moved the unreadable " + name + " to " + dropOldDamagedCopies(path));
    } else if (errno == ENOENT || errno == ENOTDIR) {
      unreadablePending = false;
    } else {
      Log::warning("Could not move the unreadable " + name + " " + path + " to " + copy + ": " + std::strerror(errno));
    }
  }
}

namespace {

struct FailedSave {
  std::string path;
  int errorNumber = 0;
};

std::vector<FailedSave>& failedSaves() {
  static std::vector<FailedSave> failed;
  return failed;
}

}  // namespace

void SaveOutcome::noteSaved(const std::string& path) {
  std::erase_if(failedSaves(), [&](const FailedSave& f) { return f.path == path; });
}

void SaveOutcome::noteFailed(const std::string& path, int errorNumber) {
  for (FailedSave& f : failedSaves()) {
    if (f.path == path) {
      f.errorNumber = errorNumber;
      return;
    }
  }
  failedSaves().push_back({path, errorNumber});
}

std::string SaveOutcome::standingFailure() {
  return failedSaves().empty() ? std::string() : reasonOf(failedSaves().front().errorNumber);
}

std::string SaveOutcome::standingPath() { return failedSaves().empty() ? std::string() : failedSaves().front().path; }

void SaveOutcome::reset() { failedSaves().clear(); }

std::string SaveOutcome::reasonOf(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
      return "the device is full";
    case EROFS:
      return "the device is read-only";
    case EACCES:
    case EPERM:
      return "the data folder may not be written";
    default:
      break;
  }
  std::string words = errorNumber ? std::strerror(errorNumber) : "the file could not be written";
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
  return words;
}

}  // namespace sky
