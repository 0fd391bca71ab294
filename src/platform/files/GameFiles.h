#pragma once
// The files that ship with the game (scenes, templates, scripted runs), read the same way on the
// desktop and on a phone. On the desktop they sit in a scenes folder on disk; inside an APK there
// is no folder to open, so the game carries a copy of every one of them, built in when the game
// is compiled (as the font is). A scenes folder named kEmbeddedScenes reads from that copy.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::GameFiles {

// The root of the built-in copy: "embedded:scenes/Logo.json" is the copy of scenes/Logo.json.
inline constexpr std::string_view kEmbeddedScenes = "embedded:scenes";

// Where the scene files are read from: the environment variable SKYHUNT_SCENES_DIR, else a
// "scenes" folder beside the executable, else share/skyhunt/scenes next to its bin folder, else
// the source tree's own. On Android always the built-in copy.
std::string scenesFolder();

// The whole file: from the built-in copy for a path under kEmbeddedScenes, else through SDL's
// file access (a file on disk, or an asset of the APK). Nothing when it cannot be read.
std::optional<std::string> read(const std::string& path);

// Whether the path names the built-in copy.
bool isEmbedded(std::string_view path);

// Paths of the built-in files, relative to the scenes folder ("templates/Player.json").
std::vector<std::string> embeddedNames();

}  // namespace sky::GameFiles
