#include "platform/files/GameFiles.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace sky {

// Written at build time from the scenes folder (tools/embed_scenes.cmake).
struct EmbeddedFile {
  const char* path;  // relative to the scenes folder
  const unsigned char* data;
  std::size_t size;
};
extern const EmbeddedFile kEmbeddedSceneFiles[];
extern const std::size_t kEmbeddedSceneFileCount;

namespace GameFiles {
namespace {

// An installed or copied game finds the scenes beside its executable (or in share/skyhunt next to
// its bin folder); a build in the source tree finds the tree's own.
std::string desktopScenesFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path dir = exe.parent_path();
    for (const std::filesystem::path& candidate :
         {dir / "scenes", dir.parent_path() / "share" / "skyhunt" / "scenes"}) {
      if (std::filesystem::is_regular_file(candidate / "build.json", ec)) return candidate.string();
    }
  }
  return std::string(SKYHUNT_SOURCE_DIR) + "/scenes";
}

std::optional<std::string> readEmbedded(std::string_view path) {
  std::string_view rel = path.substr(kEmbeddedScenes.size());
  if (rel.empty() || rel.front() != '/') return std::nullopt;
  rel.remove_prefix(1);
  for (std::size_t i = 0; i < kEmbeddedSceneFileCount; ++i) {
    const EmbeddedFile& f = kEmbeddedSceneFiles[i];
    if (rel == f.path) return std::string(reinterpret_cast<const char*>(f.data), f.size);
  }
  return std::nullopt;
}

// SDL reads plain files on the desktop and the APK's assets on Android through the same call.
std::optional<std::string> readThroughSdl(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (rw == nullptr) return std::nullopt;
  std::string text;
  char buffer[16384];
  for (;;) {
    const std::size_t got = SDL_RWread(rw, buffer, 1, sizeof buffer);
    if (got == 0) break;
    text.append(buffer, got);
  }
  SDL_RWclose(rw);
  return text;
}

}  // namespace

bool isEmbedded(std::string_view path) {
  return path.substr(0, kEmbeddedScenes.size()) == kEmbeddedScenes &&
         (path.size() == kEmbeddedScenes.size() || path[kEmbeddedScenes.size()] == '/');
}

std::string scenesFolder() {
#ifdef __ANDROID__
  return std::string(kEmbeddedScenes);
#else
  if (const char* env = std::getenv("SKYHUNT_SCENES_DIR"); env && *env) return env;
  return desktopScenesFolder();
#endif
}

std::optional<std::string> read(const std::string& path) {
  if (isEmbedded(path)) return readEmbedded(path);
  // A folder read as a file yields nothing rather than an empty text.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  return readThroughSdl(path);
}

std::vector<std::string> embeddedNames() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kEmbeddedSceneFileCount; ++i) names.emplace_back(kEmbeddedSceneFiles[i].path);
  return names;
}

}  // namespace GameFiles
}  // namespace sky
