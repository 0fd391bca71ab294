/*
 * Turns a font into one coverage atlas and places strings with it. The atlas is either rasterised
 * with stb_truetype at a fixed list of pixel sizes or read back from the bytes serialize() writes,
 * and both routes keep the TrueType data in use for kerning. Either route empties sizes_ at its
 * start and fills it only on success, so that list tells whether the atlas can be used. Measuring
 * and layout share the same size choice, line breaking and advances. Glyph tables, packing ranges
 * and the stored form all follow the slot order of glyphIndex and must change together.
 */
#include "platform/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace sky {
namespace {

// Pixel sizes rasterised; other sizes scale the nearest larger one down.
constexpr std::array<float, 6> kBakedSizes = {14.0f, 20.0f, 28.0f, 40.0f, 56.0f, 80.0f};
// Typographic punctuation and the euro sign, beyond ASCII and Latin-1.
constexpr std::array<int, 9> kExtraCodepoints = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C,
                                                 0x201D, 0x2022, 0x2026, 0x20AC};
constexpr int kAsciiCount = 95;   // 32..126
constexpr int kLatin1Count = 96;  // 160..255
constexpr int kGlyphCount = kAsciiCount + kLatin1Count + static_cast<int>(kExtraCodepoints.size());
constexpr int kSolidBlock = 4;  // rows kept below the glyphs for the solid texel

// Maps a codepoint to its slot in a size's glyph table: 'A' (65) gives 33, 160 gives 95 and 0x2013
// gives 191. Codepoints without a slot give -1, which callers replace with the slot of '?'.
int glyphIndex(std::uint32_t cp) {
  if (cp >= 32 && cp <= 126) return static_cast<int>(cp - 32);
  if (cp >= 160 && cp <= 255) return kAsciiCount + static_cast<int>(cp - 160);
  for (std::size_t i = 0; i < kExtraCodepoints.size(); ++i) {
    if (static_cast<int>(cp) == kExtraCodepoints[i]) return kAsciiCount + kLatin1Count + static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Wraps the library's struct so that the header can declare it without including stb_truetype.
struct FontAtlas::FontInfo {
  stbtt_fontinfo info;
};

struct FontAtlas::Baked {
  float pixelSize = 0.0f;
  float fontScale = 0.0f;  // font units to pixels at pixelSize
  float ascent = 0.0f;     // pixels at pixelSize
  float lineHeight = 0.0f;
  // One entry per glyphIndex slot; atlas corners are in texels, offsets and advances in pixels at
  // pixelSize.
  std::vector<stbtt_packedchar> chars;
};

// Needs pos < text.size(). Each path moves pos forward by at least one byte, which is what lets
// the loops over a string end.
std::uint32_t nextCodepoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(pos);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra = 0;
  std::uint32_t cp = 0;
  // The lead byte gives the number of continuation bytes and the top bits of the value. For E2 82
  // AC it leaves 2, then the loop makes 0x82 and finally 0x20AC, the euro sign.
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++pos;
    return '?';
  }
  // A sequence cut short by the end of the text consumes what is left and reads as a single '?'.
  if (pos + static_cast<std::size_t>(extra) >= text.size()) {
    pos = text.size();
    return '?';
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char k = byte(pos + static_cast<std::size_t>(i));
    if ((k & 0xC0) != 0x80) {
      // Stops on the offending byte, not past it, so C3 followed by 'A' reads as '?' and then 'A'.
      pos += static_cast<std::size_t>(i);
      return '?';
    }
    cp = (cp << 6) | (k & 0x3F);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Defined here because destroying the unique_ptr members needs the complete FontInfo and Baked
// types.
FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

bool FontAtlas::buildEmbedded(std::string* error) {
  const std::string_view baked(reinterpret_cast<const char*>(kBakedFontAtlas), kBakedFontAtlasSize);
  // A baked atlas that does not load is passed over silently; only the rasterising route below
  // reports an error.
  if (!baked.empty() && loadBaked(kEmbeddedFont, kEmbeddedFontSize, baked, nullptr)) return true;
  return build(kEmbeddedFont, kEmbeddedFontSize, error);
}

namespace {

constexpr std::uint32_t kAtlasMagic = 0x41464b53;  // "SKFA"
constexpr std::uint32_t kAtlasFormat = 1;

// Writes the value's raw bytes, so stored data depends on the machine's byte order and struct
// layout.
template <class T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Copies with memcpy because the view may sit at any alignment. When too few bytes remain, both
// the view and the value stay untouched.
template <class T>
bool take(std::string_view& in, T& v) {
  if (in.size() < sizeof v) return false;
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
  return true;
}

// Coverage is mostly empty space: a zero byte is followed by the length of its run (1 to 255).
void packPixels(const std::vector<std::uint8_t>& pixels, std::string& out) {
  for (std::size_t i = 0; i < pixels.size();) {
    if (pixels[i] != 0) {
      out.push_back(static_cast<char>(pixels[i++]));
      continue;
    }
    // The pixels 7 0 0 0 9 become 7, 0, 3, 9, and 300 zeros become 0, 255, 0, 45, since a run's
    // length must fit one byte.
    std::size_t run = 1;
    while (run < 255 && i + run < pixels.size() && pixels[i + run] == 0) ++run;
    out.push_back(0);
    out.push_back(static_cast<char>(run));
    i += run;
  }
}

// Expects pixels to be zero-filled at its final size, because runs are skipped and not written.
// Succeeds only when the input fills the buffer exactly.
bool unpackPixels(std::string_view in, std::vector<std::uint8_t>& pixels) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(in[i]);
    if (b != 0) {
      if (at >= pixels.size()) return false;
      pixels[at++] = b;
      continue;
    }
    if (++i >= in.size()) return false;
    const auto run = static_cast<std::uint8_t>(in[i]);
    // A zero length is never packed, so it marks bad data. The subtraction cannot wrap, as at
    // never passes the buffer's size.
    if (run == 0 || pixels.size() - at < run) return false;
    at += run;  // already zero
  }
  return at == pixels.size();
}

}  // namespace

// The order of these writes is the format: loadBaked takes the fields in the same order, so a
// change here needs one there and a new kAtlasFormat.
std::string FontAtlas::serialize() const {
  std::string out;
  put(out, kAtlasMagic);
  put(out, kAtlasFormat);
  put(out, static_cast<std::uint32_t>(kGlyphCount));
  put(out, static_cast<std::uint32_t>(width_));
  put(out, static_cast<std::uint32_t>(height_));
  put(out, solidUv_);
  put(out, static_cast<std::uint32_t>(sizes_.size()));
  for (const auto& b : sizes_) {
    put(out, b->pixelSize);
    put(out, b->fontScale);
    put(out, b->ascent);
    put(out, b->lineHeight);
    out.append(reinterpret_cast<const char*>(b->chars.data()), b->chars.size() * sizeof(stbtt_packedchar));
  }
  packPixels(pixels_, out);
  return out;
}

// Everything is read into locals and moved into the members only after the last check, so a
// failure leaves no half-loaded atlas, only an empty sizes_ and ready() false.
bool FontAtlas::loadBaked(const unsigned char* ttf, std::size_t size, std::string_view in, std::string* error) {
  sizes_.clear();
  const auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (ttf == nullptr || size < 12) return fail("font: no TrueType data");
  auto info = std::make_unique<FontInfo>();
  const int offset = stbtt_GetFontOffsetForIndex(ttf, 0);
  if (offset < 0 || !stbtt_InitFont(&info->info, ttf, offset)) return fail("font: not a TrueType font");
  std::uint32_t magic = 0, format = 0, glyphs = 0, w = 0, h = 0, count = 0;
  Vec2 solid{0.0f};
  // The side limit is checked before the pixel buffer is allocated and holds it to 16 MiB.
  if (!take(in, magic) || !take(in, format) || !take(in, glyphs) || !take(in, w) || !take(in, h) || !take(in, solid) ||
      !take(in, count) || magic != kAtlasMagic || format != kAtlasFormat || glyphs != kGlyphCount || w == 0 || h == 0 ||
      w > 4096 || h > 4096 || count != kBakedSizes.size())
    return fail("font: the baked atlas does not fit this build");
  std::vector<std::unique_ptr<Baked>> baked;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto b = std::make_unique<Baked>();
    b->chars.resize(kGlyphCount);
    const std::size_t bytes = b->chars.size() * sizeof(stbtt_packedchar);
    // The scale is recomputed from the given font and compared exactly. That works because the
    // stored value kept its full bits, and it rejects a font whose vertical metrics give another
    // scale.
    if (!take(in, b->pixelSize) || !take(in, b->fontScale) || !take(in, b->ascent) || !take(in, b->lineHeight) ||
        in.size() < bytes || b->pixelSize != kBakedSizes[i] ||
        b->fontScale != stbtt_ScaleForPixelHeight(&info->info, b->pixelSize))
      return fail("font: the baked atlas was made from another font");
    std::memcpy(b->chars.data(), in.data(), bytes);
    in.remove_prefix(bytes);
    baked.push_back(std::move(b));
  }
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h, 0);
  if (!unpackPixels(in, pixels)) return fail("font: the baked atlas is damaged");
  info_ = std::move(info);
  sizes_ = std::move(baked);
  pixels_ = std::move(pixels);
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  solidUv_ = solid;
  return true;
}

bool FontAtlas::build(const unsigned char* ttf, std::size_t size, std::string* error) {
  sizes_.clear();
  const auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (ttf == nullptr || size < 12) return fail("font: no TrueType data");
  info_ = std::make_unique<FontInfo>();
  const int offset = stbtt_GetFontOffsetForIndex(ttf, 0);
  if (offset < 0 || !stbtt_InitFont(&info_->info, ttf, offset)) return fail("font: not a TrueType font");
  // These are in font units, with descent normally negative as it lies below the baseline.
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info_->info, &ascent, &descent, &gap);

  // Grow the atlas until every size fits.
  const std::array<std::pair<int, int>, 4> dimensions = {{{1024, 1024}, {2048, 1024}, {2048, 2048}, {4096, 2048}}};
  for (const auto& [w, h] : dimensions) {
    // Each attempt starts from a blank buffer, since a failed one may have left glyphs behind.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    stbtt_pack_context pack;
    // The packer is told of a height four rows short, so no glyph can land on the solid block. The
    // one texel of padding keeps neighbouring glyphs apart when the texture is filtered.
    if (!stbtt_PackBegin(&pack, pixels.data(), w, h - kSolidBlock, w, 1, nullptr)) continue;
    std::vector<std::unique_ptr<Baked>> baked;
    bool packed = true;
    for (float px : kBakedSizes) {
      auto b = std::make_unique<Baked>();
      b->pixelSize = px;
      b->fontScale = stbtt_ScaleForPixelHeight(&info_->info, px);
      b->ascent = static_cast<float>(ascent) * b->fontScale;
      // Subtracting the negative descent adds it. With ascent 1900, descent -500, gap 240 and px
      // 20, the scale is 20 / 2400 and the line height 22.
      b->lineHeight = static_cast<float>(ascent - descent + gap) * b->fontScale;
      b->chars.resize(kGlyphCount);
      // The three ranges write into consecutive parts of one table, in the order glyphIndex
      // expects. The zero initialisation leaves the codepoint list null in the first two, which
      // makes the library count up from the first codepoint.
      std::array<stbtt_pack_range, 3> ranges{};
      ranges[0].font_size = px;
      ranges[0].first_unicode_codepoint_in_range = 32;
      ranges[0].num_chars = kAsciiCount;
      ranges[0].chardata_for_range = b->chars.data();
      ranges[1].font_size = px;
      ranges[1].first_unicode_codepoint_in_range = 160;
      ranges[1].num_chars = kLatin1Count;
      ranges[1].chardata_for_range = b->chars.data() + kAsciiCount;
      // Copied because the library takes a pointer to non-const ints.
      std::array<int, kExtraCodepoints.size()> extras{};
      std::copy(kExtraCodepoints.begin(), kExtraCodepoints.end(), extras.begin());
      ranges[2].font_size = px;
      ranges[2].array_of_unicode_codepoints = extras.data();
      ranges[2].num_chars = static_cast<int>(extras.size());
      ranges[2].chardata_for_range = b->chars.data() + kAsciiCount + kLatin1Count;
      // Small sizes are rasterised twice as wide so glyphs placed between pixels stay sharp.
      const unsigned int over = px <= 28.0f ? 2u : 1u;
      // The setting stays in the packing context, so it is set again for each size. Vertical
      // oversampling stays at 1, as layout rounds baselines to whole pixels.
      stbtt_PackSetOversampling(&pack, over, 1);
      if (!stbtt_PackFontRanges(&pack, ttf, 0, ranges.data(), static_cast<int>(ranges.size()))) {
        packed = false;
        break;
      }
      baked.push_back(std::move(b));
    }
    // Frees the packer's own memory, so it comes before the branch and runs for failed attempts
    // too.
    stbtt_PackEnd(&pack);
    if (!packed) continue;
    for (int y = h - kSolidBlock; y < h; ++y) {
      for (int x = 0; x < kSolidBlock; ++x)
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = 255;
    }
    pixels_ = std::move(pixels);
    width_ = w;
    height_ = h;
    // Points at the middle of the 4 x 4 block, so filtering reads only full texels; in a 1024 x
    // 1024 atlas that is (2/1024, 1022/1024).
    solidUv_ = Vec2((kSolidBlock * 0.5f) / static_cast<float>(w),
                    (static_cast<float>(h) - kSolidBlock * 0.5f) / static_cast<float>(h));
    sizes_ = std::move(baked);
    return true;
  }
  return fail("font: glyphs do not fit in a 4096x2048 atlas");
}

std::vector<float> FontAtlas::bakedSizes() const {
  std::vector<float> out;
  for (const auto& b : sizes_) out.push_back(b->pixelSize);
  return out;
}

// Needs a non-empty sizes_, so callers check ready() first. The 3% tolerance lets 20.5 use the 20
// pixel glyphs slightly enlarged, while 21 goes to 28. Sizes beyond the largest enlarge that one.
const FontAtlas::Baked& FontAtlas::pick(float size) const {
  for (const auto& b : sizes_) {
    if (b->pixelSize >= size * 0.97f) return *b;
  }
  return *sizes_.back();
}

// Kerning comes in font units, so it is brought to baked pixels before the final scale to the
// requested size. A next of 0 means no neighbour and no kerning.
float FontAtlas::advance(const Baked& baked, std::uint32_t codepoint, std::uint32_t next, float scale) const {
  int index = glyphIndex(codepoint);
  if (index < 0) index = glyphIndex('?');
  float a = baked.chars[static_cast<std::size_t>(index)].xadvance;
  if (next != 0) {
    a += static_cast<float>(
             stbtt_GetCodepointKernAdvance(&info_->info, static_cast<int>(codepoint), static_cast<int>(next))) *
         baked.fontScale;
  }
  return a * scale;
}

float FontAtlas::lineHeight(float size) const {
  // Without an atlas the size itself stands in for the line height.
  if (!ready()) return size;
  const Baked& b = pick(size);
  return b.lineHeight * size / b.pixelSize;
}

// Returns byte ranges that leave out the newline or space broken at. There is at least one line,
// and a wrapWidth of zero or less breaks only at newlines.
std::vector<FontAtlas::Line> FontAtlas::breakLines(std::string_view text, const Baked& baked, float scale,
                                                   float wrapWidth) const {
  std::vector<Line> lines;
  std::size_t lineStart = 0;
  float width = 0.0f;
  // The last space seen on this line: where to break, and the line's width before it.
  std::size_t spaceAt = std::string_view::npos;
  float widthAtSpace = 0.0f;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t here = pos;
    const std::uint32_t cp = nextCodepoint(text, pos);
    if (cp == '\n') {
      lines.push_back({lineStart, here, width});
      lineStart = pos;
      width = 0.0f;
      spaceAt = std::string_view::npos;
      continue;
    }
    // Looks ahead with a second position, so the next character is known for kerning but not
    // consumed.
    std::size_t peek = pos;
    const std::uint32_t next = pos < text.size() ? nextCodepoint(text, peek) : 0;
    const float a = advance(baked, cp, next == '\n' ? 0 : next, scale);
    if (cp == ' ') {
      spaceAt = here;
      widthAtSpace = width;
    }
    // A space never starts a break, so it may hang past the edge. Requiring here > lineStart puts
    // at least one character on each wrapped line, without which a glyph wider than the box would
    // loop forever.
    if (wrapWidth > 0.0f && cp != ' ' && width + a > wrapWidth && here > lineStart) {
      if (spaceAt != std::string_view::npos) {
        lines.push_back({lineStart, spaceAt, widthAtSpace});
        // Reading resumes just after the space, so the word is measured again on its new line.
        // With "ab cd", advances of 10 and a width of 35, 'c' would reach 40: the first line is
        // bytes 0 to 2, width 20, and the next starts at byte 3.
        lineStart = spaceAt + 1;
        pos = lineStart;
      } else {
        // One word wider than the box: break inside it.
        lines.push_back({lineStart, here, width});
        lineStart = here;
        pos = here;
      }
      width = 0.0f;
      spaceAt = std::string_view::npos;
      continue;
    }
    width += a;
  }
  // Added even when empty, so text ending in a newline has a blank last line that counts towards
  // the height.
  lines.push_back({lineStart, text.size(), width});
  // Trailing spaces do not count towards a line's width (they would shift centred text).
  for (Line& line : lines) {
    std::size_t end = line.end;
    while (end > line.begin && text[end - 1] == ' ') {
      --end;
      line.width -= advance(baked, ' ', 0, scale);
    }
    // The width may include kerning around the removed spaces that was not subtracted, so the
    // result is held at zero or above.
    line.width = std::max(line.width, 0.0f);
  }
  return lines;
}

Vec2 FontAtlas::measure(std::string_view text, float size, float wrapWidth) const {
  // Empty text has no height at all, not that of one blank line.
  if (!ready() || text.empty()) return Vec2(0.0f);
  const Baked& b = pick(size);
  const float scale = size / b.pixelSize;
  const std::vector<Line> lines = breakLines(text, b, scale, wrapWidth);
  float widest = 0.0f;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  return Vec2(widest, b.lineHeight * scale * static_cast<float>(lines.size()));
}

void FontAtlas::layout(std::string_view text, const Rect& box, const TextStyle& style,
                       std::vector<GlyphQuad>& out) const {
  if (!ready() || text.empty() || style.size <= 0.0f) return;
  const Baked& b = pick(style.size);
  const float scale = style.size / b.pixelSize;
  const std::vector<Line> lines = breakLines(text, b, scale, style.wrap ? box.width : 0.0f);
  const float lineStep = b.lineHeight * scale * style.lineSpacing;
  // Spacing applies between lines only: three lines of height 20 at spacing 1.5 take 2 * 30 + 20 =
  // 80.
  const float total = lineStep * static_cast<float>(lines.size() - 1) + b.lineHeight * scale;
  float top = box.y;
  // Text taller than the box spills equally above and below; nothing is clipped here.
  if (style.verticalAlign == TextVerticalAlign::Middle) top = box.y + (box.height - total) * 0.5f;
  if (style.verticalAlign == TextVerticalAlign::Bottom) top = box.bottom() - total;
  const float invW = 1.0f / static_cast<float>(width_);
  const float invH = 1.0f / static_cast<float>(height_);
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    float x = box.x;
    if (style.align == TextAlign::Centre) x = box.x + (box.width - line.width) * 0.5f;
    if (style.align == TextAlign::Right) x = box.right() - line.width;
    // Only the line's start is rounded; later glyphs keep the fractions of their advances.
    x = std::round(x);
    const float baseline = std::round(top + b.ascent * scale + lineStep * static_cast<float>(li));
    std::size_t pos = line.begin;
    while (pos < line.end) {
      const std::uint32_t cp = nextCodepoint(text, pos);
      std::size_t peek = pos;
      // Stops at the line's end, so the last glyph is not kerned against a character on the next
      // line.
      const std::uint32_t next = pos < line.end ? nextCodepoint(text, peek) : 0;
      int index = glyphIndex(cp);
      if (index < 0) index = glyphIndex('?');
      const stbtt_packedchar& pc = b.chars[static_cast<std::size_t>(index)];
      // Blank glyphs such as the space get no quad but still move x.
      if (pc.x1 > pc.x0 && pc.y1 > pc.y0) {
        GlyphQuad q;
        q.min = Vec2(x + pc.xoff * scale, baseline + pc.yoff * scale);
        // The far corner comes from the glyph's own offsets, not its atlas size, because
        // oversampled glyphs are twice as wide in texels as on screen.
        q.max = Vec2(x + pc.xoff2 * scale, baseline + pc.yoff2 * scale);
        q.uvMin = Vec2(static_cast<float>(pc.x0) * invW, static_cast<float>(pc.y0) * invH);
        q.uvMax = Vec2(static_cast<float>(pc.x1) * invW, static_cast<float>(pc.y1) * invH);
        out.push_back(q);
      }
      x += advance(b, cp, next, scale);
    }
  }
}

}  // namespace sky
