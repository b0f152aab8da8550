/*
 * Tests the builders that fill popup menus from the effect, movement, preset and font registries.
 * Each case either renders a filled menu as text lines, where sub-menu items are indented,
 * sub-menus end in " >" and marks appear in brackets, or scripts the prompt to pick an item by its
 * path of captions and then shows the popup. Choices that edit the project are wrapped in
 * expectOneStep, and the resulting object chains or values are compared afterwards. Cases tune the
 * registry's labels and hide flags first, because the builders read those entries when they build.
 */
#include "component/editor/menu/ListPopupMenu.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "edit/CommandTestSupport.h"
#include "effect/MovementBase.h"
#include "media/draw/Direct2DService.h"
#include "platform/qt/QtApplication.h"
#include "support/TestEnv.h"
#include "system/TranslateService.h"
#include "window/WindowTest.h"
#include "window/menu/PopupMenu.h"

namespace {

using Lines = std::vector<std::string>;
namespace names = kvtest::names;

// A control of the one type besides scene changes that the control menu switches between.
constexpr wchar_t kMixer[] = L"ミキサー制御";
using Mixer = kvtest::Control<kMixer, 1, 3>;

// Menus are widgets: the toolkit's application must be the widget one before any service makes another.
struct Widgets {
  Widgets() { Platform::QtApplication::ensureWidgets(); }
};

// The stand-in registry (no aliases, no labels) with a menu to build into and a prompt that answers it.
class ListPopupMenuTest : private Widgets, public kvtest::CommandTest {
 protected:
  // Registered when the fixture is built, so the mixer control appears in every case's lists, such
  // as the last top-level line of the object menu.
  ListPopupMenuTest() { registry->registerEffect<Mixer>(); }

  // Returns the registry's own entry, so label and hide changes made here are what the builders
  // read.
  Effect::EffectDefine& entry(const wchar_t* name) { return registry->findEffect(name); }
  void label(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> labels) {
    for (const auto& [name, text] : labels) entry(name).label = text;
  }
  // The menu a builder fills, as lines.
  static Lines build(const std::function<void(Window::BaseMenu&)>& fill) {
    // The popup is local, so its lines are read before it goes at the end of the call.
    Window::PopupMenu popup;
    fill(popup);
    return kvtest::menuLines(*popup.menu);
  }
  // Fills a popup and chooses the item at a path of captions, as the user does.
  void choose(const std::function<void(Window::BaseMenu&)>& fill, const std::wstring& path) {
    Window::PopupMenu popup;
    fill(popup);
    // The prompt answers the popup's run with the id of the item at the path; it is reset
    // afterwards so a later show is not answered with a stale path.
    prompt.chooseMenuItem = [path](Platform::NativeMenu& menu) { return kvtest::menuItemId(menu, path); };
    popup.show();
    prompt.chooseMenuItem = nullptr;
  }
  // An object whose chain starts with the named effect (an input gets its output).
  std::shared_ptr<Edit::Object> objectOf(const wchar_t* effect, int32_t layer = 0) {
    // The new object's chain holds more than the named effect: an image object's chain is image,
    // then the standard draw effect, as the filter cases show.
    return add(effect, layer, 0, 99);
  }

  kvtest::ScriptedPrompt prompt;
};

// Both "メディア" and "素材" translate to "Media", so image, movie and text merge into one sub-menu in
// list order. "制御" has no translation and keeps its caption. Sound is hidden, so no "音" sub-menu
// appears.
TEST_F(ListPopupMenuTest, ObjectMenuGroupsByTranslatedLabelInListOrderAndLeavesHiddenEntriesOut) {
  label({{names::kImage, L"メディア"},
         {names::kSound, L"音"},
         {names::kMovie, L"メディア"},
         {names::kText, L"素材"},
         {names::kGroup, L"制御"},
         {names::kCamera, L"制御"}});
  entry(names::kSound).hide = 1;  // the only entry of its label: no sub-menu
  entry(names::kSceneChange).hide = 1;
  // Translation is switched on only around the build and the service released after it, so other
  // cases see untranslated captions.
  auto& translate = System::Service<Translate::TranslateService>::acquire();
  translate.effect.map[L"メディア"] = L"Media";
  translate.effect.map[L"素材"] = L"Media";
  Translate::TranslateService::active = true;
  const Lines lines = build([](Window::BaseMenu& menu) { Menu::insertObjectMenu(menu, 0, 0, Menu::kObjectSelector); });
  Translate::TranslateService::active = false;
  System::Service<Translate::TranslateService>::release();

  // Unlabelled entries such as figure, particle output and the mixer sit at the top level in list
  // order, mixed with the sub-menus.
  EXPECT_EQ(lines, (Lines{"Media >", "  画像ファイル", "  動画ファイル", "  テキスト", "図形", "パーティクル出力",
                          "制御 >", "  グループ制御", "  カメラ制御", "ミキサー制御"}));
  // An empty list leaves the menu empty.
  for (const wchar_t* name : {names::kBlur, names::kVolume, names::kMosaic, names::kEcho, names::kLens,
                              names::kFragile, names::kPosition})
    entry(name).hide = 1;
  // Every filter entry is now hidden, so the filter list is empty and no item or separator is
  // added.
  EXPECT_TRUE(build([](Window::BaseMenu& menu) { Menu::insertObjectMenu(menu, 0, 0, Menu::kFilterSelector); }).empty());
}

TEST_F(ListPopupMenuTest, ChoosingAnObjectEntryCreatesItAtTheLayerAndFrame) {
  // A label held by a single visible entry still makes a sub-menu, hence the path "図形/図形".
  label({{names::kFigure, L"図形"}});
  expectOneStep([&] {
    choose([](Window::BaseMenu& menu) { Menu::insertObjectMenu(menu, 3, 40, Menu::kObjectSelector); },
           L"図形/図形");
  });
  // The object is created at the layer (3) and frame (40) passed to the builder.
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(std::get<0>(objects()[0]), 3);
  EXPECT_EQ(std::get<1>(objects()[0]), 40);
  const auto& chain = scene().getSceneLayer(3).objects[0]->effects;
  // Like objectOf, creation puts a second effect after the chosen input.
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(std::wstring(chain[0]->name), names::kFigure);
}

TEST_F(ListPopupMenuTest, EffectMenuChecksTheInputOrOutputAndItsLabelGroup) {
  label({{names::kMovie, L"メディア"}, {names::kImage, L"メディア"}});
  const auto movie = objectOf(names::kMovie);
  const auto blur = objectOf(names::kBlur, 1);
  // Selector 1 gives the input list and selector 2 the output list, judging by the lines expected
  // below.
  const auto lines = [](const std::shared_ptr<Edit::Object>& object, uint8_t selector) {
    return build([&](Window::BaseMenu& menu) { Menu::insertEffectMenu(menu, object, selector, 0, nullptr); });
  };
  // The movie input is marked, and so is the sub-menu of its label group.
  EXPECT_EQ(lines(movie, 1), (Lines{"メディア [checked] [radio] >", "  画像ファイル", "  動画ファイル [checked] [radio]",
                                     "音声ファイル", "図形", "テキスト"}));
  // The output that follows the movie input is the one marked.
  EXPECT_EQ(lines(movie, 2), (Lines{"標準描画", "音声再生", "映像再生 [checked] [radio]", "パーティクル出力"}));
  // The first effect is no input: nothing is checked.
  EXPECT_EQ(lines(blur, 2), (Lines{"標準描画", "音声再生", "映像再生", "パーティクル出力"}));
}

TEST_F(ListPopupMenuTest, EffectMenuOffersTheFiltersThatSuitTheMedium) {
  entry(names::kVolume).label = L"";  // the real audio fade's category
  const struct {
    uint8_t medium;
    Lines filters;
  } cases[] = {
      {0, {"ぼかし", "音量フェード", "モザイク", "エコー", "カメラ効果", "書き出し失敗", "座標移動"}},
      {1, {"ぼかし", "モザイク", "エコー", "書き出し失敗", "座標移動"}},
      {2, {"音量フェード", "エコー"}},
      {3, {"ぼかし", "音量フェード", "モザイク", "エコー", "書き出し失敗", "座標移動"}},
      {4, {"カメラ効果"}},
  };
  // Each medium value is paired with the filters expected for it; the streamed medium names the
  // failing case.
  for (const auto& c : cases) {
    EXPECT_EQ(build([&](Window::BaseMenu& menu) {
                Menu::insertEffectMenu(menu, nullptr, Menu::kFilterSelector, c.medium, nullptr);
              }),
              c.filters)
        << "medium " << int(c.medium);
  }
}

// The filter is inserted right after the reference effect (mosaic), not at the chain's end.
TEST_F(ListPopupMenuTest, ChoosingAFilterAddsItAfterTheReferenceEffect) {
  const auto object = objectOf(names::kImage);
  const auto first = object->addEffect(names::kMosaic, nullptr);
  object->addEffect(names::kFragile, nullptr);
  expectOneStep([&] {
    choose([&](Window::BaseMenu& menu) { Menu::insertEffectMenu(menu, object, Menu::kFilterSelector, 1, first); },
           L"ぼかし");
  });
  std::vector<std::wstring> chain;
  for (const auto& effect : object->effects) chain.push_back(effect->name);
  // Image and draw come from objectOf; blur lands between mosaic and fragile.
  EXPECT_EQ(chain, (std::vector<std::wstring>{names::kImage, names::kDraw, names::kMosaic, names::kBlur,
                                              names::kFragile}));
}

// All six filters share label "X", but position is hidden, so no switch menu lists it.
TEST_F(ListPopupMenuTest, SwitchMenusListTheSameLabelAndACompatibleMedium) {
  label({{names::kBlur, L"X"}, {names::kMosaic, L"X"}, {names::kEcho, L"X"}, {names::kVolume, L"X"},
         {names::kLens, L"X"}, {names::kPosition, L"X"}});
  entry(names::kPosition).hide = 1;
  const auto object = objectOf(names::kImage);
  const auto filter = [&](const wchar_t* current) {
    // A fresh effect outside the object's chain is enough: the item marked is the one whose name
    // matches it.
    const auto effect = registry->createEffect(current);
    return build([&](Window::BaseMenu& menu) { Menu::insertFilterEffectMenu(menu, object, effect); });
  };
  // A video filter's menu holds the video and both-media filters of its label; a both-media filter's menu also
  // holds the audio ones; a camera filter only camera filters.
  EXPECT_EQ(filter(names::kBlur), (Lines{"ぼかし [checked] [radio]", "モザイク [radio]", "エコー [radio]"}));
  EXPECT_EQ(filter(names::kEcho),
            (Lines{"ぼかし [radio]", "音量フェード [radio]", "モザイク [radio]", "エコー [checked] [radio]"}));
  EXPECT_EQ(filter(names::kLens), (Lines{"カメラ効果 [checked] [radio]"}));
  // Without a label: the other unlabelled filters of a suiting medium.
  EXPECT_EQ(filter(names::kFragile), (Lines{"書き出し失敗 [checked] [radio]"}));

  // The input switch menu lists the input types with the current input marked.
  EXPECT_EQ(build([&](Window::BaseMenu& menu) { Menu::insertInputEffectMenu(menu, object, object->effects[0]); }),
            (Lines{"画像ファイル [checked] [radio]", "動画ファイル [radio]", "図形 [radio]", "テキスト [radio]"}));
}

// The switch keeps the filter's place: blur becomes mosaic before fragile, in one step.
TEST_F(ListPopupMenuTest, ChoosingAFilterSwitchReplacesTheCurrentFilterInPlace) {
  label({{names::kBlur, L"X"}, {names::kMosaic, L"X"}});
  const auto object = objectOf(names::kImage);
  const auto blur = object->addEffect(names::kBlur, nullptr);
  object->addEffect(names::kFragile, nullptr);
  expectOneStep(
      [&] { choose([&](Window::BaseMenu& menu) { Menu::insertFilterEffectMenu(menu, object, blur); }, L"モザイク"); });
  std::vector<std::wstring> chain;
  for (const auto& effect : object->effects) chain.push_back(effect->name);
  EXPECT_EQ(chain, (std::vector<std::wstring>{names::kImage, names::kDraw, names::kMosaic, names::kFragile}));
}

// Group and camera share the "制御" label but are left out: only scene change and the mixer are
// offered.
TEST_F(ListPopupMenuTest, ControlMenuSwitchesOnlyBetweenTheMixingAndSceneChangeTypes) {
  label({{names::kGroup, L"制御"}, {names::kCamera, L"制御"}, {names::kSceneChange, L"制御"}, {kMixer, L"制御"}});
  const auto object = objectOf(names::kSceneChange);
  EXPECT_EQ(build([&](Window::BaseMenu& menu) { Menu::insertControlEffectMenu(menu, object, object->effects[0]); }),
            (Lines{"シーンチェンジ [checked] [radio]", "ミキサー制御 [radio]"}));
}

TEST_F(ListPopupMenuTest, MovementMenuChecksTheCurrentMovementAndItsGroup) {
  const auto object = objectOf(names::kBlur);
  // The "X" number of the blur effect is the item whose movement the menu shows and sets.
  Effect::EffectItemNumber& x = kvtest::number(*object->effects[0], L"X");
  // Labelling two movements groups them under a "直線" sub-menu.
  registry->findMovement(L"直線移動").label = L"直線";
  registry->findMovement(L"直線移動(時間制御)").label = L"直線";
  const auto lines = [&] { return build([&](Window::BaseMenu& menu) { Menu::insertMovementMenu(menu, object, x); }); };
  // Unlabelled current movement: only its item is marked.
  EXPECT_EQ(lines(), (Lines{"移動無し [checked] [radio]", "直線 >", "  直線移動", "  直線移動(時間制御)", "補間移動",
                            "補間移動(時間制御)", "ランダム移動", "瞬間移動"}));

  expectOneStep([&] {
    choose([&](Window::BaseMenu& menu) { Menu::insertMovementMenu(menu, object, x); }, L"直線/直線移動(時間制御)");
  });
  // The choice replaces the item's movement; after it, both the group and the chosen item are
  // marked.
  EXPECT_STREQ(x.movement->name, L"直線移動(時間制御)");
  EXPECT_EQ(lines(), (Lines{"移動無し", "直線 [checked] [radio] >", "  直線移動", "  直線移動(時間制御) [checked] [radio]",
                            "補間移動", "補間移動(時間制御)", "ランダム移動", "瞬間移動"}));

  // The item's own filter decides what is offered.
  x.movementListHook = [](std::vector<Effect::MovementDefine*>& list) {
    std::erase_if(list, [](Effect::MovementDefine* m) { return !m->movement->timeControl; });
  };
  EXPECT_EQ(lines(), (Lines{"直線 [checked] [radio] >", "  直線移動(時間制御) [checked] [radio]", "補間移動(時間制御)"}));
}

TEST_F(ListPopupMenuTest, PresetMenuHandsTheChosenPresetsValuesOver) {
  kvtest::TempDir dir;
  // Two presets, one per CRLF line, as a name followed by four comma-separated values.
  kvtest::writeFile(dir.file("curves.params"), "ease=0.5,0,0.5,1\r\nsteep=0,0.9,0.1,1\r\n");
  auto& presets = registry->movementParamsManager;
  // Cleared first, so the menu holds only the two presets from this file.
  presets.params.clear();
  presets.registerMovementParams(System::utf8ToWide(dir.file("curves.params")), false);
  // Presets are named "name@file"; giving "steep" a label moves it into a sub-menu of that label.
  presets.findMovementParams(L"steep@curves")->label = L"急";
  std::vector<double> applied;
  const auto fill = [&](Window::BaseMenu& menu) {
    Menu::insertMovementParamsMenu(menu, [&](const std::vector<double>& values) { applied = values; });
  };
  EXPECT_EQ(build(fill), (Lines{"ease@curves", "急 >", "  steep@curves"}));
  choose(fill, L"急/steep@curves");
  // The callback receives the parsed values of the chosen preset, "0,0.9,0.1,1".
  EXPECT_EQ(applied, (std::vector<double>{0, 0.9, 0.1, 1}));
}

TEST_F(ListPopupMenuTest, FontMenuChecksOnlyAnExactlyEqualName) {
  System::ServiceRef<Media::Direct2DService> direct2D;
  const auto fonts = direct2D->fontManager.getFontMenuList();
  ASSERT_FALSE(fonts.empty());
  Media::FontDefine* font = fonts.front();
  // An empty label keeps the font at the top level, so it can be chosen by its display name alone.
  font->label = L"";
  const auto checkedCount = [&](const std::wstring& current) {
    int count = 0;
    for (const std::string& line :
         build([&](Window::BaseMenu& menu) { Menu::insertFontMenu(menu, [](Media::FontDefine&) {}, current); }))
      count += line.find("[checked]") != std::string::npos;
    return count;
  };
  EXPECT_EQ(checkedCount(font->name), 1);
  std::wstring upper = font->name;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  // Only checked when uppercasing changes the name; otherwise the case-sensitivity check would
  // compare equal strings.
  if (upper != font->name) {
    EXPECT_EQ(checkedCount(upper), 0);
  }
  // An empty current name marks nothing.
  EXPECT_EQ(checkedCount(L""), 0);

  std::wstring chosen;
  // The item is found by its display name, but the callback receives the entry whose name is
  // compared.
  choose([&](Window::BaseMenu& menu) {
    Menu::insertFontMenu(menu, [&](Media::FontDefine& entry) { chosen = entry.name; }, L"");
  }, font->getDisplayName());
  EXPECT_EQ(chosen, font->name);
}

}  // namespace
