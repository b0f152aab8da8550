/*
 * Tests importing exchange scene files written in the ANSI code page. Each test builds the file
 * from a header section and numbered object sections, writes it to a temporary directory and calls
 * importStoScene. It then checks the new scene and its objects, the messages drained from the
 * event loop, and the scene ids announced to current-scene listeners. The fixture fills the shared
 * effect store with the tables the conversion looks up (a track mode, a script-host number and an
 * old effect name) and clears the store afterwards. A last test calls
 * ProjectConvert::convertTrackValue directly with its own tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "edit/Group.h"
#include "edit/exchange/ProjectConvert.h"
#include "support/TestEnv.h"
#include "system/Text.h"

namespace {

using kvtest::CommandTest;
namespace names = kvtest::names;

// Expected exactly once when the header is usable but one or more object sections are left out;
// the scene is still made.
const std::wstring kPartly = L"一部のオブジェクトの読み込みに失敗しました";
// Expected when no scene is made at all: an unusable header, bytes that cannot be read as text, or
// a missing file.
const std::wstring kFailed = L"シーンの読み込みに失敗しました";

// Imports of exchange files written in the ANSI code page, with the effect settings' tables the files need.
class StoImportTest : public CommandTest {
 public:
  StoImportTest() {
    System::IniFile& tables = settings->getEffectStore();
    // Track mode 1 maps to this movement name; the expected X text of the first test's first
    // object comes from this entry.
    tables.getValue("OldScript.trackmode", "1").text = "直線移動";
    // Script-host number 3 maps to the blur effect, so a section with that host name and type=3
    // imports as blur.
    tables.getValue("OldScript.アニメーション効果", "3").text = "ぼかし";
    // An old effect name that imports as blur; the first object's second effect section uses it.
    tables.getValue("OldScript", "古いぼかし").text = "ぼかし";
    // Records each scene id reported as current, so a test can check that a good import announces
    // one scene and a failed one announces none.
    events().currentSceneListeners.push_back([this](int id) { announced.push_back(id); });
  }
  // The effect store is a shared setting, so the tables are cleared to keep them out of later
  // tests.
  ~StoImportTest() override { settings->getEffectStore().clear(); }

  // Writes the text in the ANSI code page; raw bytes are appended as they are.
  std::wstring file(const std::string& name, const std::wstring& text, const std::string& raw = {}) {
    // Only the text goes through wideToAnsi; raw bytes are written unchanged, so a case can end
    // the file with a byte sequence that is not valid text.
    kvtest::writeFile(dir.file(name), System::wideToAnsi(text) + raw);
    // importStoScene takes a wide path, so the UTF-8 path of the written file is converted back.
    return System::utf8ToWide(dir.file(name));
  }
  // The smallest usable header: size, rate and scale; tests that need other header values write
  // their own text.
  static std::wstring header() { return L"[strata]\r\nwidth=640\r\nheight=360\r\nrate=30\r\nscale=1\r\n"; }
  // One object section n with one effect.
  static std::wstring object(int n, const std::wstring& keys, const std::wstring& effect = L"_name=画像ファイル\r\n") {
    const std::wstring number = std::to_wstring(n);
    // For example object(3, L"layer=1\r\n") gives "[3]\r\nlayer=1\r\n[3.0]\r\n_name=画像ファイル\r\n":
    // the object keys, then its effect 0.
    return L"[" + number + L"]\r\n" + keys + L"[" + number + L".0]\r\n" + effect;
  }
  std::vector<int32_t> sceneIds() {
    std::vector<int32_t> ids;
    // Ids come back in the order of the project's scene list.
    for (const auto& scene : edit().project.getSceneList()) ids.push_back(scene->id);
    return ids;
  }
  static std::vector<double> values(const Edit::Object& object, const wchar_t* label) {
    std::vector<double> out;
    // Reads every stored value of the named number item of the object's first effect, in index
    // order, through valueAt.
    Effect::EffectItemNumber& item = kvtest::number(*object.effects.front(), label);
    for (size_t i = 0; i < item.values.size(); ++i) out.push_back(item.valueAt(static_cast<int32_t>(i)));
    return out;
  }

  kvtest::TempDir dir;
  std::vector<int> announced;
};

TEST_F(StoImportTest, AnExchangeFileBecomesANewCurrentScene) {
  // Asks for scene 1 first, so the project already holds scenes 0 and 1 and the imported scene
  // gets id 2.
  edit().project.getScene(1);
  const std::wstring text =
      L"[strata]\r\nwidth=1280\r\nheight=720\r\nrate=30000\r\nscale=1001\r\nvideo_codec=ignored\r\n"
      L"[0]\r\nlayer=1\r\nstart=1\r\nend=30\r\ngroup=1\r\ncamera=0\r\n"
      L"[0.0]\r\n_name=画像ファイル\r\nX=0,100,1\r\n"
      L"[0.1]\r\n_name=古いぼかし\r\nY=3\r\n_disable=1\r\n"
      // Three objects of one layer, the second and third chained: one object with two section points.
      L"[1]\r\nlayer=2\r\nstart=1\r\nend=10\r\n[1.0]\r\n_name=画像ファイル\r\nX=0,10,1\r\nY=1\r\n"
      L"[2]\r\nlayer=2\r\nstart=11\r\nend=20\r\nchain=1\r\n[2.0]\r\n_name=画像ファイル\r\nX=20,30,1\r\n"
      L"[3]\r\nlayer=2\r\nstart=21\r\nend=30\r\nchain=1\r\ngroup=1\r\n[3.0]\r\n_name=画像ファイル\r\nX=40,50,1\r\n"
      // A filter object of a script host by its built-in number: it needs "overlay".
      L"[4]\r\nlayer=3\r\nstart=5\r\nend=9\r\ngroup=1\r\noverlay=1\r\n"
      L"[4.0]\r\n_name=アニメーション効果\r\nname=\r\ntype=3\r\nY=7\r\n";
  // The scene name is the file name without its last extension, so "clip.final.sto" gives
  // "clip.final".
  ASSERT_TRUE(edit().importStoScene(file("clip.final.sto", text)));
  // A clean import queues no message for the user.
  EXPECT_TRUE(loop.drain().empty());
  EXPECT_EQ(announced, std::vector<int>{2});
  EXPECT_EQ(sceneIds(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(log.contains("INFO", "Edit::EditService::updateScene", "set current scnene [clip.final](2)"));
  const Edit::Scene& imported = scene();
  EXPECT_EQ(imported.id, 2);
  EXPECT_EQ(imported.name, L"clip.final");
  EXPECT_EQ(imported.videoWidth, 1280);
  EXPECT_EQ(imported.videoHeight, 720);
  EXPECT_EQ(imported.videoRate, 30000);
  EXPECT_EQ(imported.videoScale, 1001);
  // The header gives no audio rate, so the scene takes 48000.
  EXPECT_EQ(imported.audioRate, 48000);
  // Spans are {row, start, end} with rows and frames made zero-based: object 0 at layer 1, frames
  // 1 to 30, becomes {0, 0, 29}. Objects 2 and 3 join object 1, so row 1 holds a single span from
  // 0 to 29.
  EXPECT_EQ(objects(), (Spans{{0, 0, 29}, {1, 0, 29}, {2, 4, 8}}));

  const Edit::Object& first = *imported.getSceneLayer(0).objects.front();
  ASSERT_EQ(first.effects.size(), 3u);  // the source, the output it brings, the filter
  EXPECT_EQ(first.effects[1]->name, std::wstring(names::kDraw));
  EXPECT_EQ(first.effects[2]->name, std::wstring(names::kBlur));
  EXPECT_TRUE(first.effects[2]->disable);
  EXPECT_EQ(kvtest::number(*first.effects[2], L"Y").toString(), "3");
  EXPECT_EQ(first.camera, 0);
  // The trailing mode 1 of X=0,100,1 becomes the table's movement name, followed by a flags field
  // of 0.
  EXPECT_EQ(kvtest::number(*first.effects[0], L"X").toString(), "0.0,100.0,直線移動,0");

  const Edit::Object& chained = *imported.getSceneLayer(1).objects.front();
  // The chained objects start at frames 11 and 21, which are 10 and 20 frames after the first
  // object's start; these become the section offsets.
  EXPECT_EQ(chained.sectionOffsets, (std::vector<int32_t>{10, 20}));
  // Each chained object adds only its end value: object 2's start value 20 is dropped and 30
  // added, then object 3's 40 is dropped and 50 added.
  EXPECT_EQ(values(chained, L"X"), (std::vector<double>{0, 10, 30, 50}));
  EXPECT_EQ(values(chained, L"Y"), (std::vector<double>{1}));  // no movement: one value, kept
  EXPECT_EQ(chained.group, nullptr);  // the third object's group went with it

  // The filter's type=3 is looked up in the script-host table, giving blur with its Y value kept.
  const Edit::Object& filter = *imported.getSceneLayer(2).objects.front();
  EXPECT_EQ(filter.effects.front()->name, std::wstring(names::kBlur));
  EXPECT_EQ(kvtest::number(*filter.effects.front(), L"Y").toString(), "7");
  ASSERT_NE(first.group, nullptr);
  EXPECT_EQ(first.group, filter.group);
  // Objects 0 and 4 share group=1; object 3's group=1 was dropped with the chain, so the group has
  // two members.
  EXPECT_EQ(first.group->members.size(), 2u);
  // No undo step; the project has changed.
  EXPECT_EQ(imported.undoHistory.getStepCount(), 0);
  EXPECT_TRUE(undo().modified);
}

// A chain flag joins an object to the one before it only when both are on the same layer and the
// second starts right after the first ends.
TEST_F(StoImportTest, ChainsJoinOnlyAdjacentObjectsOfOneLayer) {
  const std::wstring text = header() + object(0, L"layer=1\r\nstart=1\r\nend=10\r\n") +
                            object(1, L"layer=2\r\nstart=11\r\nend=20\r\nchain=1\r\n") +  // another layer
                            object(2, L"layer=2\r\nstart=22\r\nend=30\r\nchain=1\r\n") +  // a gap of one frame
                            object(3, L"layer=4\r\nstart=1\r\nend=1\r\n") +
                            object(4, L"layer=4\r\nstart=2\r\nend=2\r\nchain=1\r\n");  // no room for a point
  ASSERT_TRUE(edit().importStoScene(file("chains.sto", text)));
  // Layer 4 becomes row 3. Objects 3 and 4 are adjacent on one layer, yet a one-frame object
  // leaves no frame for a section point, so both stay one-frame objects.
  EXPECT_EQ(objects(), (Spans{{0, 0, 9}, {1, 10, 19}, {1, 21, 29}, {3, 0, 0}, {3, 1, 1}}));
  EXPECT_TRUE(loop.drain().empty());
}

TEST_F(StoImportTest, BadObjectsAreLeftOutAndTheUserToldOnce) {
  // Each case is one object section that the import must leave out while still making the scene.
  struct Case {
    const char* label;
    std::wstring keys;
    std::wstring effect;
    std::string raw;  // bytes after the text
  } cases[] = {
      {"layer 0", L"layer=0\r\nstart=1\r\nend=5\r\n", L"_name=画像ファイル\r\n", ""},
      {"negative layer", L"layer=-3\r\nstart=1\r\nend=5\r\n", L"_name=画像ファイル\r\n", ""},
      {"layer beyond the rows", L"layer=10001\r\nstart=1\r\nend=5\r\n", L"_name=画像ファイル\r\n", ""},
      {"start 0", L"layer=1\r\nstart=0\r\nend=5\r\n", L"_name=画像ファイル\r\n", ""},
      {"negative end", L"layer=1\r\nstart=-2147483648\r\nend=-5\r\n", L"_name=画像ファイル\r\n", ""},
      {"end before start", L"layer=1\r\nstart=9\r\nend=5\r\n", L"_name=画像ファイル\r\n", ""},
      {"frame beyond int", L"layer=1\r\nstart=1\r\nend=99999999999\r\n", L"_name=画像ファイル\r\n", ""},
      {"no start", L"layer=1\r\nend=5\r\n", L"_name=画像ファイル\r\n", ""},
      {"unknown effect", L"layer=1\r\nstart=1\r\nend=5\r\n", L"_name=無い効果\r\n", ""},
      {"broken bytes", L"layer=1\r\nstart=1\r\nend=5\r\n", L"_name=", "\x82\r\n"},
      {"no effect name", L"layer=1\r\nstart=1\r\nend=5\r\n", L"X=1\r\n", ""},
      {"filter without overlay", L"layer=1\r\nstart=1\r\nend=5\r\n", L"_name=ぼかし\r\n", ""},
      {"script host without type", L"layer=1\r\nstart=1\r\nend=5\r\n", L"_name=アニメーション効果\r\n", ""},
      {"script host number not in the table", L"layer=1\r\nstart=1\r\nend=5\r\n",
       L"_name=カメラ効果\r\ntype=9\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Cleared per case so each import's announcements are counted alone.
    announced.clear();
    // A good object before and after the bad one.
    const std::wstring text = header() + object(0, L"layer=1\r\nstart=1\r\nend=5\r\n") +
                              object(2, L"layer=2\r\nstart=1\r\nend=5\r\n");
    // The bad section is numbered 1, between the good ones, but written last, so a case's raw
    // bytes end the file inside its effect section.
    const std::wstring bad = L"[1]\r\n" + c.keys + L"[1.0]\r\n" + c.effect;
    kvtest::writeFile(dir.file("bad.sto"), System::wideToAnsi(text + bad) + c.raw);
    ASSERT_TRUE(edit().importStoScene(System::utf8ToWide(dir.file("bad.sto"))));
    // One bad section gives a single partial-failure message, and both good objects still import
    // on rows 0 and 1.
    EXPECT_EQ(loop.drain(), std::vector<std::wstring>{kPartly});
    EXPECT_EQ(objects(), (Spans{{0, 0, 4}, {1, 0, 4}}));
    // The scene is made and announced once even though one object was left out.
    EXPECT_EQ(announced.size(), 1u);
  }
  // A huge frame number that fits is kept as it is.
  const std::wstring text = header() + object(0, L"layer=1\r\nstart=2147483647\r\nend=2147483647\r\n");
  ASSERT_TRUE(edit().importStoScene(file("late.sto", text)));
  EXPECT_EQ(objects(), (Spans{{0, 2147483646, 2147483646}}));
  EXPECT_TRUE(loop.drain().empty());
}

TEST_F(StoImportTest, AFileWithoutAUsableHeaderMakesNoScene) {
  struct Case {
    const char* label;
    std::wstring text;
    std::string raw;
  } cases[] = {
      {"no header", L"[0]\r\nlayer=1\r\nstart=1\r\nend=5\r\n", ""},
      {"empty header", L"[strata]\r\n[0]\r\nlayer=1\r\n", ""},
      {"no width", L"[strata]\r\nheight=360\r\nrate=30\r\nscale=1\r\n", ""},
      {"zero rate", L"[strata]\r\nwidth=640\r\nheight=360\r\nrate=0\r\nscale=1\r\n", ""},
      {"negative audio rate", L"[strata]\r\nwidth=640\r\nheight=360\r\nrate=30\r\nscale=1\r\naudio_rate=-1\r\n", ""},
      {"broken bytes", L"[strata]\r\nwidth=640\r\nheight=360\r\nrate=30\r\nscale=", "\x81\r\n"},
      {"not ini text", L"", std::string("\x00\xff\xfe\x01", 4)},
  };
  // Makes scene 0 current, so each failing case can check that the current scene stays 0.
  edit().updateScene(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kvtest::writeFile(dir.file("head.sto"), System::wideToAnsi(c.text) + c.raw);
    announced.clear();
    // Each case must return false, queue the failure message, add no scene and announce nothing.
    EXPECT_FALSE(edit().importStoScene(System::utf8ToWide(dir.file("head.sto"))));
    EXPECT_EQ(loop.drain(), std::vector<std::wstring>{kFailed});
    EXPECT_EQ(sceneIds(), std::vector<int32_t>{0});
    EXPECT_EQ(scene().id, 0);
    EXPECT_TRUE(announced.empty());
  }
  // A file that does not exist fails the same way.
  EXPECT_FALSE(edit().importStoScene(System::utf8ToWide(dir.file("missing.sto"))));
  EXPECT_EQ(loop.drain(), std::vector<std::wstring>{kFailed});
  // A header alone is an empty scene named by the file, or by its id when the file has no name part.
  ASSERT_TRUE(edit().importStoScene(file(".sto", header())));
  EXPECT_TRUE(loop.drain().empty());
  EXPECT_EQ(scene().name, L"Scene1");
  EXPECT_TRUE(objects().empty());
}

TEST_F(StoImportTest, ManyObjectsImport) {
  std::wstring text = header();
  constexpr int kCount = 100000;
  for (int n = 0; n < kCount; ++n) {
    const int layer = n % 100 + 1;
    // Layers cycle through 1 to 100, and each next hundred objects start 10 frames later: the last
    // object, n = 99999, is on layer 100 and runs from frame 9991 to 10000.
    const int start = n / 100 * 10 + 1;
    text += object(n, L"layer=" + std::to_wstring(layer) + L"\r\nstart=" + std::to_wstring(start) + L"\r\nend=" +
                          std::to_wstring(start + 9) + L"\r\n");
  }
  ASSERT_TRUE(edit().importStoScene(file("many.sto", text)));
  EXPECT_TRUE(loop.drain().empty());
  EXPECT_EQ(objects().size(), static_cast<size_t>(kCount));
  // The last frame, 10000, made zero-based, gives the scene length 9999.
  EXPECT_EQ(scene().length, 9999);
}

TEST(ProjectConvertTest, TrackValuesTakeTheMovementAndFlagsOfTheirMode) {
  System::ServiceRef<Setting::SettingService> settings;
  System::IniFile& tables = settings->getEffectStore();
  // Clears the store so that only the three entries below exist.
  tables.clear();
  tables.getValue("OldScript.trackmode", "1").text = "直線移動";
  tables.getValue("OldScript.trackmode", "SingleSection").text = "2";
  tables.getValue("OldScript.trackmode", "2").text = "補間移動";
  // The cases show that a value with a mode field becomes start, end, movement name and flags, and
  // that a mode missing from the table gives an empty name. Text after "@" is taken as the name
  // for mode 15, with a value after it becoming the parameter, but is ignored for mode 1. Values
  // with one or two fields pass through unchanged.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"0,100,1", "0,100,直線移動,0"},
      {"0,100,65", "0,100,直線移動,1"},
      {"0,100,33", "0,100,直線移動,2"},
      {"0,100, 2", "0,100,補間移動,4"},
      {"0,100,15@script,2", "0,100,script,0|2"},
      {"0,100,1@ignored", "0,100,直線移動,0"},
      {"0,100,7", "0,100,,0"},
      {"1.5,2", "1.5,2"},
      {"5", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Edit::ProjectConvert::convertTrackValue(c.text), c.expected) << c.text;
  // A mode field that is not a number, or is empty, throws invalid_argument rather than yielding a
  // value.
  EXPECT_THROW(Edit::ProjectConvert::convertTrackValue("0,100,x"), std::invalid_argument);
  EXPECT_THROW(Edit::ProjectConvert::convertTrackValue("0,100,"), std::invalid_argument);
  // Leaves the shared store empty for later tests.
  tables.clear();
}

}  // namespace
