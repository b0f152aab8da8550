#include "platform/qt/FontCollection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "platform/qt/PathGeometry.h"
#include "support/TestEnv.h"

namespace {

using namespace Platform;

std::wstring nameOf(const LocalizedStrings& names, const wchar_t* locale) {
  std::wstring text;
  names.getString(names.findLocaleName(locale), &text);
  return text;
}

std::shared_ptr<const FontFamily> familyNamed(const wchar_t* name) {
  auto collection = FontCollection::system();
  uint32_t index = 0;
  if (!collection->findFamilyName(name, &index)) return nullptr;
  return collection->family(index);
}

}  // namespace

TEST(FontCollection, ListsInstalledFamiliesWithLocalizedAndOlderNames) {
  auto collection = FontCollection::system();
  ASSERT_GT(collection->familyCount(), 2u);
  auto noto = familyNamed(L"noto sans cjk jp");
  ASSERT_NE(noto, nullptr);
  EXPECT_EQ(nameOf(noto->familyNames(), L"en-US"), L"Noto Sans CJK JP");
  EXPECT_EQ(nameOf(noto->familyNames(), L"ja-jp"), L"Noto Sans CJK JP");
  EXPECT_EQ(noto->familyNames().findLocaleName(L"xx-yy"), LocalizedStrings::kNotFound);
  std::wstring text;
  EXPECT_EQ(noto->familyNames().getString(LocalizedStrings::kNotFound, &text), kDrawInvalidArgument);

  auto dejavu = familyNamed(L"DejaVu Sans");
  ASSERT_NE(dejavu, nullptr);
  // Faces outside the regular and bold of their width carry it in the older family name.
  auto condensed = dejavu->firstMatchingFont(400, 4, FontStyle::Normal);
  ASSERT_EQ(condensed->stretch(), 4);
  LocalizedStrings names;
  ASSERT_TRUE(condensed->win32FamilyNames(&names));
  EXPECT_EQ(nameOf(names, L"en-us"), L"DejaVu Sans Condensed");
  ASSERT_TRUE(noto->firstMatchingFont(700, 5, FontStyle::Normal)->win32FamilyNames(&names));
  EXPECT_EQ(nameOf(names, L"ja-jp"), L"Noto Sans CJK JP");

  // Weights are searched as style sheets do (DejaVu Sans has 200, 400 and 700).
  const int weights[][2] = {{450, 400}, {600, 700}, {300, 200}, {150, 200}, {999, 700}, {400, 400}};
  for (const auto& w : weights)
    EXPECT_EQ(dejavu->firstMatchingFont(w[0], 5, FontStyle::Normal)->weight(), w[1]) << w[0];
  // Italic stands in for oblique; a family without slanted faces gives its upright face, drawn slanted.
  EXPECT_EQ(dejavu->firstMatchingFont(400, 5, FontStyle::Italic)->style(), FontStyle::Oblique);
  auto slanted = noto->firstMatchingFont(400, 5, FontStyle::Italic);
  EXPECT_EQ(slanted->style(), FontStyle::Italic);
  EXPECT_TRUE(slanted->simulatesOblique());
  EXPECT_EQ(dejavu->firstMatchingFont(400, 3, FontStyle::Normal)->stretch(), 4);
}

TEST(FontCollection, FaceMetricsGlyphsVerticalFormsAndOutlines) {
  auto noto = familyNamed(L"Noto Sans CJK JP");
  ASSERT_NE(noto, nullptr);
  std::shared_ptr<FontFace> face;
  ASSERT_EQ(noto->firstMatchingFont(400, 5, FontStyle::Normal)->createFontFace(&face), kDrawOk);
  const FontMetrics& m = face->metrics();
  EXPECT_EQ(m.designUnitsPerEm, 1000);
  EXPECT_EQ(m.ascent, 1160);
  EXPECT_EQ(m.descent, 288);

  // 日 and the ideographic full stop; a character the face lacks maps to glyph 0.
  const uint32_t codes[] = {0x65E5, 0x3002, 0xE000};
  uint16_t glyphs[3];
  face->getGlyphIndices(codes, 3, glyphs);
  EXPECT_NE(glyphs[0], 0);
  EXPECT_NE(glyphs[1], 0);
  EXPECT_EQ(glyphs[2], 0);
  GlyphMetrics metrics[2];
  ASSERT_EQ(face->getDesignGlyphMetrics(glyphs, 2, metrics), kDrawOk);
  EXPECT_EQ(metrics[0].advanceWidth, 1000u);
  EXPECT_EQ(metrics[0].advanceHeight, 1000u);
  EXPECT_EQ(metrics[0].verticalOriginY, 880);
  // 日 sits inside its em box on every side.
  EXPECT_GT(metrics[0].leftSideBearing, 0);
  EXPECT_GT(metrics[0].rightSideBearing, 0);
  EXPECT_GT(metrics[0].topSideBearing, 0);
  EXPECT_GT(metrics[0].bottomSideBearing, 0);

  // The full stop has a vertical form of its own; 日 has none.
  ASSERT_TRUE(face->hasVerticalGlyphVariants());
  uint16_t vertical[2];
  face->getVerticalGlyphVariants(glyphs, 2, vertical);
  EXPECT_EQ(vertical[0], glyphs[0]);
  EXPECT_NE(vertical[1], glyphs[1]);

  // The outline of 日 at 100 pixels sits on the baseline, inside its advance.
  std::shared_ptr<PathGeometry> outline = PathGeometry::create();
  std::shared_ptr<GeometrySink> sink;
  outline->open(&sink);
  ASSERT_EQ(face->getGlyphRunOutline(100.0f, glyphs, nullptr, nullptr, 1, *sink), kDrawOk);
  ASSERT_EQ(sink->close(), kDrawOk);
  const DrawRect b = outline->bounds();
  EXPECT_GT(b.left, 0.0f);
  EXPECT_LT(b.right, 100.0f);
  EXPECT_LT(b.top, -60.0f);
  EXPECT_GT(b.bottom, -2.0f);
  EXPECT_LT(b.bottom, 12.0f);
  EXPECT_GE(outline->figureCount(), 2);
}

TEST(FontCollection, UserLocaleComesFromTheEnvironment) {
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(userLocaleName(), L"ja-JP");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(userLocaleName(), L"en-US");
  unsetenv("LC_ALL");
}

namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The lines of this process's memory map that name the file.
int mappingsOf(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);) count += line.find(path) != std::string::npos;
  return count;
}

FontCollection::FaceDescription face(const wchar_t* family, const std::string& file, int weight = 400) {
  FontCollection::FaceDescription d;
  d.family = family;
  d.file = file;
  d.weight = weight;
  d.familyNames = LocalizedStrings(std::vector<std::pair<std::wstring, std::wstring>>{{L"en-us", family}});
  return d;
}

}  // namespace

// Faces the text engine cannot open (PostScript Type 1 files, which the font database lists too) are left out,
// so every listed family draws: a family of a Type 1 face only is not listed, and a family that also has an
// OpenType face keeps that one.
TEST(FontCollection, FacesTheEngineCannotOpenAreNotListed) {
  kvtest::TempDir dir;
  const std::string type1 = dir.file("C059-Roman.t1");
  kvtest::writeFile(type1, "%!PS-AdobeFont-1.0: C059-Roman 1.0\n/FontName /C059-Roman def\ncurrentfile eexec\n");
  const std::string empty = dir.file("Empty.ttf");
  kvtest::writeFile(empty, "");
  auto collection = FontCollection::create({face(L"AAA Type One", type1), face(L"C059", type1),
                                            face(L"C059", kDejaVuSans, 700), face(L"Broken", empty),
                                            face(L"DejaVu Sans", kDejaVuSans)});
  ASSERT_EQ(collection->familyCount(), 2u);
  uint32_t index = 0;
  EXPECT_FALSE(collection->findFamilyName(L"AAA Type One", &index));
  EXPECT_FALSE(collection->findFamilyName(L"Broken", &index));
  ASSERT_TRUE(collection->findFamilyName(L"C059", &index));
  auto c059 = collection->family(index);
  ASSERT_EQ(c059->fontCount(), 1u);
  std::shared_ptr<FontFace> made;
  EXPECT_EQ(c059->firstMatchingFont(400, 5, FontStyle::Normal)->createFontFace(&made), kDrawOk);
  // The first family (the fallback of an unknown name) draws too.
  EXPECT_EQ(collection->family(0)->font(0)->createFontFace(&made), kDrawOk);
}

// A font file is mapped once for all faces made from it, and unmapped when the collection and its faces are gone.
TEST(FontCollection, FontFilesAreUnmappedWithTheirCollection) {
  kvtest::TempDir dir;
  const std::string copy = dir.file("Copy.ttf");
  kvtest::writeFile(copy, kvtest::readFile(kDejaVuSans));
  {
    auto collection = FontCollection::create({face(L"Copy", copy), face(L"Copy", copy, 700)});
    std::shared_ptr<FontFace> regular, bold;
    ASSERT_EQ(collection->family(0)->font(0)->createFontFace(&regular), kDrawOk);
    ASSERT_EQ(collection->family(0)->font(1)->createFontFace(&bold), kDrawOk);
    EXPECT_EQ(mappingsOf(copy), 1);
  }
  EXPECT_EQ(mappingsOf(copy), 0);
}
