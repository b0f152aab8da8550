/*
 * Tests loading object and effect alias files, ini text written to a temporary file, into the
 * scene. The cases check where an object alias lands in time around occupied frames, that each
 * kind of bad alias throws its message and leaves no object behind, and that an effect alias
 * either makes a new object or joins an existing chain after an anchor. store rewrites and reloads
 * the one IniFile before each load, and failure turns a thrown exception into its text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "support/TestEnv.h"
#include "system/IniFile.h"
#include "system/Text.h"

namespace {

using kvtest::EditTest;
using ::testing::HasSubstr;
namespace names = kvtest::names;

class AliasTest : public EditTest {
 public:
  // Every call writes over alias.ini and reloads the same IniFile, so each load sees only the
  // latest text.
  System::IniFile& store(const std::string& text) {
    kvtest::writeFile(dir.file("alias.ini"), text);
    ini.loadFile(System::utf8ToWide(dir.file("alias.ini")));
    return ini;
  }
  // Returns "no failure" when nothing throws, so a HasSubstr check on an error message then fails.
  std::string failure(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no failure";
  }
  static std::string body(const wchar_t* effect, const std::string& extra = {}) {
    return "effect.name=" + System::wideToUtf8(effect) + "\r\n" + extra;
  }
  // An object alias of an image with the frame list.
  std::string objectAlias(const std::string& frame) {
    // With an empty frame list the object section gets clipping=1 in place of a frame key; the
    // image section carries X=7.5 so the test can see that its keys were read.
    return "[Object]\r\n" + (frame.empty() ? std::string("clipping=1\r\n") : "frame=" + frame + "\r\n") +
           "[Object.0]\r\n" + body(names::kImage, "X=7.5\r\n") + "[Object.1]\r\n" + body(names::kDraw);
  }

  kvtest::TempDir dir;
  System::IniFile ini;
};

TEST_F(AliasTest, ObjectAliasesArePlacedPastOccupiedFrames) {
  // Layer 1 is taken at 0–99 and 150–300, leaving a free gap of 100–149; layer 0 and the other
  // rows are empty.
  add(names::kImage, 1, 0, 99);
  add(names::kImage, 1, 150, 300);
  struct Case {
    std::string frame;
    int32_t layer, at;
    int32_t start, end;
    std::vector<int32_t> offsets;
  } cases[] = {
      {"100,250", 0, 1000, 1000, 1150, {}},
      {"7,7", 0, 10, 10, 11, {}},
      {"0,20", 1, 50, 100, 120, {}},       // inside an object: moved to the frame after it, length kept
      {"0,80", 1, 50, 100, 149, {}},       // then cut before the next object
      {"10,20,40", 2, 0, 0, 30, {10}},     // only the differences to the first number matter
      {"", 3, 5, 5, 85, {}},               // no list: the caller's default end
  };
  // With an empty layer the list sets the length: "100,250" at 1000 gives 1000–1150, and "7,7"
  // still gives one frame, 10–11.
  for (const Case& c : cases) {
    auto object = scene().loadObjectAliasFile(scene(), store(objectAlias(c.frame)), c.layer, c.at, c.at + 80);
    EXPECT_EQ(object->start, c.start) << c.frame;
    EXPECT_EQ(object->end, c.end) << c.frame;
    EXPECT_EQ(object->sectionOffsets, c.offsets) << c.frame;
    EXPECT_EQ(object->layer, c.layer);
    ASSERT_EQ(object->effects.size(), 2u);
    EXPECT_EQ(kvtest::number(*object->effects[0], L"X").toString(), "7.5");
    EXPECT_EQ(object->clipping, c.frame.empty() ? 1 : 0);
    // Removed so each case sees only the two objects placed before the loop.
    scene().removeObject(object);
  }
}

// Layer 0 is occupied at 0–99 and 150–300 and layer 1 is empty; each case loads at frame 100 with
// a default end of 180.
TEST_F(AliasTest, AFailedAliasLeavesNoObject) {
  add(names::kImage, 0, 0, 99);
  add(names::kImage, 0, 150, 300);
  struct Case {
    std::string text;
    int32_t layer;
    const char* error;
  } cases[] = {
      // A section point at +60 falls outside the 50 frames of the gap.
      {objectAlias("100,120,160,200"), 0, "invalid frame number list."},
      {"[Object]\r\nframe=0,10\r\n", 1, "no effect defined."},
      {"[Other]\r\nx=1\r\n", 1, "no object section."},
      {"[Object]\r\n[Other]\r\nx=1\r\n", 1, "no effect defined."},  // a section without keys is still there
      {"[Object]\r\nframe=0,10\r\n[Object.0]\r\n" + body(L"無い効果"), 1, "not found effect."},
      {"[Object]\r\nframe=x,10\r\n[Object.0]\r\n" + body(names::kBlur), 1, "invalid format(int)"},
      {objectAlias("0,10"), 20000, "invalid layer number."},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(failure([&] { scene().loadObjectAliasFile(scene(), store(c.text), c.layer, 100, 180); }),
                HasSubstr(c.error))
        << c.text;
    // After every failure the rows hold exactly what they held before, so a failed load adds no
    // partial object.
    EXPECT_EQ(scene().getSceneLayer(0).objects.size(), 2u);
    EXPECT_TRUE(scene().getSceneLayer(1).objects.empty());
  }
}

TEST_F(AliasTest, EffectAliasesMakeObjectsOrJoinChains) {
  const std::string filters =
      "[Effect.0]\r\n" + body(names::kMosaic, "Y=3\r\n") + "[Effect.1]\r\n" + body(names::kEcho);
  // With no object section the effect sections become the effects of a new object on layer 2,
  // spanning the given 10 to 90.
  auto made = scene().loadObjectAliasFileEffect(scene(), store(filters), 2, 10, 90);
  EXPECT_EQ(made->start, 10);
  EXPECT_EQ(made->end, 90);
  ASSERT_EQ(made->effects.size(), 2u);
  EXPECT_EQ(made->getObjectType(), 4);
  // Into an existing chain: a filter lands right after the anchor.
  auto object = add(names::kImage, 0, 0, 50);
  object->addEffect(names::kBlur, nullptr);
  object->addEffect(names::kBlur, nullptr);
  const auto anchor = object->effects[2];
  object->loadEffectAliasFile(store("[Effect.0]\r\n" + body(names::kMosaic, "Y=3\r\n")), anchor.get());
  // One section was loaded and the chain now holds five, so it held four and the anchor was the
  // third; the mosaic lands at index 3.
  ASSERT_EQ(object->effects.size(), 5u);
  EXPECT_EQ(object->effects[3]->name, std::wstring(names::kMosaic));
  EXPECT_EQ(kvtest::number(*object->effects[3], L"Y").toString(), "3");
  // A first section naming no registered effect adds nothing; no first section is "no effect defined.".
  EXPECT_THAT(failure([&] {
                object->loadEffectAliasFile(store("[Effect.0]\r\n" + body(L"無い効果") + "[Effect.1]\r\n" +
                                                  body(names::kBlur)),
                                            nullptr);
              }),
              HasSubstr("not found effect."));
  // The first section fails before the blur of the second is added, so the count stays five.
  EXPECT_EQ(object->effects.size(), 5u);
  EXPECT_THAT(failure([&] { object->loadEffectAliasFile(store("[Effect.1]\r\n" + body(names::kBlur)), nullptr); }),
              HasSubstr("no effect defined."));
  EXPECT_THAT(failure([&] { scene().loadObjectAliasFileEffect(scene(), store("[x]\r\ny=1\r\n"), 3, 0, 10); }),
              HasSubstr("no effect defined."));
  // The failed effect-alias load leaves layer 3 as empty as before.
  EXPECT_TRUE(scene().getSceneLayer(3).objects.empty());
}

}  // namespace
