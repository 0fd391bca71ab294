#pragma once
// What the fuzz targets share: a private folder for the files a store reads, and a quiet log.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/device/Log.h"

namespace skyfuzz {

// A folder of this process's own, emptied before each input, holding the file `name` with `data`.
inline std::string writeAlone(const std::string& name, const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir = [] {
    sky::Log::setSink([](sky::LogLevel, std::string_view) {});
    return std::filesystem::temp_directory_path() / ("skyhunt-fuzz-" + std::to_string(getpid()));
  }();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / name;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file.string();
}

}  // namespace skyfuzz
