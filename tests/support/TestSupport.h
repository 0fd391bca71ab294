#pragma once
// Shared fixtures: a fresh runtime per test, temporary folders, scene files written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scenes.h"
#include "platform/device/Log.h"

namespace skytest {

// A temporary folder removed when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  void write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// The folder of the game's scene files.
std::string projectScenesDir();

// A headless runtime with its own data folder; steps frames at 1/60 s.
class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the runtime on a folder of scene files (default: the project's scenes).
  void startRuntime(const std::string& scenesDir = projectScenesDir());
  // Runs `n` frames of 1/60 s.
  void frames(int n, float dt = 1.0f / 60.0f);
  // Runs frames until `seconds` of real time have passed.
  void runFor(double seconds, float dt = 1.0f / 60.0f);
  sky::Runtime& runtime() { return *runtime_; }

  std::unique_ptr<TempDir> data_;
  std::unique_ptr<sky::Runtime> runtime_;
  sky::LogCapture log_;
};

}  // namespace skytest
