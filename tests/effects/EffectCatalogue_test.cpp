#include <gtest/gtest.h>

#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "system/Text.h"
#include "effects/EffectsTestSupport.h"
#include "effects/basic/BasicInvert.h"
#include "effects/output/VideoOutput.h"

namespace {

using Effect::EffectBase;
using Catalogue = kvtest::CatalogueTest;

// Every class takes its catalogue number after the eight movements, whether or not the classes before it are
// built yet, so the default menu orders stay what they will be.
TEST_F(Catalogue, ClassesRegisterWithTheirCatalogueHeadersAndOrders) {
  struct Case {
    const wchar_t* name;
    int32_t order;
    uint8_t kind, media, type;
    const wchar_t* category;
    size_t items;
  } cases[] = {
      {L"標準描画", 16, 2, 1, 1, L"", 13},        {L"音声再生", 17, 2, 2, 2, L"", 2},
      {L"映像再生", 18, 2, 3, 3, L"", 14},        {L"基本出力", 19, 2, 1, 1, L"", 2},
      {L"座標", 75, 3, 1, 1, L"基本効果", 3},     {L"拡大率", 76, 3, 1, 1, L"基本効果", 4},
      {L"透明度", 77, 3, 1, 1, L"基本効果", 1},   {L"回転", 78, 3, 1, 1, L"基本効果", 3},
      {L"領域拡張", 79, 3, 1, 1, L"基本効果", 5}, {L"反転", 80, 3, 1, 1, L"基本効果", 5},
      {L"音量フェード", 81, 3, 2, 2, L"音声効果", 2}, {L"モノラル化", 82, 3, 2, 2, L"音声効果", 1},
      {L"音量調整", 83, 3, 2, 2, L"音声効果", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.name));
    Effect::EffectDefine& define = registry->findEffect(c.name);
    EXPECT_EQ(define.order, c.order);
    auto effect = create(c.name);
    ASSERT_TRUE(effect);
    EXPECT_TRUE(define.isSameEffect(*effect));
    EXPECT_EQ(effect->kind, c.kind);
    EXPECT_EQ(effect->media, c.media);
    EXPECT_EQ(effect->type, c.type);
    EXPECT_EQ(std::wstring(effect->category), c.category);
    EXPECT_EQ(effect->items.size(), c.items);
  }
  EXPECT_STREQ(registry->findEffect(L"標準描画").peekPrototype()->name, Effect::VideoOutput::kName);
  // A class is recognised by its name's text: a toolchain need not merge identical literals into one address.
  Effect::EffectDefine& output = registry->findEffect(L"標準描画");
  auto effect = create(L"標準描画");
  const std::wstring copy = effect->name;
  effect->name = copy.c_str();
  EXPECT_TRUE(output.isSameEffect(*effect));
  EXPECT_FALSE(output.isSameEffect(*create(L"反転")));
  EXPECT_FALSE(registry->findEffect(L"反転").isSameEffect(*effect));
}

TEST_F(Catalogue, NewInstancesHoldTheDeclaredDefaultsInOrder) {
  auto output = create(L"標準描画");
  const wchar_t* labels[] = {L"X",      L"Y",      L"Z",      L"中心X",  L"中心Y",  L"中心Z",   L"X軸回転",
                             L"Y軸回転", L"Z軸回転", L"拡大率", L"縦横比", L"透明度", L"合成モード"};
  for (size_t i = 0; i < std::size(labels); ++i) EXPECT_EQ(output->items[i]->label, labels[i]);
  auto& zoom = output->items[9]->to<Effect::EffectItemNumber>();
  EXPECT_EQ(zoom.valueAt(0), 100.0);
  EXPECT_EQ(zoom.maximum, 10000 * zoom.scale);
  EXPECT_EQ(output->items[12]->toString(), "通常");
  // The movie output adds its volume last.
  EXPECT_EQ(create(L"映像再生")->items.back()->label, L"音量");
  auto invert = create(L"反転");
  for (auto* item : invert->items) EXPECT_FALSE(item->to<Effect::EffectItemCheck>().value);
}

TEST_F(Catalogue, InstancesShareTheirClassResourceWithThePrototype) {
  auto prototype = std::dynamic_pointer_cast<Effect::BasicInvert>(registry->findEffect(L"反転").peekPrototype());
  ASSERT_TRUE(prototype && prototype->getCommonResource());
  auto a = make<Effect::BasicInvert>(L"反転");
  auto b = make<Effect::BasicInvert>(L"反転");
  EXPECT_EQ(a->getCommonResource(), prototype->getCommonResource());
  EXPECT_EQ(b->getCommonResource(), prototype->getCommonResource());
  const auto* resource = prototype->getCommonResource().get();
  a.reset();
  b.reset();
  EXPECT_EQ(prototype->getCommonResource().get(), resource);
}

// A blend mode stored as a text that is no option, or as a number, keeps the item's value; an item value past
// its limit is clamped as it is read.
TEST_F(Catalogue, StoredValuesBeyondTheLimitsAreClampedOrIgnored) {
  auto output = create(L"標準描画");
  auto& blend = output->items[12]->to<Effect::EffectItemSelect>();
  blend.fromString("99");
  EXPECT_EQ(blend.value, 0);
  blend.fromString("差分");
  EXPECT_EQ(blend.value, 12);
  auto& transparency = output->items[11]->to<Effect::EffectItemNumber>();
  transparency.fromString("-50");
  EXPECT_EQ(transparency.valueAt(0), 0.0);
  auto& rotation = output->items[8]->to<Effect::EffectItemNumber>();
  rotation.fromString("1000000000");
  EXPECT_EQ(rotation.valueAt(0), 3600.0);
}

}  // namespace
