#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/device/DataDir.h"
#include "platform/device/Device.h"
#include "platform/store/EngineStore.h"
#include "platform/store/FastStore.h"
#include "state/DataCentre.h"

namespace skytest {

namespace {
// Tests (and the game runs they start) keep parsed scenes in a cache folder of their own, never the
// user's; set before any test loads a scene.
const bool testCache = [] {
  const std::string dir = (std::filesystem::temp_directory_path() / "skyhunt-test-cache").string();
  return ::setenv("SKYHUNT_CACHE_DIR", dir.c_str(), 0) == 0;
}();
}  // namespace

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() / ("skyhunt-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
  std::filesystem::create_directories((path_ / name).parent_path());
  std::ofstream(path_ / name) << text;
}

std::string projectScenesDir() {
  // The suite runs once more on the game's built-in copy of the scenes, as a phone reads them.
  if (const char* s = std::getenv("SKYHUNT_SCENES_DIR"); s && *s) return s;
  if (const char* s = std::getenv("SKYHUNT_SOURCE_DIR"); s && *s) return std::string(s) + "/scenes";
  return std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
}

void RuntimeTest::SetUp() {
  sky::Log::setQuiet(true);
  data_ = std::make_unique<TempDir>();
  sky::DataDir::set(data_->str());
  sky::FastStore::resetShared();
  sky::EngineStore::resetShared();
  sky::SaveOutcome::reset();
  sky::DataCentre::ResetToDefaults();
  // The game draws afresh at every start; a check starts from one seed, whatever ran before it.
  sky::Random::seed(20261223);
}

void RuntimeTest::TearDown() {
  runtime_.reset();
  sky::FastStore::resetShared();
  sky::EngineStore::resetShared();
  sky::SaveOutcome::reset();
  data_.reset();
}

void RuntimeTest::startRuntime(const std::string& scenesDir) {
  sky::RuntimeOptions o;
  o.headless = true;
  o.scenesDir = scenesDir;
  runtime_.reset();
  runtime_ = std::make_unique<sky::Runtime>(o);
}

void RuntimeTest::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) runtime_->frame(dt);
}

void RuntimeTest::runFor(double seconds, float dt) {
  const double end = runtime_->time().realTime + seconds - 1e-9;
  while (runtime_->time().realTime < end) runtime_->frame(dt);
}

}  // namespace skytest
