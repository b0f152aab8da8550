/*
 * Tests text layout by building TextFormat objects through TextFactory, laying text out in a box
 * with TextLayout::create and reading the TextMetrics back, or by drawing onto a DrawSurface and
 * counting inked pixels. Most checks compare measurements with one another, such as an empty
 * line's height or one word's width, so the font's line metrics are the only exact numbers stated.
 * The last drawing test needs the offscreen Qt platform and both named fonts to be installed.
 */
#include "platform/qt/TextLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qt/DrawBrush.h"
#include "platform/qt/DrawSurface.h"
#include "platform/qt/TextFactory.h"

namespace {

using namespace Platform;

// Every format here is DejaVu Sans at weight 400 in normal style, with the 5 and the empty string
// passed as they stand. Wrapping is set after creation, and tests may change alignment on the
// returned format before using it.
std::shared_ptr<TextFormat> format(float size, WordWrapping wrapping) {
  TextFactory factory;
  std::shared_ptr<TextFormat> f;
  EXPECT_EQ(factory.createTextFormat(L"DejaVu Sans", 400, FontStyle::Normal, 5, size, L"", &f), kDrawOk);
  f->setWordWrapping(wrapping);
  return f;
}

// The default 65536 box is far wider than any text measured here, so nothing wraps unless a test
// passes a smaller width. The layout is dropped once its metrics have been read.
TextMetrics measure(const std::wstring& text, const TextFormat& f, float width = 65536, float height = 65536) {
  std::shared_ptr<TextLayout> layout;
  EXPECT_EQ(TextLayout::create(text.c_str(), text.size(), f, width, height, &layout), kDrawOk);
  TextMetrics m;
  layout->getMetrics(&m);
  return m;
}

}  // namespace

TEST(TextLayout, MeasuresLinesParagraphsAndEmptyText) {
  auto f = format(20.0f, WordWrapping::NoWrap);
  // At size 20 the expected height is 20 × 2384 / 2048 ≈ 23.28, and the tolerance of 1 absorbs the
  // per-metric pixel rounding.
  const TextMetrics empty = measure(L"", *f);
  // DejaVu Sans: ascent 1901 + descent 483 of 2048 units, no gap; the font engine rounds each to a pixel.
  EXPECT_NEAR(empty.height, 20.0f * (1901 + 483) / 2048, 1.0f);
  EXPECT_EQ(empty.lineCount, 1u);
  EXPECT_EQ(empty.width, 0.0f);
  const TextMetrics one = measure(L"abc", *f);
  // A line of text is exactly as tall as an empty one, so the empty height serves as the unit line
  // height in the checks below.
  EXPECT_FLOAT_EQ(one.height, empty.height);
  EXPECT_GT(one.width, 20.0f);
  EXPECT_LT(one.width, 60.0f);
  // layoutWidth reports the width of the box that was given, not the width of the ink.
  EXPECT_EQ(one.layoutWidth, 65536.0f);
  // Trailing spaces count only in the width that includes them.
  const TextMetrics spaced = measure(L"abc   ", *f);
  EXPECT_FLOAT_EQ(spaced.width, one.width);
  EXPECT_GT(spaced.widthIncludingTrailingWhitespace, one.width + 10.0f);
  // LF, CR LF, CR and the paragraph separator each end a paragraph; a final break opens an empty line.
  EXPECT_EQ(measure(L"a\nb\r\nc\rd\u2029e", *f).lineCount, 5u);
  EXPECT_EQ(measure(L"a\n", *f).lineCount, 2u);
  // Two lines are exactly twice one line's height, so no gap is added between paragraphs.
  EXPECT_FLOAT_EQ(measure(L"a\nb", *f).height, 2 * empty.height);
  // Without wrapping a long text stays on one line whatever the box.
  EXPECT_EQ(measure(L"one two three four", *f, 30).lineCount, 1u);
  std::shared_ptr<TextLayout> layout;
  // A negative box width and a zero font size are both refused with kDrawInvalidArgument.
  EXPECT_EQ(TextLayout::create(L"x", 1, *f, -1, 10, &layout), kDrawInvalidArgument);
  EXPECT_EQ(TextFactory().createTextFormat(L"DejaVu Sans", 400, FontStyle::Normal, 5, 0.0f, L"", &f),
            kDrawInvalidArgument);
}

TEST(TextLayout, WrapsAtWordsAndBreaksWordsThatDoNotFit) {
  auto f = format(20.0f, WordWrapping::Wrap);
  // "three" is the widest word, so a box 2 wider than it holds one word per line, and the four
  // words take four lines.
  const float word = measure(L"three", *f).width;
  const TextMetrics wrapped = measure(L"one two three four", *f, word + 2);
  EXPECT_EQ(wrapped.lineCount, 4u);
  EXPECT_LE(wrapped.width, word + 2);
  // A word wider than the box is broken inside; whole-word wrapping lets it overflow instead.
  EXPECT_GT(measure(L"abcdefghij", *f, word).lineCount, 1u);
  auto whole = format(20.0f, WordWrapping::WholeWord);
  // Under WholeWord the ten letters stay together on one line, which is wider than the box.
  const TextMetrics overflow = measure(L"abcdefghij", *whole, word);
  EXPECT_EQ(overflow.lineCount, 1u);
  EXPECT_GT(overflow.width, word);
}

TEST(TextLayout, AlignsAndTrimsWithTheSign) {
  auto f = format(20.0f, WordWrapping::NoWrap);
  f->setTextAlignment(TextAlignment::Center);
  f->setParagraphAlignment(ParagraphAlignment::Far);
  // Centre alignment puts the left edge at half the spare width: a 40-wide line in a 200-wide box
  // starts at 80. Far alignment puts the top at the box height minus the text height.
  const TextMetrics centred = measure(L"abc", *f, 200, 100);
  EXPECT_NEAR(centred.left, (200 - centred.width) / 2, 0.01);
  EXPECT_NEAR(centred.top, 100 - centred.height, 0.01);

  auto plain = format(20.0f, WordWrapping::NoWrap);
  std::shared_ptr<TrimmingSign> sign;
  // The sign is made from the same format, so the ellipsis is measured in the same font and size.
  ASSERT_EQ(TextFactory().createEllipsisTrimmingSign(*plain, &sign), kDrawOk);
  EXPECT_EQ(sign->text(), L"\u2026");
  std::shared_ptr<TextLayout> layout;
  const std::wstring text = L"abcdefghijklmnop";
  ASSERT_EQ(TextLayout::create(text.c_str(), text.size(), *plain, 65536, 65536, &layout), kDrawOk);
  ASSERT_EQ(layout->setTrimming(TrimmingGranularity::Character, sign), kDrawOk);
  // Narrowing the box to 80 makes trimming take effect. The shown text becomes a prefix of the
  // original followed by the ellipsis, and the whole fits within 80.
  ASSERT_EQ(layout->setMaxWidth(80), kDrawOk);
  TextMetrics m;
  layout->getMetrics(&m);
  EXPECT_LE(m.width, 80.0f);
  const std::wstring shown = layout->shownText();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.back(), L'\u2026');
  EXPECT_EQ(text.compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0);
  // A text that fits is left whole; word trimming cuts after the last whole word.
  ASSERT_EQ(layout->setMaxWidth(1000), kDrawOk);
  EXPECT_EQ(layout->shownText(), text);
  const std::wstring words = L"abc defghijklmnopq";
  ASSERT_EQ(TextLayout::create(words.c_str(), words.size(), *plain, 120, 100, &layout), kDrawOk);
  layout->setTrimming(TrimmingGranularity::Word, sign);
  EXPECT_EQ(layout->shownText(), L"abc\u2026");
}

TEST(TextLayout, DrawsInsideTheBoxOnASurface) {
  std::shared_ptr<DrawSurface> surface;
  ASSERT_EQ(DrawSurface::create(200, 60, &surface), kDrawOk);
  auto f = format(30.0f, WordWrapping::NoWrap);
  SolidColorBrush brush({0, 0, 0, 1});
  const std::wstring text = L"WWWWWWWWWWWW";
  surface->beginDraw();
  // The row of W's is much wider than the 100-wide box, and the test expects no ink outside the
  // box.
  surface->drawText(text.c_str(), text.size(), *f, {10, 10, 110, 50}, brush, true);
  surface->endDraw();
  int inside = 0, outside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      // The surface is not cleared first, so ink shows up as alpha, and the 0x40 threshold ignores
      // faint antialiased edges.
      const bool inked = (surface->pixel(x, y) >> 24) > 0x40;
      const bool inBox = x >= 10 && x < 110 && y >= 10 && y < 50;
      (inBox ? inside : outside) += inked;
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

TEST(TextLayout, LatinAndJapaneseTextInkOffscreen) {
  // Without the offscreen platform this test fails rather than being skipped.
  ASSERT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
  std::shared_ptr<DrawSurface> surface;
  ASSERT_EQ(DrawSurface::create(160, 64, &surface), kDrawOk);
  TextFactory factory;
  std::shared_ptr<TextFormat> latin, japanese;
  ASSERT_EQ(factory.createTextFormat(L"DejaVu Sans", 400, FontStyle::Normal, 5, 24.0f, L"", &latin), kDrawOk);
  ASSERT_EQ(factory.createTextFormat(L"Noto Sans CJK JP", 400, FontStyle::Normal, 5, 24.0f, L"", &japanese), kDrawOk);
  SolidColorBrush black({0, 0, 0, 1});
  surface->beginDraw();
  surface->clear({1, 1, 1, 1});
  surface->drawText(L"Ag", 2, *latin, {0, 10, 80, 60}, black, true);
  surface->drawText(L"日本", 2, *japanese, {80, 10, 160, 60}, black, true);
  ASSERT_EQ(surface->endDraw(), kDrawOk);
  // The surface is cleared to white, so ink is counted where the green byte (bits 8 to 15) falls
  // below 128.
  auto inked = [&](int x0, int x1) {
    int count = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = x0; x < x1; ++x) count += ((surface->pixel(x, y) >> 8) & 0xFF) < 128;
    return count;
  };
  EXPECT_GT(inked(0, 80), 50);
  EXPECT_GT(inked(80, 160), 100);  // the CJK font is installed and used
}

// Unhinted design metrics scale with the size: a fractional size is laid out at that size, not at the nearest
// whole pixel size (20.48 as 20 made widths 2.3 % narrow).
TEST(TextLayout, FractionalSizesAreLaidOutAtTheirExactSize) {
  const std::wstring text = L"Hamburgefonstiv quick";
  // The width at 100 px divided by 100 gives a width per pixel of size. Each fractional size must
  // match it within 0.2 %.
  const float reference = measure(text, *format(100.0f, WordWrapping::NoWrap)).width / 100.0f;
  for (float size : {20.48f, 25.6f, 7.5f, 13.333f}) {
    SCOPED_TRACE(size);
    auto f = format(size, WordWrapping::NoWrap);
    EXPECT_NEAR(measure(text, *f).width / size, reference, reference * 0.002f);
    std::shared_ptr<TrimmingSign> sign;
    ASSERT_EQ(TextFactory().createEllipsisTrimmingSign(*f, &sign), kDrawOk);
    std::shared_ptr<TrimmingSign> big;
    // The ellipsis sign must follow the same scaling, and the one at 100 px is the reference.
    ASSERT_EQ(TextFactory().createEllipsisTrimmingSign(*format(100.0f, WordWrapping::NoWrap), &big), kDrawOk);
    EXPECT_NEAR(sign->width() / size, big->width() / 100.0f, big->width() / 100.0f * 0.002f);
  }
}
