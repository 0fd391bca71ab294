#pragma once
// The bare system calls of a safe file replace, the baseline of every save figure: write a
// temporary file, fsync it, rename it over the target, and (durable) fsync the folder too.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace baresave {

inline void replace(const std::string& folder, const std::string& path, const std::string& bytes, bool syncFolder) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0 ||
      ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
    std::abort();
  if (syncFolder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) std::abort();
    ::close(dir);
  }
}

}  // namespace baresave
