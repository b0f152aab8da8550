/*
 * Checks how an effect writes its items as an INI section and reads them back. Source, Filter and
 * Empty are registered through a catalogue that the fixture installs before building its
 * EffectService, and the fixture removes the catalogue and the conversion hook afterwards.
 * roundTrip writes "Effect.N" sections, reloads them with IniFile, recreates each effect from its
 * effect.name value and calls loadIniSectionParameter. Further tests cover sections with missing
 * or bad values, legacy .sto sections whose keys are mapped through the settings store, and
 * per-effect default files that save, apply and reset.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectHooks.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "system/File.h"
#include "system/IniFile.h"
#include "system/Text.h"

namespace {

using Effect::EffectBase;

const Effect::EffectItemSelect::SharedList kBlend{{0, L"通常"}, {1, L"加算"}, {2, L"減算"}};

class Source : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"テスト画像";
  Source() : EffectBase(kName, 1, 1, 1, L"") {
    color.setColor(255, 255, 255);
    // Joins x and y in one link group; the round trip checks that a loaded x points at its own
    // instance's group.
    link = Effect::makeLinkedItems({&x, &y});
  }
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Source>(); }

  // Items register in declaration order, which is also the order of their lines in a written
  // section.
  Effect::EffectItemNumber x{items, L"X", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber y{items, L"Y", 0, -10000, 10000, 0.1};
  Effect::EffectItemNumber size{items, L"サイズ", 100, 0, 5000, 1};
  Effect::EffectItemCheck smooth{items, L"滑らかにする", true};
  Effect::EffectItemSelect blend{items, L"合成モード", 0, &kBlend};
  Effect::EffectItemText text{items, L"テキスト"};
  Effect::EffectItemString name{items, L"名前"};
  Effect::EffectItemColor color{items, L"色", Effect::EffectItem::kColorOrNone};
  Effect::EffectItemFile file{items, L"ファイル", L"All\0*.*\0\0"};
  Effect::EffectItemInteger seed{items, L"シード", 3};
  std::unique_ptr<Effect::LinkedItems> link;
};

class Filter : public EffectBase {
 public:
  static constexpr const wchar_t* kName = L"テストぼかし";
  Filter() : EffectBase(kName, 3, 1, 1, L"ぼかし") {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Filter>(); }
  Effect::EffectItemNumber range{items, L"範囲", 5, 0, 500, 1};
  Effect::EffectItemCheck fixed{items, L"サイズ固定"};
};

class Empty : public EffectBase {
 public:
  Empty() : EffectBase(L"空", 3, 1, 1, L"") {}
  std::shared_ptr<EffectBase> createInstance() override { return std::make_shared<Empty>(); }
};

class SectionTest : public ::testing::Test {
 protected:
  SectionTest() {
    // The catalogue is set before the service is built, because the registrations run when an
    // EffectService is constructed.
    Effect::EffectService::setCatalogue({[](Effect::EffectService& registry) {
                                           registry.registerEffect<Source>();
                                           registry.registerEffect<Filter>();
                                           registry.registerEffect<Empty>();
                                         },
                                         {},
                                         {}});
    registry = std::make_unique<Effect::EffectService>();
  }
  ~SectionTest() override {
    // The service is destroyed first, while its catalogue is still installed; then the catalogue
    // and hook are cleared so no later test inherits them.
    registry.reset();
    Effect::EffectService::setCatalogue({});
    Effect::EffectHooks::get().convertTrackValue = nullptr;
  }

  // Writes the chain as sections "Effect.0", "Effect.1" ... and reads it back by effect name.
  std::vector<std::shared_ptr<EffectBase>> roundTrip(const std::vector<std::shared_ptr<EffectBase>>& chain) {
    const std::wstring path = dir.wpath() + L"/chain.ini";
    {
      System::File file(path, System::File::kWriteExclusive);
      for (size_t i = 0; i < chain.size(); ++i) {
        const std::string header = "[Effect." + std::to_string(i) + "]\r\n";
        file.write(header.data(), header.size());
        chain[i]->saveIniSectionParameter(file);
      }
    }
    System::IniFile store;
    store.loadFile(path);
    std::vector<std::shared_ptr<EffectBase>> loaded;
    // Reading stops at the first missing index, and getSection("Effect", i) addresses the section
    // named "Effect.i".
    for (size_t i = 0; store.hasSection("Effect." + std::to_string(i)); ++i) {
      const auto section = store.getSection("Effect", static_cast<int>(i));
      auto effect = registry->createEffect(section.getValue("effect.name").toString());
      effect->loadIniSectionParameter(section);
      loaded.push_back(effect);
    }
    return loaded;
  }

  // Each item is compared both by text and by equals, and failures are labelled with the item's
  // label; b is taken to have at least as many items as a.
  static void expectSame(const EffectBase& a, const EffectBase& b) {
    ASSERT_EQ(a.name, b.name);
    EXPECT_EQ(a.disable, b.disable);
    EXPECT_EQ(a.hide, b.hide);
    EXPECT_EQ(a.lock, b.lock);
    for (size_t i = 0; i < a.items.size(); ++i) {
      EXPECT_EQ(a.items[i]->toString(), b.items[i]->toString()) << System::wideToUtf8(a.items[i]->label);
      EXPECT_TRUE(a.items[i]->equals(*b.items[i])) << System::wideToUtf8(a.items[i]->label);
    }
  }

  kvtest::TempDir dir;
  kvtest::FreshMainStore fresh;
  System::ServiceRef<Setting::SettingService> settings;
  std::unique_ptr<Effect::EffectService> registry;
};

TEST_F(SectionTest, ChainRoundTripsThroughItsSectionText) {
  auto source = std::dynamic_pointer_cast<Source>(registry->createEffect(Source::kName));
  // Track text: start, middle and end values, the movement name and a trailing parameter.
  source->x.fromString("1.5,-20.0,40.0,直線移動,3");
  source->y.fromString("0.0,5.0,9.5,直線移動,3");
  source->size.fromString("0,100,ランダム移動,4|7.5");
  source->smooth.value = false;
  source->blend.value = 2;
  // A literal backslash-n next to a real line break, plus '=', exercises the text item's escaping
  // inside an INI value.
  source->text.text = L"一行目\\n\n二行目=値";
  source->name.text = L"a=b;c";
  // An empty color text selects "no color", which must also survive the round trip.
  source->color.fromString("");
  source->file.path = L"/tmp/映像.mp4";
  source->seed.value = -7;
  source->lock = true;
  auto filter = registry->createEffect(Filter::kName);
  filter->disable = true;
  filter->hide = true;
  auto empty = registry->createEffect(L"空");

  const auto loaded = roundTrip({source, filter, empty});
  ASSERT_EQ(loaded.size(), 3u);
  expectSame(*source, *loaded[0]);
  expectSame(*filter, *loaded[1]);
  expectSame(*empty, *loaded[2]);
  auto& x = dynamic_cast<Source&>(*loaded[0]).x;
  // X has a step of 0.1, so 1.5, -20.0 and 40.0 are held as the integers 15, -200 and 400.
  EXPECT_EQ(x.values, (std::vector<int32_t>{15, -200, 400}));
  EXPECT_EQ(x.linkGroup, dynamic_cast<Source&>(*loaded[0]).link.get());

  // The written lines: name first, the flags that are set, then one line per item in declaration order.
  const std::string text = kvtest::readFile(System::wideToUtf8(dir.wpath()) + "/chain.ini");
  // Only set flags get lines: Filter has no lock line, and Empty, with no items, writes nothing
  // after its name.
  EXPECT_NE(text.find("[Effect.1]\r\neffect.name=テストぼかし\r\neffect.disable=1\r\ndisplay.hide=1\r\n範囲=5\r\n"
                      "サイズ固定=0\r\n[Effect.2]\r\neffect.name=空\r\n"),
            std::string::npos)
      << text;
}

TEST_F(SectionTest, ReadingKeepsWhatASectionDoesNotSay) {
  const std::wstring path = dir.wpath() + L"/e.ini";
  // Section A has a non-numeric size, an X track with "x" as a value, and a key no item has.
  // Section B gives effect.disable a non-integer value.
  kvtest::writeFile(System::wideToUtf8(path),
                    "[A]\r\neffect.name=テスト画像\r\nサイズ=abc\r\nX=1.0,x,直線移動,0\r\n名前=新\r\n無い項目=1\r\n"
                    "[B]\r\neffect.name=テストぼかし\r\neffect.disable=yes\r\n範囲=9\r\n");
  System::IniFile store;
  store.loadFile(path);
  auto source = std::dynamic_pointer_cast<Source>(registry->createEffect(Source::kName));
  // All flags start set, to show that missing flag lines clear them rather than leave them.
  source->disable = source->hide = source->lock = true;
  source->size.fromString("42");
  source->x.fromString("1.0,2.0,直線移動,1");
  kvtest::LogCapture log;
  source->loadIniSectionParameter(store.getSection("A"));
  // No flag lines: all flags clear. Rejected values keep the item's value; a missing key keeps the instance's.
  EXPECT_FALSE(source->disable || source->hide || source->lock);
  EXPECT_EQ(source->size.toString(), "42");
  EXPECT_EQ(source->x.toString(), "1.0,2.0,直線移動,1");
  EXPECT_EQ(source->name.text, L"新");
  EXPECT_EQ(source->seed.value, 3);
  int warnings = 0;
  for (const auto& record : log.records()) {
    if (record.level == "WARN" && record.place == "Effect::EffectBase::loadIniSectionParameter") ++warnings;
  }
  // Exactly two warnings come from this method, matching the two rejected values.
  EXPECT_EQ(warnings, 2);

  // A flag that is no integer fails the whole section.
  auto filter = registry->createEffect(Filter::kName);
  // Unlike a bad item value, which only warns, a bad flag aborts the load with an exception.
  EXPECT_THROW(filter->loadIniSectionParameter(store.getSection("B")), std::runtime_error);
}

TEST_F(SectionTest, LegacyExchangeSectionsMapNamesAndSkipBadKeys) {
  // In the effect store, the section "OldScript.<effect name>" maps a legacy key to an item label,
  // here "smooth" to 滑らかにする.
  settings->getEffectStore().getValue("OldScript.テスト画像", "smooth").text = "滑らかにする";
  // The hook rewrites legacy track text by replacing everything after the last comma:
  // "10.0,20.0,1" becomes "10.0,20.0,直線移動,0".
  Effect::EffectHooks::get().convertTrackValue = [](const std::string& track) {
    const size_t mode = track.rfind(',');
    return track.substr(0, mode) + ",直線移動,0";
  };
  const std::wstring path = dir.wpath() + L"/scene.sto";
  kvtest::writeFile(System::wideToUtf8(path),
                    System::wideToAnsi(L"[0.0]\r\n_name=画像\r\n_disable=1\r\nX=10.0,20.0,1\r\nsmooth=0\r\n"
                                       L"合成モード=2\r\n色=ff0000\r\nシード=x\r\nunknown=5\r\n"));
  System::IniFile store;
  store.loadFile(path, false, true);
  auto source = std::dynamic_pointer_cast<Source>(registry->createEffect(Source::kName));
  source->hide = true;
  kvtest::LogCapture log;
  source->loadStoSectionParameter(store.getSection("0.0"));
  EXPECT_TRUE(source->disable);
  // A .sto section only sets the flags it names; hide has no line, so it keeps true.
  EXPECT_TRUE(source->hide);  // untouched
  EXPECT_EQ(source->x.toString(), "10.0,20.0,直線移動,0");
  EXPECT_FALSE(source->smooth.value);  // found through the legacy-parameter table
  EXPECT_EQ(source->blend.value, 2);
  EXPECT_EQ(source->color.toString(), "ff0000");
  EXPECT_EQ(source->seed.value, 3);
  EXPECT_EQ(log.records().size(), 1u);
  EXPECT_TRUE(log.contains("WARN", "Effect::EffectBase::loadStoSectionParameter",
                           System::wideToUtf8(L"ini file effect parameter invalid. [テスト画像](シード)")));
}

TEST_F(SectionTest, PerEffectDefaultsApplyToNewEffectsUntilReset) {
  Effect::EffectDefine& entry = registry->findEffect(Filter::kName);
  auto edited = registry->createEffect(Filter::kName);
  edited->items[0]->fromString("77");
  edited->disable = true;
  // The default file is a single Effect.0 section that includes the set disable flag, as the
  // expected text shows.
  entry.saveDefaultFile(*edited);
  EXPECT_TRUE(System::File::exists(entry.getDefaultFilePath()));
  EXPECT_EQ(kvtest::readFile(System::wideToUtf8(entry.getDefaultFilePath())),
            "[Effect.0]\r\neffect.name=テストぼかし\r\neffect.disable=1\r\n範囲=77\r\nサイズ固定=0\r\n");
  entry.saveDefaultFile(*registry->createEffect(Source::kName));  // another class: ignored

  // A new effect takes the declared defaults from createInstance and the user's from the prototype.
  auto added = registry->createEffect(Filter::kName);
  // createEffect gives the declared default 5; the user's saved 77 arrives only when the prototype
  // is applied with setItemData.
  EXPECT_EQ(added->items[0]->toString(), "5");
  added->setItemData(*entry.getPrototype());
  EXPECT_EQ(added->items[0]->toString(), "77");
  EXPECT_FALSE(added->disable);  // flags are never copied
  // setItemData copies item values only between effects of the same class and throws otherwise.
  EXPECT_THROW(added->setItemData(*registry->createEffect(Source::kName)), std::runtime_error);

  // Reset deletes the file and returns the prototype to the declared defaults, so a fresh effect
  // gets 5 again.
  entry.resetDefaultFile(*added);
  EXPECT_FALSE(System::File::exists(entry.getDefaultFilePath()));
  auto fresh = registry->createEffect(Filter::kName);
  fresh->setItemData(*entry.getPrototype());
  EXPECT_EQ(fresh->items[0]->toString(), "5");

  // A save that fails part-way keeps the previous file.
  Effect::EffectDefine& sourceEntry = registry->findEffect(Source::kName);
  auto source = registry->createEffect(Source::kName);
  sourceEntry.saveDefaultFile(*source);
  const std::string sourcePath = System::wideToUtf8(sourceEntry.getDefaultFilePath());
  const std::string saved = kvtest::readFile(sourcePath);
  // 999 is no value in kBlend, so the item's toString throws and the save stops partway.
  static_cast<Source&>(*source).blend.value = 999;  // no such option: the item cannot be written
  EXPECT_THROW(sourceEntry.saveDefaultFile(*source), std::exception);
  EXPECT_EQ(kvtest::readFile(sourcePath), saved);
}

}  // namespace
