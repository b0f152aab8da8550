#include "media/draw/TextDraw.h"

#include <cmath>
#include <cwchar>
#include <list>
#include <string>
#include <vector>

#include "media/draw/Direct2DService.h"
#include "media/gpu/GpuPixels.h"
#include "media/gpu/MediaGpuTest.h"
#include "media/gpu/ResourceBuffer.h"

namespace {

// DejaVu Sans Mono: every advance is 1233 of 2048 units; U+2588 (a full block) inks its whole cell's width.
const wchar_t* const kMono = L"DejaVu Sans Mono";
const wchar_t kBlock = L'\u2588';

// Colours drawn by the 2-D layer: within two 8-bit steps.
::testing::AssertionResult close(const kvtest::Rgba& got, const kvtest::Rgba& expected) {
  for (int k = 0; k < 4; ++k)
    if (!(std::fabs(got[k] - expected[k]) <= 0.01f))
      return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", " << got[3]
                                           << ")";
  return ::testing::AssertionSuccess();
}

class TextDrawTest : public kvtest::MediaGpuTest {
 protected:
  // A text object's settings: white text, black edge.
  void setUp(Media::TextDraw& draw, const std::wstring& text, float size = 20.0f, const wchar_t* font = kMono) {
    keep_.push_back(text);
    draw.text = keep_.back().c_str();
    draw.defaultFont = font;
    draw.defaultSize = size;
    draw.defaultTextColor = {1, 1, 1, 1};
    draw.defaultEdgeColor = {0, 0, 0, 1};
  }
  static float advance(float size) { return 1233.0f / 2048.0f * size; }

  // Lays out and draws into a fresh image of the measured size.
  std::unique_ptr<Media::ResourceBuffer> render(Media::TextDraw& draw) {
    draw.layout();
    EXPECT_GT(draw.getWidth(), 0u);
    EXPECT_GT(draw.getHeight(), 0u);
    auto image = std::make_unique<Media::ResourceBuffer>(draw.getWidth(), draw.getHeight());
    image->createTexture2D();
    draw.draw(*image);
    return image;
  }

  // Whether the middle of character cell i (of a line of the mono font) is inked, and in which colour.
  static kvtest::Rgba cell(const kvtest::Pixels& pixels, const Media::TextDraw& draw, int i, int line = 0) {
    const float x = draw.leftMargin + (i + 0.5f) * advance(draw.defaultSize);
    const float y = draw.topMargin + (line + 0.5f) * draw.lines[0].lineHeight;
    return pixels.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  }
  static int inkedCells(const kvtest::Pixels& pixels, const Media::TextDraw& draw, int count, int line = 0) {
    int inked = 0;
    for (int i = 0; i < count; ++i) inked += cell(pixels, draw, i, line)[3] > 0.5f;
    return inked;
  }

  std::list<std::wstring> keep_;
};

}  // namespace

TEST_F(TextDrawTest, MeasuresLinesSpacingAndMarginsFromTheGlyphs) {
  Media::TextDraw draw;
  setUp(draw, L"ab\nc", 40.0f);
  draw.edgeRatio = 0.15f;
  draw.lineSpacing = 10.0f;
  draw.layout();
  EXPECT_FLOAT_EQ(draw.strokeWidth, 6.0f);
  EXPECT_FLOAT_EQ(draw.strokeMargin, 4.0f);
  ASSERT_EQ(draw.lines.size(), 2u);
  EXPECT_EQ(draw.getCharacterCount(), 3);
  EXPECT_NEAR(draw.contentWidth, 2 * advance(40), 1e-3);
  EXPECT_NEAR(draw.contentHeight, 2 * draw.lines[0].lineHeight + 10.0f, 1e-3);
  EXPECT_EQ(draw.getWidth(), static_cast<uint32_t>(std::ceil(draw.leftMargin + draw.contentWidth + draw.rightMargin)));
  // The outline's half outside the ink and one pixel fit in the margins.
  Resource::FontFace::Glyph a, b;
  draw.fontFace.getGlyphHorizon(L'a', a);
  draw.fontFace.getGlyphHorizon(L'b', b);
  EXPECT_GE(draw.leftMargin + a.leftBearing, 4.0f - 1e-4f);
  EXPECT_GE(draw.rightMargin + b.rightBearing, 4.0f);

  // A negative spacing overlaps characters but the last one keeps its whole advance.
  Media::TextDraw overlap;
  setUp(overlap, L"aa", 40.0f);
  overlap.characterSpacing = -5.0f;
  overlap.layout();
  EXPECT_NEAR(overlap.contentWidth, 2 * advance(40) - 5.0f, 1e-3);

  // Nothing but tags and control characters: nothing to draw.
  for (const wchar_t* empty : {L"", L"<s20><#ff0000>\t\r<r5>"}) {
    Media::TextDraw none;
    setUp(none, empty);
    none.layout();
    EXPECT_TRUE(none.getWidth() == 0 || none.getHeight() == 0) << empty;
    EXPECT_EQ(none.getCharacterCount(), 0);
  }
}

TEST(TextDraw, DecorationChoicesSetEdgeShadowAndJoins) {
  const float expected[][3] = {{0, 0, 1}, {0, 1, 1}, {0, 0.5f, 1}, {0.15f, 0, 1}, {0.075f, 0, 1}, {0.225f, 0, 1},
                               {0.075f, 0, 0}, {0, 0, 1}};
  for (int choice = 0; choice < 8; ++choice) {
    Media::TextDraw draw;
    draw.setDecoration(choice);
    EXPECT_EQ(draw.edgeRatio, expected[choice][0]) << choice;
    EXPECT_EQ(draw.shadowStrength, expected[choice][1]) << choice;
    EXPECT_EQ(draw.roundJoins, expected[choice][2] != 0) << choice;
  }
}

// A character outside the Basic Multilingual Plane is one character with one glyph.
TEST_F(TextDrawTest, SupplementaryCharactersAreOneGlyph) {
  Media::TextDraw draw;
  setUp(draw, L"\U00020BB7x", 40.0f, L"Noto Sans CJK JP");
  draw.layout();
  EXPECT_EQ(draw.getCharacterCount(), 2);
  Resource::FontFace::Glyph glyph;
  draw.fontFace.getGlyphHorizon(0x20BB7, glyph);
  EXPECT_NE(glyph.index, 0);
  EXPECT_NEAR(glyph.advanceX, 40.0f, 1e-3);
}

TEST_F(TextDrawTest, SizeTagsSetSizeStyleAndEdge) {
  struct Case {
    const wchar_t* text;
    float defaultSize;
    bool defaultBold;
    float size, strokeWidth;
    bool bold;
    const wchar_t* font;
  } cases[] = {
      {L"<s*2>", 20, false, 40, 2, false, kMono},
      {L"<s+10>", 20, false, 30, 2, false, kMono},
      {L"<s-10>", 5, false, 1, 0.5f, false, kMono},
      {L"<s2000>", 20, false, 1000, 2, false, kMono},
      {L"<s40,,B>", 20, false, 40, 2, true, kMono},
      {L"<s40,,>", 20, true, 40, 2, false, kMono},
      {L"<s40,,,100>", 20, false, 40, 40, false, kMono},
      {L"<s40,,,7.5.1>", 20, false, 40, 7.5f, false, kMono},
      {L"<s40><s>", 20, true, 20, 2, true, kMono},
      {L"<s-5>", 40, false, 35, 4, false, kMono},
      {L"<s40,DejaVu Serif,5>", 20, false, 40, 5, false, L"DejaVu Serif"},  // "5" is the edge, not a style
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
    Media::TextDraw draw;
    setUp(draw, c.text, c.defaultSize);
    draw.edgeRatio = 0.1f;
    draw.defaultBold = c.defaultBold;
    draw.layout();
    EXPECT_EQ(draw.getCharacterCount(), 0);
    EXPECT_FLOAT_EQ(draw.size, c.size);
    EXPECT_FLOAT_EQ(draw.strokeWidth, c.strokeWidth);
    // The face is the one of that family and weight.
    Media::TextDraw plain;
    setUp(plain, L"", c.size, c.font);
    plain.defaultBold = c.bold;
    plain.layout();
    EXPECT_EQ(draw.fontFace.face.resource, plain.fontFace.face.resource);
  }
  // A family given to the size tag lasts until the next size or font tag; the current name stays.
  Media::TextDraw serif;
  setUp(serif, L"<s30,DejaVu Serif>");
  serif.layout();
  EXPECT_EQ(serif.fontName, kMono);
  EXPECT_NE(serif.fontFace.face.resource->metrics().ascent, 0);
}

// A tag that does not parse is drawn as its characters; one that does leaves none.
TEST_F(TextDrawTest, FailedTagsAreDrawnAsText) {
  struct Case {
    const wchar_t* text;
    int characters;
  } cases[] = {
      {L"<p10>", 5},   {L"<x>", 3},        {L"< s10>", 6},  {L"<S10>", 5},      {L"<w>", 3},
      {L"<s+>", 4},    {L"<p.,1>", 6},     {L"<s*-2>", 6},  {L"<s40,B,C,D>", 11}, {L"<#ff0000", 8},
      {L"<#zz>", 0},   {L"<r>", 0},        {L"<c>", 0},     {L"<@>", 0},        {L"<#ff0000\n,00ff00>", 0},
      {L"<p1,2,3>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
    Media::TextDraw draw;
    setUp(draw, c.text);
    draw.layout();
    EXPECT_EQ(draw.getCharacterCount(), c.characters);
  }
  // Numbers beyond the conversion's range fail the tag (a float for sizes, a double for times).
  const std::wstring tooLarge[] = {L"<s" + std::wstring(41, L'9') + L">", L"<w" + std::wstring(400, L'9') + L">"};
  for (const std::wstring& text : tooLarge) {
    Media::TextDraw draw;
    setUp(draw, text);
    draw.layout();
    EXPECT_EQ(draw.getCharacterCount(), static_cast<int>(text.size()));
  }
  Media::TextDraw waiting;
  setUp(waiting, L"<w" + std::wstring(300, L'9') + L">a");
  waiting.layout();
  EXPECT_EQ(waiting.getCharacterCount(), 1);
  EXPECT_GT(waiting.nextTime, 1e299);
  // Positions: "+10" moves the pen; a huge one only makes the image as large as an image can be.
  Media::TextDraw moved;
  setUp(moved, L"a<p+10,+0>b", 40.0f);
  moved.layout();
  EXPECT_NEAR(moved.contentWidth, 2 * advance(40) + 10, 1e-3);
  Media::TextDraw far;
  setUp(far, L"<p9999999999,0>b");
  far.layout();
  EXPECT_EQ(far.getWidth(), Media::ResourceBuffer::kMaxSide);
  // A long text of failing tags is read in one pass (no rescans of the rest of the text for each '<').
  std::wstring many;
  for (int i = 0; i < 50000; ++i) many += L"<#";
  Media::TextDraw lots;
  setUp(lots, many, 10.0f);
  lots.layout();
  EXPECT_EQ(lots.getCharacterCount(), 100000);
}

TEST_F(TextDrawTest, BadFontsAndSizesStillDraw) {
  Media::TextDraw draw;
  setUp(draw, L"ab", 0.0f, L"No Such Family");
  draw.layout();
  EXPECT_FLOAT_EQ(draw.size, 1.0f);
  EXPECT_EQ(draw.getCharacterCount(), 2);
  EXPECT_GT(draw.getWidth(), 0u);
}

// Characters appear at the display rate; waits add to the time, a counted wait by the characters before it.
TEST_F(TextDrawTest, CharactersAppearByTheirTime) {
  const std::wstring b(1, kBlock);
  struct Case {
    std::wstring text;
    double rate, time;
    int shown;
  } cases[] = {
      {b + b + L"<w*1>" + b + b, 10, 2.19, 2}, {b + b + L"<w*1>" + b + b, 10, 2.21, 3},
      {b + b + L"<w1>" + b + b, 10, 1.19, 2},  {b + b + L"<w1>" + b + b, 10, 1.21, 3},
      {b + b + b, 2, 0.6, 2},                  {b + b + b, 2, 0.0, 1},
      {b + b + b, 0, 0.0, 3},                  {b + L"<r0>" + b + b, 0.5, 1.9, 1},       {b + L"<r0>" + b + b, 0.5, 2.0, 3},
      {b + L"<r1>" + b + L"<r>" + b, 4, 1.1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Media::TextDraw draw;
    setUp(draw, c.text);
    draw.displayRate = c.rate;
    draw.time = c.time;
    auto image = render(draw);
    EXPECT_EQ(inkedCells(kvtest::readPixels(*image), draw, 3), std::min(c.shown, 3));
  }
}

// A clear takes what came before it off the screen once its time has passed; the text after it starts again
// on the top line.
TEST_F(TextDrawTest, ClearStartsAgainAtTheTop) {
  const std::wstring b(1, kBlock);
  struct Case {
    double time;
    bool white[3];
    bool red;
  } cases[] = {{0.5, {true, true, true}, false}, {1.0, {false, true, true}, true}, {1.5, {false, false, false}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Media::TextDraw draw;
    setUp(draw, b + b + b + L"<c1>\n<#ff0000>" + b);
    draw.time = c.time;
    auto image = render(draw);
    const kvtest::Pixels pixels = kvtest::readPixels(*image);
    EXPECT_EQ(draw.lines.size(), 2u);  // one line record before the clear, one after
    const kvtest::Rgba first = cell(pixels, draw, 0);
    EXPECT_EQ(first[3] > 0.5f && first[1] < 0.1f, c.red);
    EXPECT_EQ(first[3] > 0.5f && first[1] > 0.9f, c.white[0]);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(cell(pixels, draw, i)[3] > 0.5f, c.white[i]) << i;
  }
}

TEST_F(TextDrawTest, ColourTagsRestateBothColours) {
  const std::wstring b(1, kBlock);
  Media::TextDraw draw;
  setUp(draw, b + L"<#ff0000>" + b + L"<#>" + b + L"<#0000ff,00ff00>" + b + L"<#,00ff00>" + b, 40.0f);
  draw.edgeRatio = 0.15f;
  auto image = render(draw);
  const kvtest::Pixels pixels = kvtest::readPixels(*image);
  const kvtest::Rgba expected[] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(close(cell(pixels, draw, i), expected[i])) << i;
  // The edge under the block's bottom (the last inked rows): black by default, green where the tag says so.
  auto edgeAt = [&](int i) {
    const uint32_t x = static_cast<uint32_t>(draw.leftMargin + (i + 0.5f) * advance(40));
    uint32_t y = static_cast<uint32_t>(draw.topMargin + draw.lines[0].baseline);
    while (y + 1 < image->height && pixels.at(x, y + 1)[3] > 0.5f) ++y;
    return pixels.at(x, y - 1);
  };
  EXPECT_TRUE(close(edgeAt(0), {0, 0, 0, 1})) << edgeAt(0)[3];
  EXPECT_TRUE(close(edgeAt(3), {0, 1, 0, 1}));
  EXPECT_TRUE(close(edgeAt(4), {0, 1, 0, 1}));
}

// A colour text that is no six hex digits names a preset colour; a name no palette uses is the default.
TEST_F(TextDrawTest, ColourTagsNamePresetColours) {
  Media::TextDraw::setPresetColorLookup([](const std::wstring& name, System::ColorRGBA* color) {
    if (name != L"sky") return false;
    *color = {0, 1, 1, 1};
    return true;
  });
  const std::wstring b(1, kBlock);
  Media::TextDraw draw;
  setUp(draw, b + L"<#sky>" + b + L"<#Sky>" + b + L"<#ff0000>" + b + L"<#sky,sky>" + b, 40.0f);
  auto image = render(draw);
  Media::TextDraw::setPresetColorLookup(nullptr);
  const kvtest::Pixels pixels = kvtest::readPixels(*image);
  const kvtest::Rgba expected[] = {{1, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 1, 1, 1}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(close(cell(pixels, draw, i), expected[i])) << i;
}

// The outline lies half outside the glyph; the shadow is a copy 5 % of the size down and right in the edge
// colour at the shadow strength's alpha.
TEST_F(TextDrawTest, EdgeAndShadowWidths) {
  const std::wstring b(1, kBlock);
  Resource::FontFace::Glyph glyph;
  {
    Media::TextDraw draw;
    setUp(draw, b, 40.0f);
    draw.edgeRatio = 0.15f;
    auto image = render(draw);
    draw.fontFace.getGlyphHorizon(kBlock, glyph);
    const kvtest::Pixels pixels = kvtest::readPixels(*image);
    const uint32_t y = static_cast<uint32_t>(draw.topMargin + draw.lines[0].baseline - 5);
    int inked = 0, white = 0;
    for (uint32_t x = 0; x < image->width; ++x) {
      inked += pixels.at(x, y)[3] > 0.5f;
      white += pixels.at(x, y)[0] > 0.5f;
    }
    const float ink = glyph.advanceX - glyph.leftBearing - glyph.rightBearing;
    EXPECT_NEAR(inked, ink + 6.0f, 1.5f);
    EXPECT_NEAR(white, ink, 1.5f);  // the fill covers the outline's inner half
  }
  {
    Media::TextDraw draw;
    setUp(draw, b, 40.0f);
    draw.shadowStrength = 0.5f;
    auto image = render(draw);
    EXPECT_FLOAT_EQ(draw.shadowOffset, 2.0f);
    const kvtest::Pixels pixels = kvtest::readPixels(*image);
    const uint32_t y = static_cast<uint32_t>(draw.topMargin + draw.lines[0].baseline - 5);
    const float right = draw.leftMargin + glyph.advanceX - glyph.rightBearing;
    EXPECT_TRUE(close(pixels.at(static_cast<uint32_t>(right - 2), y), {1, 1, 1, 1}));
    EXPECT_TRUE(close(pixels.at(static_cast<uint32_t>(right + 1), y), {0, 0, 0, 0.5f}));
    EXPECT_LT(pixels.at(static_cast<uint32_t>(right + 3), y)[3], 0.05f);
  }
}

TEST_F(TextDrawTest, LinesAlignToTheLongestLine) {
  const std::wstring b(1, kBlock);
  Media::TextDraw draw;
  setUp(draw, b + b + L"\n" + b);
  draw.lineAlignment = 1.0f;
  auto image = render(draw);
  const kvtest::Pixels pixels = kvtest::readPixels(*image);
  EXPECT_LT(cell(pixels, draw, 0, 1)[3], 0.1f);
  EXPECT_GT(cell(pixels, draw, 1, 1)[3], 0.9f);
}

// Vertical writing: lines run top to bottom, the first on the right; successive lines go left.
TEST_F(TextDrawTest, VerticalLinesRunRightToLeft) {
  Media::TextDraw draw;
  setUp(draw, L"日本\n語", 40.0f, L"Noto Sans CJK JP");
  draw.vertical = true;
  draw.lineSpacing = 10.0f;
  auto image = render(draw);
  EXPECT_NEAR(draw.contentWidth, 2 * 40.0f + 10.0f, 1e-3);
  EXPECT_NEAR(draw.contentHeight, 80.0f, 1e-3);
  const kvtest::Pixels pixels = kvtest::readPixels(*image);
  auto inkIn = [&](float x0, float x1, float y0, float y1) {
    int n = 0;
    for (float y = y0; y < y1; ++y)
      for (float x = x0; x < x1; ++x)
        n += pixels.at(static_cast<uint32_t>(draw.leftMargin + x), static_cast<uint32_t>(draw.topMargin + y))[3] > 0.5f;
    return n;
  };
  EXPECT_GT(inkIn(50, 90, 0, 40), 100);   // 日, top right
  EXPECT_GT(inkIn(50, 90, 40, 80), 100);  // 本 below it
  EXPECT_GT(inkIn(0, 40, 0, 40), 100);    // 語 starts the left line
  EXPECT_EQ(inkIn(0, 40, 45, 80), 0);
  // Vertical forms: the ideographic full stop has one of its own.
  Resource::FontFace::Glyph upright, turned;
  draw.fontFace.getGlyphHorizon(0x3002, upright);
  draw.fontFace.getGlyphVertical(0x3002, turned);
  EXPECT_NE(upright.index, turned.index);
}

// In separate-characters mode each character is cut out of an atlas with its centre in the text's coordinates.
TEST_F(TextDrawTest, SeparateCharactersGetImagesOfTheirOwn) {
  const std::wstring b(1, kBlock);
  Media::TextDraw draw;
  setUp(draw, b + L"<p+20,+0,5>" + b, 40.0f);
  draw.separateCharacters = true;
  draw.layout();
  ASSERT_GT(draw.getAtlasWidth(), 0u);
  Media::ResourceBuffer atlas(draw.getAtlasWidth(), draw.getAtlasHeight());
  atlas.createTexture2D();
  draw.draw(atlas);
  ASSERT_EQ(draw.characters.size(), 2u);
  struct Got {
    int index;
    float x, y, z;
    uint32_t width, height;
    float alpha;
  };
  std::vector<Got> got;
  draw.createCharacterImages(atlas, [&](std::unique_ptr<Media::ResourceBuffer> image, int index, float x, float y,
                                        float z) {
    const kvtest::Pixels pixels = kvtest::readPixels(*image);
    got.push_back({index, x, y, z, image->width, image->height, pixels.at(image->width / 2, image->height / 2)[3]});
  });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].index, 0);
  EXPECT_EQ(got[1].index, 1);
  EXPECT_NEAR(got[1].x - got[0].x, advance(40) + 20.0f, 1.0f);
  EXPECT_FLOAT_EQ(got[0].y, got[1].y);
  EXPECT_FLOAT_EQ(got[0].z, 0.0f);
  EXPECT_FLOAT_EQ(got[1].z, 5.0f);
  EXPECT_EQ(got[0].width, static_cast<uint32_t>(draw.characters[0].cellWidth));
  EXPECT_GT(got[0].alpha, 0.9f);
}
