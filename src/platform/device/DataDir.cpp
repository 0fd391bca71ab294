#include "platform/device/DataDir.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/device/Log.h"

namespace sky {
namespace {

std::optional<std::string>& current() {
  static std::optional<std::string> dir;
  return dir;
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
}

const std::string& DataDir::get() {
  if (!current()) set(resolveDefault());
  return *current();
}

void DataDir::clear() { current().reset(); }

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

void DamagedCopy::keep(const std::string& path, std::string_view what) {
  const std::string copy = path + std::string(kDamagedFileSuffix);
  const std::string name(what);
  if (bytesPending) {
    std::string error;
    if (writeFileAtomically(copy, bytes, &error)) {
      bytesPending = false;
      bytes = std::string();
      Log::info("Kept the damaged " + name + " as " + copy);
    } else {
      Log::warning("Could not keep a copy of the damaged " + name + " as " + copy + ": " + error);
    }
  }
  if (unreadablePending) {
    if (::rename(path.c_str(), copy.c_str()) == 0) {
      unreadablePending = false;
      Log::info("Moved the unreadable " + name + " to " + copy);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      unreadablePending = false;
    } else {
      Log::warning("Could not move the unreadable " + name + " " + path + " to " + copy + ": " + std::strerror(errno));
    }
  }
}

}  // namespace sky
