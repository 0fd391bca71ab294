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

// The process id in a temporary file's name ("a.bin.tmp-1234"), or 0 when it is not one.
pid_t temporaryOwner(const std::string& name) {
  const auto at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0 || at + 5 >= name.size()) return 0;
  long long pid = 0;
  for (std::size_t i = at + 5; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return static_cast<pid_t>(pid);
}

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
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = temporaryOwner(it->path().filename().string());
    std::error_code typeError;
    if (owner <= 0 || !it->is_regular_file(typeError)) continue;
    // A game still running in the same folder may be writing its file right now; ours is idle.
    if (owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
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
  // The process id keeps two games sharing a folder from writing into one temporary file.
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    setError(error, "cannot create", temp, errno);
    return false;
  }
  if (!writeAll(fd, bytes)) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    setError(error, "cannot write", temp, err);
    return false;
  }
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    setError(error, "cannot flush", temp, err);
    return false;
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    setError(error, "cannot close", temp, err);
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    setError(error, "cannot replace", path, err);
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
      return false;
    }
  }
  return true;
}

FileRead readWholeFile(const std::string& path, std::string& bytes, std::string* error, std::size_t maxBytes) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return FileRead::Failed;
  };
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    return fail(std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return fail("not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    std::fclose(f);
    return fail(std::to_string(st.st_size) + " bytes, far too large");
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) return fail("read error");
  bytes.resize(got);
  return FileRead::Ok;
}

namespace {

// The number of a damaged copy's name: 1 for "<path>.damaged", n for "<path>.damaged.n", 0 for
// any other name.
long damagedNumber(const std::string& name, const std::string& base) {
  if (name == base) return 1;
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return 0;
  long n = 0;
  for (std::size_t i = base.size() + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 1000000) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 2 ? n : 0;
}

// The damaged copies of the file at `path` that are already there, by number, oldest first.
std::vector<std::pair<long, std::string>> damagedCopies(const std::string& path) {
  std::vector<std::pair<long, std::string>> found;
  const std::filesystem::path file(path);
  const std::string base = file.filename().string() + std::string(kDamagedFileSuffix);
  std::error_code ec;
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (const long n = damagedNumber(name, base)) found.emplace_back(n, it->path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Where the next damaged copy of `path` goes: "<path>.damaged" for the first, then numbered
// after the newest one there, so a later damage never replaces an earlier copy.
std::string nextDamagedName(const std::string& path) {
  const auto copies = damagedCopies(path);
  const std::string first = path + std::string(kDamagedFileSuffix);
  if (copies.empty()) return first;
  return first + "." + std::to_string(copies.back().first + 1);
}

// Removes the oldest damaged copies beyond the newest kKeptDamagedCopies.
void dropOldDamagedCopies(const std::string& path) {
  const auto copies = damagedCopies(path);
  if (copies.size() <= kKeptDamagedCopies) return;
  for (std::size_t i = 0; i + kKeptDamagedCopies < copies.size(); ++i) {
    std::error_code ec;
    std::filesystem::remove(copies[i].second, ec);
  }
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
      Log::info("Kept the damaged " + name + " as " + copy);
      dropOldDamagedCopies(path);
    } else {
      Log::warning("Could not keep a copy of the damaged " + name + " as " + copy + ": " + error);
    }
  }
  if (unreadablePending) {
    const std::string copy = nextDamagedName(path);
    if (::rename(path.c_str(), copy.c_str()) == 0) {
      unreadablePending = false;
      Log::info("Moved the unreadable " + name + " to " + copy);
      dropOldDamagedCopies(path);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      unreadablePending = false;
    } else {
      Log::warning("Could not move the unreadable " + name + " " + path + " to " + copy + ": " + std::strerror(errno));
    }
  }
}

}  // namespace sky
