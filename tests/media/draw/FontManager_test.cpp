/*
 * Tests how FontManager turns a font collection into named entries. A hand-built collection, whose
 * faces point at DejaVu files, is registered under a locale; the tests then check the chosen
 * names, the hide flags, the ordering, the stored settings and the face lookup by bold and italic.
 * The fixture tests use the drawing service's own manager to check the default-family fallback,
 * the line measures of a face, and the family list offered to text effects.
 */
#include "media/draw/FontManager.h"

#include <algorithm>

#include "media/draw/Draw2DTest.h"
#include "effect/EffectHooks.h"
#include "media/draw/FontFace.h"
#include "platform/qt/FontCollection.h"
#include "support/LogCapture.h"
#include "system/CompareNatural.h"
#include "system/Config.h"
#include "system/SettingService.h"
#include "system/Text.h"

namespace {

using Platform::FontCollection;
using Platform::FontStyle;
using Platform::LocalizedStrings;

// These files must exist on the test machine; the family name Delta is registered under is read
// from the kBold file.
const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";

// names are the family names; win32 are the older names the manager registers under.
FontCollection::FaceDescription face(const wchar_t* family, const char* file, int weight, FontStyle style,
                                     LocalizedStrings names, LocalizedStrings win32) {
  FontCollection::FaceDescription d;
  d.family = family;
  d.file = file;
  d.weight = weight;
  d.style = style;
  d.familyNames = std::move(names);
  d.win32FamilyNames = std::move(win32);
  return d;
}

LocalizedStrings names(std::vector<std::pair<std::wstring, std::wstring>> entries) {
  return LocalizedStrings(std::move(entries));
}

// Four families as a Japanese user sees them: one named in Japanese, one only in English with two upright faces
// of one older family name and a slanted face, one named in neither, one whose older name is read from its file.
std::shared_ptr<const FontCollection> sample() {
  return FontCollection::create({
      face(L"Alpha", kRegular, 400, FontStyle::Normal, names({{L"en-us", L"Alpha"}, {L"ja-jp", L"アルファ"}}),
           names({{L"en-us", L"Alpha"}, {L"ja-jp", L"アルファ"}})),
      face(L"Beta", kRegular, 400, FontStyle::Normal, names({{L"en-us", L"Beta"}}), names({{L"en-us", L"Beta"}})),
      face(L"Beta", kOblique, 400, FontStyle::Italic, names({}), names({{L"en-us", L"Beta Italic"}})),
      face(L"Beta", kBold, 700, FontStyle::Normal, names({}), names({{L"en-us", L"Beta"}})),
      face(L"Gamma", kRegular, 400, FontStyle::Normal, names({{L"fr-fr", L"Gamma"}}), names({{L"fr-fr", L"Gamma"}})),
      face(L"Delta", kBold, 700, FontStyle::Normal, names({{L"en-us", L"Delta"}}), names({})),
  });
}

// Holds the main settings store for one test and releases it on destruction; declared before the
// manager, it outlives the manager's write-back.
struct MainStore {
  System::IniFile& store = System::Config::acquireMainStore();
  ~MainStore() { System::Config::releaseMainStore(); }
};

}  // namespace

TEST(FontManager, RegistersFamiliesUnderTheirOlderNamesWithMenuSettings) {
  MainStore main;
  // Stored before registration, so registerFont takes 42 instead of a running number.
  main.store.getValue("Font.アルファ", "order").text = "42";
  kvtest::LogCapture log;
  {
    Media::FontManager manager;
    manager.registerFont(sample(), L"ja-JP");
    // Beta's three faces merge into one entry, Delta appears as "DejaVu Sans" and Gamma gets no
    // entry.
    ASSERT_EQ(manager.entries.size(), 3u);
    const Media::FontDefine& alpha = *manager.entries.at(L"アルファ");
    const Media::FontDefine& beta = *manager.entries.at(L"Beta");
    const Media::FontDefine& dejavu = *manager.entries.at(L"DejaVu Sans");
    EXPECT_EQ(alpha.hide, 0);  // named in the user's locale
    EXPECT_EQ(beta.hide, 1);
    EXPECT_EQ(alpha.order, 42);  // the stored setting wins over the registration order
    EXPECT_EQ(beta.order, 1);
    // Numbers run Alpha 0, Beta 1, Beta's bold face 2, Delta 3; the slanted face takes none,
    // leaving the counter at 4.
    EXPECT_EQ(dejavu.order, 3);  // Beta's second upright face still took number 2
    EXPECT_EQ(beta.font->weight(), 400);  // the first face met under a name wins
    EXPECT_EQ(manager.order, 4);
    // Alpha's line ends in '*' where Beta's ends in a space; Alpha is the only entry with hide 0.
    EXPECT_TRUE(log.contains("INFO", "Media::FontManager::registerFont", System::wideToUtf8(L"register font [アルファ]*")));
    EXPECT_TRUE(log.contains("INFO", "Media::FontManager::registerFont", "register font [Beta] "));

    std::vector<std::wstring> byName, byOrder;
    for (auto* entry : manager.getFontList()) byName.push_back(entry->getName());
    for (auto* entry : manager.getFontMenuList()) byOrder.push_back(entry->getName());
    // By name, the Japanese name sorts after the Latin ones; by menu order it comes last as well,
    // since 42 > 3 > 1.
    EXPECT_EQ(byName, (std::vector<std::wstring>{L"Beta", L"DejaVu Sans", L"アルファ"}));
    EXPECT_EQ(byOrder, (std::vector<std::wstring>{L"Beta", L"DejaVu Sans", L"アルファ"}));

    // Bold asks the family for 200 more; italic takes the slanted face.
    EXPECT_EQ(manager.getFont(L"Beta", true, false)->weight(), 700);
    EXPECT_EQ(manager.getFont(L"Beta", false, true)->style(), FontStyle::Italic);
    // A plain request returns the entry's own font object.
    EXPECT_EQ(manager.getFont(L"Beta", false, false), beta.font);
    // A name nobody registered falls back to the collection's first family when the default family is missing.
    EXPECT_EQ(manager.getFont(L"No Such Font", false, false)->family().key(), L"Alpha");
  }
  // Each entry wrote its group back.
  EXPECT_EQ(main.store.getValue("Font.Beta", "hide").text, "1");
  // The order written back is the registration number, as nothing was stored for Beta.
  EXPECT_EQ(main.store.getValue("Font.Beta", "order").text, "1");
  EXPECT_TRUE(main.store.hasSection("Font.DejaVu Sans"));
  // Gamma never got an entry, so no group was written for it.
  EXPECT_FALSE(main.store.hasSection("Font.Gamma"));
}

TEST(FontManager, WithoutALocaleEnglishNamesAreUsedAndEveryFamilyIsHidden) {
  Media::FontManager manager;
  // With an empty locale no localized name matches, so the English names are used.
  manager.registerFont(sample(), L"");
  ASSERT_EQ(manager.entries.count(L"Alpha"), 1u);
  EXPECT_EQ(manager.entries.at(L"Alpha")->hide, 1);
}

// Reuses the drawing service, whose font manager is filled from the system's fonts.
class SystemFonts : public kvtest::Draw2DTest {};

TEST_F(SystemFonts, UnknownNamesUseTheStyleDefaultFamilyAndFacesKeepTheirLineMeasures) {
  // Held so that defaultFamily reads the shipped style; released at the end.
  System::Service<Setting::SettingService>::acquire();
  EXPECT_EQ(Media::FontManager::defaultFamily(), L"Noto Sans CJK JP");  // the shipped style
  Media::FontManager& manager = direct2D->fontManager;
  EXPECT_NE(manager.entries.count(L"DejaVu Sans"), 0u);
  EXPECT_EQ(manager.getFont(L"No Such Font", false, false)->family().key(), L"Noto Sans CJK JP");
  EXPECT_EQ(manager.getFont(L"No Such Font", true, false)->weight(), 700);

  Resource::FontFace face;
  face.setFont(L"Noto Sans CJK JP", 40.0f, false, false, true);
  // With the vertical flag, the line height equals the size and the baseline sits at half of it.
  EXPECT_FLOAT_EQ(face.lineHeight, 40.0f);
  EXPECT_FLOAT_EQ(face.baseline, 20.0f);
  EXPECT_FLOAT_EQ(face.vertical, 1.0f);
  face.setFont(L"Noto Sans CJK JP", 40.0f, false, false, false);
  // Ascent 1160, descent 288, no gap, 1000 units per em.
  EXPECT_FLOAT_EQ(face.scale, 0.04f);
  // Trace: scale 40/1000 = 0.04, baseline 1160 × 0.04 = 46.4, line height (1160 + 288) × 0.04 =
  // 57.92.
  EXPECT_NEAR(face.baseline, 46.4f, 1e-4);
  EXPECT_NEAR(face.lineHeight, 57.92f, 1e-4);
  EXPECT_NE(face.face.resource, nullptr);
  System::Service<Setting::SettingService>::release();
}

TEST_F(SystemFonts, TextEffectsChooseFromTheRegisteredFamiliesByName) {
  const Effect::EffectHooks& hooks = Effect::EffectHooks::get();
  ASSERT_TRUE(hooks.fontFamilies);
  const std::vector<std::wstring> families = hooks.fontFamilies();
  // One family name per registered entry.
  ASSERT_EQ(families.size(), direct2D->fontManager.entries.size());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end(),
                             [](const std::wstring& a, const std::wstring& b) { return System::compareNatural(a, b) < 0; }));
  // The effects' default matches the manager's default family.
  EXPECT_EQ(hooks.defaultFontFamily(), Media::FontManager::defaultFamily());
}
