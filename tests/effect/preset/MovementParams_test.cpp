#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../EffectTestSupport.h"
#include "effect/preset/MovementParamsManager.h"
#include "support/TestEnv.h"
#include "system/ErrorReport.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Text.h"

namespace {

std::vector<std::wstring> shownErrors;
void captureError(const std::wstring& message) { shownErrors.push_back(message); }

// The registry's preset manager, with the error boxes captured.
class MovementParamsTest : public kvtest::RegistryTest {
 public:
  MovementParamsTest() {
    shownErrors.clear();
    System::ErrorReport::install(nullptr, &captureError);
  }
  ~MovementParamsTest() override { System::ErrorReport::install(nullptr, nullptr); }

  Effect::MovementParamsManager& presets() { return registry.movementParamsManager; }
  // A file in the defaults folder.
  std::wstring defaults(const std::string& name, const std::string& text) {
    const std::wstring path = System::FileName::getExpandedPath(L"%Default%/" + System::utf8ToWide(name));
    kvtest::writeFile(System::wideToUtf8(path), text);
    return path;
  }
  std::vector<std::wstring> keys() {
    std::vector<std::wstring> out;
    for (const Effect::MovementParamsDefine* entry : presets().getMovementParamsList()) out.push_back(entry->name);
    return out;
  }
  std::vector<double> values(const std::wstring& key) { return presets().findMovementParams(key)->values; }

  kvtest::TempDir dir;
};

TEST_F(MovementParamsTest, KeysComeFromTheStemOrTheEntryNames) {
  defaults("ease.params", "params=0.3,0,0.7,1\r\n");
  defaults("set.params", "a=1\nb=2,3\n");
  defaults("empty.params", "");
  defaults("lines.params", "; a comment\r\n\r\nx=1=2\r\nno separator\r\nonly=\r\n");
  presets().loadMovementParams();
  EXPECT_EQ(keys(), (std::vector<std::wstring>{L"ease", L"lines", L"a@set", L"b@set"}));
  EXPECT_EQ(values(L"ease"), (std::vector<double>{0.3, 0, 0.7, 1}));
  EXPECT_EQ(values(L"b@set"), (std::vector<double>{2, 3}));
  EXPECT_TRUE(values(L"lines").empty());  // the one usable line, with an empty list, under the stem
  EXPECT_TRUE(shownErrors.empty());

  // The shipped file keeps the entry names; it is read first, so its entries win a duplicate key. (The menu
  // order of "ease" is the user's setting stored when the entry went, so it stays first.)
  kvtest::writeFile(dir.file("preset.params"), "a=1\r\nease=5\r\n");
  presets().params.clear();
  presets().registerMovementParams(System::utf8ToWide(dir.file("preset.params")), true);
  presets().registerMovementParams(defaults("ease.params", "params=9\r\n"), false);
  EXPECT_EQ(keys(), (std::vector<std::wstring>{L"ease", L"a"}));
  EXPECT_EQ(values(L"ease"), std::vector<double>{5});
  EXPECT_EQ(shownErrors,
            std::vector<std::wstring>{L"Failed to register movement params. [ease]\n\nDuplicate params with the same key exist."});
}

TEST_F(MovementParamsTest, AMalformedNumberEndsItsFileOnly) {
  // Whatever is no finite number ends the file at its entry; entries before it stay.
  for (const std::string bad : {"", "nan", "-inf", "1.5abc", "1e999", "0x10", "1 2"}) {
    shownErrors.clear();
    presets().params.clear();
    const std::wstring path = defaults("bad.params", "first=1, +2 \r\nsecond=1," + bad + ",2\r\nthird=3\r\n");
    defaults("good.params", "params=4\r\n");
    presets().loadMovementParams();
    EXPECT_EQ(keys(), (std::vector<std::wstring>{L"first@bad", L"good"})) << bad;
    EXPECT_EQ(values(L"first@bad"), (std::vector<double>{1, 2}));
    EXPECT_EQ(shownErrors, std::vector<std::wstring>{L"Failed to register movement params. [" + path +
                                                     L"]\n\ninvalid number. [" + System::utf8ToWide(bad) + L"]"});
  }
  // A file far larger than any preset is refused before it is read.
  shownErrors.clear();
  const std::wstring huge = defaults("huge.params", "params=" + std::string(5 * 1024 * 1024, '1') + "\r\n");
  presets().registerMovementParams(huge, false);
  EXPECT_EQ(presets().findMovementParams(L"huge"), nullptr);
  EXPECT_EQ(shownErrors,
            std::vector<std::wstring>{L"Failed to register movement params. [" + huge + L"]\n\nfile too large."});
  System::File::removeFile(huge);
  // A file that cannot be read registers nothing and says nothing.
  shownErrors.clear();
  presets().registerMovementParams(L"%Default%/missing.params", false);
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(MovementParamsTest, SavedPresetsReloadUnderTheirNameAndRoundTrip) {
  const std::wstring path = System::FileName::getExpandedPath(L"%Default%/soft.params");
  Effect::MovementParamsDefine::saveMovementParamsFile(L"%Default%/soft.params", {0.25, 0.1, 0.25, 1, -2.5});
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(path)), "params=0.25,0.1,0.25,1,-2.5\r\n");
  Effect::MovementParamsDefine::saveMovementParamsFile(L"%Default%/none.params", {});
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(System::FileName::getExpandedPath(L"%Default%/none.params"))),
            "params=\r\n");
  presets().loadMovementParams();
  ASSERT_NE(presets().findMovementParams(L"soft"), nullptr);
  const std::string before = kvtest::readFile(System::wideToUtf8(path));
  Effect::MovementParamsDefine::saveMovementParamsFile(path, values(L"soft"));
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(path)), before);
  EXPECT_TRUE(values(L"none").empty());
}

TEST_F(MovementParamsTest, MenusFollowTheEntriesOrderAndLabels) {
  defaults("a.params", "params=1\r\n");
  defaults("b.params", "params=2\r\n");
  defaults("c.params", "params=3\r\n");
  presets().loadMovementParams();
  EXPECT_EQ(keys(), (std::vector<std::wstring>{L"a", L"b", L"c"}));
  presets().findMovementParams(L"c")->order = -1;
  presets().findMovementParams(L"c")->label = L"soft";
  presets().findMovementParams(L"b")->label = L"hard";
  presets().findMovementParams(L"a")->label = L"soft";
  EXPECT_EQ(keys(), (std::vector<std::wstring>{L"c", L"a", L"b"}));
  EXPECT_EQ(presets().getLabelList(), (std::vector<std::wstring>{L"soft", L"hard"}));
  // The settings are the user's: a reload keeps them, while the default order keeps counting.
  presets().loadMovementParams();
  EXPECT_EQ(keys(), (std::vector<std::wstring>{L"c", L"a", L"b"}));
  EXPECT_EQ(presets().findMovementParams(L"b")->label, L"hard");
}

}  // namespace
