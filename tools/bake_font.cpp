// Build step: rasterises the embedded font into its atlas once, so the game's start only unpacks
// it. Writes a C++ source holding FontAtlas::serialize()'s bytes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/Font.h"

namespace sky {
// The tool itself rasterises: it has no baked atlas of its own.
extern const unsigned char kBakedFontAtlas[] = {0};
extern const std::size_t kBakedFontAtlasSize = 0;
}  // namespace sky

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bake_font OUTPUT.cpp\n");
    return 2;
  }
  sky::FontAtlas atlas;
  std::string error;
  if (!atlas.build(sky::kEmbeddedFont, sky::kEmbeddedFontSize, &error)) {
    std::fprintf(stderr, "bake_font: %s\n", error.c_str());
    return 1;
  }
  const std::string bytes = atlas.serialize();
  std::string text = "#include <cstddef>\nnamespace sky {\nextern const unsigned char kBakedFontAtlas[] = {\n";
  char cell[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(cell, sizeof cell, "%u,", static_cast<unsigned char>(bytes[i]));
    text += cell;
    if (i % 32 == 31) text += '\n';
  }
  text += "};\nextern const std::size_t kBakedFontAtlasSize = " + std::to_string(bytes.size()) + ";\n}\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::fprintf(stderr, "bake_font: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
