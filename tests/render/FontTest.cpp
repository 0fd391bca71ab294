// Interface text without GL: the embedded font's atlas, measurement and placement in boxes.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/Font.h"

namespace sky {
namespace {

// Checks text handling from the atlas up to placed glyphs, without a window or GL. One atlas is
// built from the embedded font before the first test and shared through font_, which the tests
// read but do not change; tests of broken, baked or damaged data make atlases of their own. Text
// goes to measure for its size, or to layout, which fills a list of quads holding a place in the
// box and a place in the atlas. The shared pointer is valid just between the suite's set-up and
// tear-down.
class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new FontAtlas();
    std::string error;
    ASSERT_TRUE(font_->buildEmbedded(&error)) << error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  // Box around every placed glyph.
  static Rect extent(const std::vector<GlyphQuad>& glyphs) {
    // The corners start reversed so that the first glyph sets both. An empty list would give a box
    // of negative size, so callers make sure there are glyphs first.
    Vec2 lo(1e9f), hi(-1e9f);
    for (const GlyphQuad& g : glyphs) {
      lo = glm::min(lo, g.min);
      hi = glm::max(hi, g.max);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  static FontAtlas* font_;
};

// A static member that is not inline needs this one definition outside the class.
FontAtlas* FontTest::font_ = nullptr;

TEST_F(FontTest, AtlasHoldsGlyphsAndASolidTexel) {
  ASSERT_TRUE(font_->ready());
  EXPECT_GE(font_->bakedSizes().size(), 3u);
  const auto& px = font_->pixels();
  // One byte of coverage per texel, stored row by row.
  ASSERT_EQ(px.size(), static_cast<std::size_t>(font_->width() * font_->height()));
  const std::size_t covered =
      static_cast<std::size_t>(std::count_if(px.begin(), px.end(), [](std::uint8_t p) { return p > 128; }));
  EXPECT_GT(covered, 10000u);
  const Vec2 uv = font_->solidUv();
  // Turns the 0 to 1 coordinate into a texel index by cutting off the fraction: in an atlas 512
  // wide, 0.25 gives column 128. The texel must be fully covered, so that sampling it gives a
  // plain fill.
  const int x = static_cast<int>(uv.x * static_cast<float>(font_->width()));
  const int y = static_cast<int>(uv.y * static_cast<float>(font_->height()));
  EXPECT_EQ(px[static_cast<std::size_t>(y * font_->width() + x)], 255);
}

TEST_F(FontTest, BrokenFontDataIsAClearError) {
  FontAtlas broken;
  // The bytes after the first three are zero, so this is no font at all.
  const unsigned char junk[64] = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(broken.build(junk, sizeof(junk), &error));
  EXPECT_NE(error.find("font"), std::string::npos);
  EXPECT_FALSE(broken.ready());
  // An atlas that failed to build still answers, with a size of zero.
  EXPECT_EQ(broken.measure("abc", 20.0f), Vec2(0.0f));
  EXPECT_FALSE(broken.build(nullptr, 0, &error));
}

// The atlas baked at build time is exactly the one rasterising the font gives now.
TEST_F(FontTest, BakedAtlasIsTheOneRasterisedNow) {
  ASSERT_GT(kBakedFontAtlasSize, 0u);
  FontAtlas fresh;
  std::string error;
  ASSERT_TRUE(fresh.build(kEmbeddedFont, kEmbeddedFontSize, &error)) << error;
  const std::string_view baked(reinterpret_cast<const char*>(kBakedFontAtlas), kBakedFontAtlasSize);
  // Compared byte for byte, so a change to the font, the rasteriser or the stored format fails
  // here until the atlas is baked again.
  EXPECT_EQ(fresh.serialize(), baked);
  FontAtlas loaded;
  ASSERT_TRUE(loaded.loadBaked(kEmbeddedFont, kEmbeddedFontSize, baked, &error)) << error;
  EXPECT_EQ(loaded.width(), fresh.width());
  EXPECT_EQ(loaded.height(), fresh.height());
  EXPECT_EQ(loaded.pixels(), fresh.pixels());
  EXPECT_EQ(loaded.solidUv(), fresh.solidUv());
  EXPECT_EQ(loaded.bakedSizes(), fresh.bakedSizes());
  const Rect box{10, 20, 300, 200};
  // Small, middle and large sizes, on a text with kerning pairs and characters of two and three
  // bytes.
  for (float size : {12.0f, 24.0f, 90.0f}) {
    std::vector<GlyphQuad> a, b;
    fresh.layout("Level 7 \xe2\x80\x94 AVAVA \xc3\xa9t\xc3\xa9", box, TextStyle{size}, a);
    loaded.layout("Level 7 \xe2\x80\x94 AVAVA \xc3\xa9t\xc3\xa9", box, TextStyle{size}, b);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].min, b[i].min);  // kerning included
      EXPECT_EQ(a[i].uvMax, b[i].uvMax);
    }
  }
}

TEST_F(FontTest, DamagedBakedAtlasIsRefused) {
  const std::string good = font_->serialize();
  // In turn: nothing, 16 bytes, half, one byte short, one byte too many, and the right length with
  // a wrong first byte. The last shows that checking the length alone is not enough.
  const std::string cuts[] = {std::string(),
                              good.substr(0, 16),
                              good.substr(0, good.size() / 2),
                              good.substr(0, good.size() - 1),
                              good + std::string(1, '\x05'),
                              std::string(good).replace(0, 1, 1, 'X')};
  for (const std::string& bad : cuts) {
    // A new atlas for each case, so ready() cannot be left over from an earlier one.
    FontAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.loadBaked(kEmbeddedFont, kEmbeddedFontSize, bad, &error));
    EXPECT_NE(error.find("font"), std::string::npos);
    EXPECT_FALSE(atlas.ready());
  }
}

TEST_F(FontTest, WidthGrowsWithTextAndSize) {
  const Vec2 small = font_->measure("Skyhunt 01:05", 20.0f);
  const Vec2 big = font_->measure("Skyhunt 01:05", 40.0f);
  EXPECT_GT(small.x, 80.0f);
  EXPECT_LT(small.x, 200.0f);
  // Twice the size need not give exactly twice the width, so the ratio has some room.
  EXPECT_NEAR(big.x / small.x, 2.0f, 0.1f);
  EXPECT_NEAR(small.y, font_->lineHeight(20.0f), 1e-4f);
  EXPECT_GT(font_->measure("Skyhunt 01:055", 20.0f).x, small.x);
  // Empty text has no height either, not one line's worth.
  EXPECT_EQ(font_->measure("", 20.0f), Vec2(0.0f));
  // Sizes between the rasterised ones scale smoothly.
  const float w33 = font_->measure("Skyhunt", 33.0f).x;
  EXPECT_GT(w33, font_->measure("Skyhunt", 28.0f).x);
  EXPECT_LT(w33, font_->measure("Skyhunt", 40.0f).x);
}

TEST_F(FontTest, LinesBreakAtNewlinesAndWhenWrapping) {
  const float line = font_->lineHeight(24.0f);
  EXPECT_NEAR(font_->measure("one\ntwo", 24.0f).y, 2.0f * line, 1e-3f);
  const std::string text = "Hunt every bird before the clock runs out";
  const float oneLine = font_->measure(text, 24.0f).x;
  // The third argument is the width to wrap at. Text cut to 0.4 of its length needs at least 1 /
  // 0.4 = 2.5 lines, so three.
  const Vec2 wrapped = font_->measure(text, 24.0f, oneLine * 0.4f);
  EXPECT_LE(wrapped.x, oneLine * 0.4f + 0.5f);
  EXPECT_GE(wrapped.y, 3.0f * line - 1e-3f);
  // A word wider than the box breaks inside itself instead of overflowing.
  EXPECT_LE(font_->measure("Supercalifragilistic", 24.0f, 60.0f).x, 60.5f);
}

// Pairs one horizontal with one vertical alignment. Three pairs cover each value once without
// trying all nine combinations.
struct AlignCase {
  TextAlign align;
  TextVerticalAlign vertical;
};

TEST_F(FontTest, TextSitsInItsBoxByAlignment) {
  const Rect box{100.0f, 50.0f, 400.0f, 120.0f};
  const AlignCase cases[] = {{TextAlign::Left, TextVerticalAlign::Top},
                             {TextAlign::Centre, TextVerticalAlign::Middle},
                             {TextAlign::Right, TextVerticalAlign::Bottom}};
  for (const AlignCase& c : cases) {
    std::vector<GlyphQuad> glyphs;
    TextStyle style;
    style.size = 32.0f;
    style.align = c.align;
    style.verticalAlign = c.vertical;
    font_->layout("Skyhunt 01:05", box, style, glyphs);
    ASSERT_EQ(glyphs.size(), 12u);  // the space has no glyph
    const Rect e = extent(glyphs);
    EXPECT_GE(e.x, box.x - 1.0f);
    EXPECT_LE(e.right(), box.right() + 1.0f);
    EXPECT_GE(e.y, box.y - 1.0f);
    EXPECT_LE(e.bottom(), box.bottom() + 1.0f);
    switch (c.align) {
      case TextAlign::Left:
        // The visible glyph may start a little inside the box. The vertical limits are wider,
        // since a line is taller than the letters in it.
        EXPECT_LT(e.x - box.x, 4.0f);
        break;
      case TextAlign::Right:
        EXPECT_LT(box.right() - e.right(), 4.0f);
        break;
      case TextAlign::Centre:
        EXPECT_NEAR(e.centre().x, box.centre().x, 2.0f);
        break;
    }
    switch (c.vertical) {
      case TextVerticalAlign::Top:
        EXPECT_LT(e.y - box.y, 12.0f);
        break;
      case TextVerticalAlign::Bottom:
        EXPECT_LT(box.bottom() - e.bottom(), 12.0f);
        break;
      case TextVerticalAlign::Middle:
        EXPECT_NEAR(e.centre().y, box.centre().y, 4.0f);
        break;
    }
  }
}

TEST_F(FontTest, GlyphsReadLeftToRightWithoutOverlap) {
  std::vector<GlyphQuad> glyphs;
  TextStyle style;
  style.size = 24.0f;
  font_->layout("HUNT", Rect{0, 0, 300, 40}, style, glyphs);
  ASSERT_EQ(glyphs.size(), 4u);
  // Neighbouring quads may overlap by up to one pixel.
  for (std::size_t i = 1; i < glyphs.size(); ++i) EXPECT_GE(glyphs[i].min.x, glyphs[i - 1].max.x - 1.0f);
  for (const GlyphQuad& g : glyphs) {
    EXPECT_GT(g.uvMax.x, g.uvMin.x);
    EXPECT_GT(g.uvMax.y, g.uvMin.y);
  }
}

TEST_F(FontTest, Utf8AndMalformedBytes) {
  std::vector<GlyphQuad> glyphs;
  TextStyle style;
  font_->layout("Caf\xC3\xA9 \xE2\x80\xA6", Rect{0, 0, 300, 40}, style, glyphs);  // "Café …"
  // Five characters for five quads: the accented letter takes two bytes and the ellipsis three,
  // but each is one glyph, and the space has none.
  EXPECT_EQ(glyphs.size(), 5u);
  // The list is emptied between calls so that each count belongs to one text.
  glyphs.clear();
  // A stray continuation byte and a cut-off sequence each draw one '?'; so does a character
  // the atlas lacks.
  font_->layout(
      "a\x80"
      "b\xE2\x82",
      Rect{0, 0, 300, 40}, style, glyphs);
  // The quads are a, ?, b and ?. E2 announces three bytes and two are there, which together make
  // one mark. The literal is split because the b would otherwise be read as part of the hex
  // escape.
  EXPECT_EQ(glyphs.size(), 4u);
  glyphs.clear();
  // A valid sequence this time, so the single quad comes from the missing glyph and not from bad
  // bytes.
  font_->layout("\xE4\xB8\xAD", Rect{0, 0, 300, 40}, style, glyphs);
  EXPECT_EQ(glyphs.size(), 1u);

  std::size_t pos = 0;
  const std::string_view cut("\xF0\x9F", 2);
  EXPECT_EQ(nextCodepoint(cut, pos), static_cast<std::uint32_t>('?'));
  // The position must move past the broken bytes, or a loop over the text would never end.
  EXPECT_EQ(pos, cut.size());
  pos = 0;
  // C3 gives the high bits 3 and A9 the low six bits 0x29, so 3 * 64 + 41 = 233, which is E9.
  EXPECT_EQ(nextCodepoint("\xC3\xA9", pos), 0xE9u);
  EXPECT_EQ(pos, 2u);
}

}  // namespace
}  // namespace sky
