/*
 * Tests how the registry's palette manager loads, builds, saves and renames palette files in the
 * defaults folder. Each test starts from a registry whose constructor already loaded that folder.
 * The fixture sends error boxes to `shownErrors` instead of showing them. It also clears the
 * section hook when it is torn down. Colours that carry a name in a palette also appear in the
 * preset colour list, which several tests check alongside the files' bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../EffectTestSupport.h"
#include "effect/EffectHooks.h"
#include "effect/preset/PaletteManager.h"
#include "support/TestEnv.h"
#include "system/ErrorReport.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace {

// Filled by `captureError` once it is installed; the fixture empties it first, so each test sees
// only its own messages.
std::vector<std::wstring> shownErrors;
void captureError(const std::wstring& message) { shownErrors.push_back(message); }

// Expanded and turned to UTF-8 for the kvtest file helpers: "mine" becomes the expanded
// `%Default%/mine.palette`.
std::string paletteFile(const std::string& name) {
  return System::wideToUtf8(System::FileName::getExpandedPath(L"%Default%/" + System::utf8ToWide(name) + L".palette"));
}

// The registry's palettes, with the error boxes captured.
class PaletteTest : public kvtest::RegistryTest {
 public:
  PaletteTest() {
    shownErrors.clear();
    System::ErrorReport::install(nullptr, &captureError);
  }
  // Clearing the hook matters because one test sets it to a lambda that holds a local counter by
  // reference, which would dangle once that test ends.
  ~PaletteTest() override {
    System::ErrorReport::install(nullptr, nullptr);
    Effect::EffectHooks::get().runUpdateSection = {};
  }
  Effect::PaletteManager& palettes() { return registry.paletteManager; }
  // The palette files of a test alone: the one the registry made at its start goes.
  static void writePalette(const std::string& name, const std::string& text) {
    // The registry wrote "default" when it found no palettes; removing it leaves only this test's
    // files for `loadPalettes` to find.
    System::File::removeFile(System::utf8ToWide(paletteFile("default")));
    kvtest::writeFile(paletteFile(name), text);
  }
  std::vector<std::wstring> presetNames() {
    std::vector<std::wstring> names;
    for (const Effect::PresetColorDefine* entry : palettes().getPresetColorList()) names.push_back(entry->name);
    return names;
  }
  // The channels to four places, for comparisons that name the colour.
  static std::string channels(const System::ColorRGBA& c) {
    // Four decimals make a channel parsed from hex and one computed as byte / 255 print alike;
    // alpha is printed whole.
    char text[128];
    std::snprintf(text, sizeof(text), "%.4f,%.4f,%.4f,%.0f", c.r, c.g, c.b, c.a);
    return text;
  }
};

TEST_F(PaletteTest, WithoutPaletteFilesTheDefaultPaletteIsMadeAndWritten) {
  // The registry loaded an empty defaults folder.
  ASSERT_EQ(palettes().getPaletteList().size(), 1u);
  const auto palette = palettes().findPalette(L"default");
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->colors.size(), 64u);
  EXPECT_EQ(presetNames(), (std::vector<std::wstring>{L"white", L"red", L"yellow", L"green", L"aqua", L"blue",
                                                      L"magenta", L"black"}));
  // Index = preset × 8 + step, so entry 9 is red's second step: 0.875 × 255 ≈ 223, written as df
  // on the line checked below.
  EXPECT_EQ(channels(palette->colors[9].color), "0.8750,0.0000,0.0000,1");  // red at 7/8
  EXPECT_EQ(channels(palette->colors[7].color), "0.1250,0.1250,0.1250,1");  // white's darkest step
  EXPECT_EQ(palette->colors[9].name, L"");
  EXPECT_EQ(palette->colors[56].name, L"black");
  const std::string text = kvtest::readFile(paletteFile("default"));
  // One CRLF-ended line per entry, 64 in all; the `rfind` at position 0 checks that the text
  // starts with that exact prefix.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 64);
  EXPECT_NE(text.find("\r\n9=df0000\r\n"), std::string::npos);
  EXPECT_EQ(text.rfind("0=ffffff|white\r\n1=dfdfdf\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\n63=000000\r\n"), std::string::npos);
  // The next start finds the file: the same palette, the same bytes when written again.
  palettes().loadPalettes();
  ASSERT_EQ(palettes().getPaletteList().size(), 1u);
  ASSERT_TRUE(palettes().savePaletteFile(*palettes().findPalette(L"default")));
  EXPECT_EQ(kvtest::readFile(paletteFile("default")), text);
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(PaletteTest, PaletteLinesSetTheirEntriesAndBadLinesAreSkipped) {
  writePalette("mine",
                    "5=123456|mine\n"
                    "; 6=ffffff|comment\r\n"
                    "64=ffffff|beyond\r\n"
                    "7=12345g|bad\r\n"
                    "8=fff|short\r\n"
                    "x=ffffff|index\r\n"
                    "-1=ffffff|negative\r\n"
                    "9=ff=ff\r\n"
                    "10= ABCDEF |ten|more\r\n"
                    "11=ffffff\r\n"
                    "11=0000ff|later\r\n"
                    "\r\n");
  palettes().loadPalettes();
  // Every malformed line is dropped on its own. That covers the comment, index 64, a negative or
  // non-numeric index, short or non-hex digits and "ff=ff". None of them raises an error.
  ASSERT_EQ(palettes().getPaletteList().size(), 1u);  // a file exists: no default palette
  const auto palette = palettes().findPalette(L"mine");
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->colors.size(), 64u);
  EXPECT_EQ(channels(palette->colors[5].color), channels({0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}));
  // Spaces around the digits are trimmed, upper-case hex is accepted, and anything after the
  // second bar is dropped.
  EXPECT_EQ(channels(palette->colors[10].color), channels({0xab / 255.0f, 0xcd / 255.0f, 0xef / 255.0f, 1}));
  EXPECT_EQ(palette->colors[10].name, L"ten");
  // Of two lines for index 11, the later one sets the entry.
  EXPECT_EQ(channels(palette->colors[11].color), channels({0, 0, 1, 1}));
  // Entries no valid line sets stay black and unnamed.
  for (int i : {0, 6, 7, 8, 9, 63}) {
    EXPECT_EQ(channels(palette->colors[i].color), channels({0, 0, 0, 1})) << i;
    EXPECT_EQ(palette->colors[i].name, L"") << i;
  }
  // Preset names follow entry index: 5, 10, then 11.
  EXPECT_EQ(presetNames(), (std::vector<std::wstring>{L"mine", L"ten", L"later"}));
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(PaletteTest, PaletteFilesRoundTripByteForByte) {
  std::string text;
  for (int i = 0; i < 64; ++i) {
    char line[64];
    // Every channel fits two hex digits (i × 4 ≤ 252). A non-ASCII name on every ninth line puts
    // eight names through the UTF-8 round trip.
    std::snprintf(line, sizeof(line), "%d=%02x%02x%02x", i, i * 4, 255 - i, (i * 37) % 256);
    text += line;
    if (i % 9 == 0) text += "|名前" + std::to_string(i);
    text += "\r\n";
  }
  writePalette("trip", text);
  palettes().loadPalettes();
  ASSERT_TRUE(palettes().savePaletteFile(*palettes().findPalette(L"trip")));
  EXPECT_EQ(kvtest::readFile(paletteFile("trip")), text);
}

TEST_F(PaletteTest, ANamedColourMovesBetweenPalettes) {
  writePalette("b", "3=00ff00|accent\r\n4=0000ff|accent\r\n");
  writePalette("a", "1=ff0000|warm\r\n");
  writePalette("ab", "2=ffff00|warm\r\n");
  palettes().loadPalettes();
  std::vector<std::wstring> order;
  for (const auto& palette : palettes().getPaletteList()) order.push_back(palette->name);
  // Palettes are ordered by name, whatever order their files were written in.
  EXPECT_EQ(order, (std::vector<std::wstring>{L"a", L"ab", L"b"}));
  // A name two palettes carry: the palette first by name keeps it.
  EXPECT_EQ(presetNames(), (std::vector<std::wstring>{L"warm", L"accent"}));
  EXPECT_EQ(channels(palettes().presetColors.at(L"warm")->color.color), channels({1, 0, 0, 1}));

  int sections = 0;
  // The hook counts each change section and runs the change at once.
  Effect::EffectHooks::get().runUpdateSection = [&](const std::function<void()>& change) {
    ++sections;
    change();
  };
  auto a = palettes().findPalette(L"a");
  // The name moves into palette a and is removed from both of b's entries. Palette b's file is
  // rewritten, and all of this happens in one section.
  palettes().setPresetColorName(*a, 7, L"accent");
  EXPECT_EQ(sections, 1);
  EXPECT_EQ(a->colors[7].name, L"accent");
  EXPECT_EQ(palettes().findPalette(L"b")->colors[3].name, L"");
  EXPECT_EQ(palettes().findPalette(L"b")->colors[4].name, L"");
  const std::string b = kvtest::readFile(paletteFile("b"));
  EXPECT_EQ(b.find("accent"), std::string::npos);  // rewritten without it
  EXPECT_NE(b.find("\r\n3=00ff00\r\n"), std::string::npos);
  EXPECT_NE(kvtest::readFile(paletteFile("a")).find("\r\n7=000000|accent\r\n"), std::string::npos);
  EXPECT_EQ(channels(palettes().presetColors.at(L"accent")->color.color), channels({0, 0, 0, 1}));

  palettes().setPresetColorName(*a, 7, std::nullopt);
  EXPECT_EQ(palettes().presetColors.count(L"accent"), 0u);
  EXPECT_EQ(kvtest::readFile(paletteFile("a")).find("accent"), std::string::npos);
  // Index 64 is outside the 64 entries, so this call opens no section and `sections` stays at 2.
  palettes().setPresetColorName(*a, 64, L"outside");  // no such entry: nothing
  EXPECT_EQ(sections, 2);
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(PaletteTest, AFailedSaveIsReportedAndTheChangeKept) {
  // A folder where the palette's file belongs cannot be replaced by a file.
  System::File::createDirectory(System::utf8ToWide(paletteFile("locked")));
  Effect::Palette palette(L"locked");
  palette.colors[0].name = L"kept";
  // The failure returns false and reports one message, and the in-memory name is left as set.
  EXPECT_FALSE(palettes().savePaletteFile(palette));
  EXPECT_EQ(shownErrors, std::vector<std::wstring>{L"パレットの保存に失敗しました"});
  EXPECT_EQ(palette.colors[0].name, L"kept");
}

}  // namespace
