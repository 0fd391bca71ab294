#pragma once
// Text for the interface: the embedded font rasterised at a few pixel sizes into one coverage
// atlas, and the layout of strings inside rectangles. No GL here, so headless layout code can
// measure text exactly as the window draws it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Rect.h"

namespace sky {

// The font compiled into the game (DejaVu Sans Bold).
extern const unsigned char kEmbeddedFont[];
extern const std::size_t kEmbeddedFontSize;
// Its atlas, rasterised at build time (FontAtlas::serialize); empty where the build could not bake it.
extern const unsigned char kBakedFontAtlas[];
extern const std::size_t kBakedFontAtlasSize;

enum class TextAlign { Left, Centre, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 24.0f;  // pixel height of a line of the font
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = false;         // break lines at spaces to fit the box's width
  float lineSpacing = 1.0f;  // multiple of the font's line height
};

// One glyph placed on screen and its spot in the atlas.
struct GlyphQuad {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 uvMin{0.0f};
  Vec2 uvMax{0.0f};
};

class FontAtlas {
 public:
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Rasterises the TrueType data (kept by pointer; it must outlive the atlas).
  bool build(const unsigned char* ttf, std::size_t size, std::string* error);
  // The embedded font: its atlas baked at build time, else rasterised now.
  bool buildEmbedded(std::string* error);
  // The atlas in a compact binary form, and back: `ttf` (the font it was rasterised from, kept by
  // pointer) still serves kerning. False (with `error`) for bytes that do not hold an atlas of that font.
  std::string serialize() const;
  bool loadBaked(const unsigned char* ttf, std::size_t size, std::string_view baked, std::string* error);
  bool ready() const { return !sizes_.empty(); }

  int width() const { return width_; }
  int height() const { return height_; }
  // One byte of coverage per texel, rows from the top.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Atlas position of a fully covered texel, so solid shapes can share the text's texture.
  Vec2 solidUv() const { return solidUv_; }
  // The pixel sizes rasterised, smallest first.
  std::vector<float> bakedSizes() const;

  // Distance between baselines of two lines at `size`.
  float lineHeight(float size) const;
  // Width of the widest line and the height of all lines; with wrapWidth > 0 lines break at
  // spaces to stay within it.
  Vec2 measure(std::string_view text, float size, float wrapWidth = 0.0f) const;
  // Places the glyphs of `text` inside `box` (appends to `out`).
  void layout(std::string_view text, const Rect& box, const TextStyle& style, std::vector<GlyphQuad>& out) const;

 private:
  struct Baked;
  struct Line {
    std::size_t begin;
    std::size_t end;
    float width;
  };
  const Baked& pick(float size) const;
  float advance(const Baked& baked, std::uint32_t codepoint, std::uint32_t next, float scale) const;
  std::vector<Line> breakLines(std::string_view text, const Baked& baked, float scale, float wrapWidth) const;

  struct FontInfo;
  std::unique_ptr<FontInfo> info_;
  std::vector<std::unique_ptr<Baked>> sizes_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  Vec2 solidUv_{0.0f};
};

// Decodes the next UTF-8 character at `pos` and moves past it (malformed bytes read as '?').
std::uint32_t nextCodepoint(std::string_view text, std::size_t& pos);

}  // namespace sky
