#include <gtest/gtest.h>

#include <string>

#include "effect/EffectItemColor.h"
#include "effect/EffectItemSelect.h"
#include "effects/EffectsTestSupport.h"
#include "effects/blur/BokashiFilter.h"
#include "effects/key/ChromaKeyFilter.h"
#include "system/Text.h"

namespace {

using Catalogue = kvtest::CatalogueTest;

// The blur, light, colour and key filters: their catalogue numbers, categories and items in order.
TEST_F(Catalogue, FiltersRegisterWithTheirHeadersAndItems) {
  struct Case {
    const wchar_t* name;
    int32_t order;
    const wchar_t* category;
    const wchar_t* labels;
  } cases[] = {
      {L"色調補正", 26, L"色調整", L"明るさ,コントラスト,色相,輝度,彩度,飽和する"},
      {L"グラデーション", 27, L"色調整", L"強さ,中心X,中心Y,角度,幅,合成モード,形状,開始色,終了色"},
      {L"単色化", 28, L"色調整", L"強さ,色,輝度を保持する"},
      {L"特定色域変換", 29, L"色調整", L"色相範囲,彩度範囲,境界補正,変換前の色,変換後の色,色彩補正"},
      {L"ぼかし", 34, L"ぼかし", L"範囲,縦横比,光の強さ,サイズ固定"},
      {L"レンズブラー", 35, L"ぼかし", L"範囲,光の強さ,形状,サイズ固定"},
      {L"放射ブラー", 36, L"ぼかし", L"範囲,X,Y,サイズ固定"},
      {L"方向ブラー", 37, L"ぼかし", L"範囲,角度,サイズ固定"},
      {L"境界ぼかし", 38, L"ぼかし", L"範囲,縦横比,透明度の境界をぼかす"},
      {L"グロー", 39, L"光効果", L"強さ,拡散,角度,しきい値,比率,ぼかし,形状,光色,光成分のみ,サイズ固定"},
      {L"発光", 40, L"光効果", L"強さ,拡散,しきい値,拡散速度,光色,サイズ固定"},
      {L"閃光", 41, L"光効果", L"強さ,X,Y,合成モード,光色,サイズ固定"},
      {L"拡散光", 42, L"光効果", L"強さ,拡散,サイズ固定"},
      {L"ライト", 43, L"光効果", L"強さ,拡散,比率,逆光,色"},
      {L"色ずれ", 44, L"光効果", L"ずれ幅,角度,強さ,色ずれの種類"},
      {L"クロマキー", 48, L"抽出", L"色相範囲,彩度範囲,境界補正,基準色,色彩補正,透過補正"},
      {L"ルミナンスキー", 49, L"抽出", L"基準輝度,輝度範囲,モード"},
      {L"カラーキー", 50, L"抽出", L"輝度範囲,色差範囲,境界補正,基準色"},
      {L"エッジ抽出", 51, L"抽出", L"強さ,しきい値,色,輝度エッジを抽出,透明度エッジを抽出"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(System::wideToUtf8(c.name));
    EXPECT_EQ(registry->findEffect(c.name).order, c.order);
    auto effect = create(c.name);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->kind, 3);
    EXPECT_EQ(effect->media, 1);
    EXPECT_EQ(effect->type, 1);
    EXPECT_EQ(std::wstring(effect->category), c.category);
    std::wstring labels;
    for (auto* item : effect->items) labels += (labels.empty() ? L"" : L",") + item->label;
    EXPECT_EQ(labels, c.labels);
  }
  // Defaults that are easy to get wrong: the glow starts at its four-ray cross, colours that may be none start
  // as none where declared so, and the gradation starts white.
  EXPECT_EQ(create(L"グロー")->items[6]->toString(), "クロス(4本)");
  EXPECT_EQ(create(L"グロー")->items[7]->toString(), "");
  EXPECT_EQ(create(L"グラデーション")->items[7]->toString(), "ffffff");
  EXPECT_EQ(create(L"グラデーション")->items[8]->toString(), "");
  EXPECT_EQ(create(L"特定色域変換")->items[4]->toString(), "ffffff");
  EXPECT_EQ(create(L"ライト")->items[4]->toString(), "ffffff");
  EXPECT_EQ(create(L"ルミナンスキー")->items[2]->toString(), "暗い部分を透過");
}

// Other effects borrow the blur stage and the key map from the registered prototypes.
TEST_F(Catalogue, TheSharedStagesAreReachedThroughThePrototypes) {
  auto blur = Effect::BokashiFilter::prototype();
  ASSERT_TRUE(blur && blur->getCommonResource());
  EXPECT_EQ(blur, registry->findEffect(L"ぼかし").peekPrototype());
  EXPECT_EQ(create(L"ぼかし")->name, blur->name);
  EXPECT_EQ(std::dynamic_pointer_cast<Effect::BokashiFilter>(create(L"ぼかし"))->getCommonResource(),
            blur->getCommonResource());
  EXPECT_TRUE(Effect::ChromaKeyFilter::prototype());
}

}  // namespace
