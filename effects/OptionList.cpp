#include "effects/OptionList.h"

namespace Effect {

// Built during static initialisation, in this order, and destroyed at exit in the reverse order. The texts are
// the program's literals (ASCII parentheses in "比較(明)" and the like), compared exactly.
const OptionList::List OptionList::blendMode{
    {0, L"通常"},     {1, L"加算"},     {2, L"減算"},     {3, L"乗算"},     {4, L"スクリーン"},
    {5, L"オーバーレイ"}, {6, L"比較(明)"}, {7, L"比較(暗)"}, {8, L"輝度"},     {9, L"色差"},
    {10, L"陰影"},    {11, L"明暗"},    {12, L"差分"},
};

const OptionList::List OptionList::flashComposition{{0, L"前方に合成"}, {1, L"後方に合成"}, {2, L"光成分のみ"}};

const OptionList::List OptionList::glowShape{
    {0, L"通常"},        {1, L"クロス(4本)"},  {2, L"クロス(6本)"}, {3, L"クロス(8本)"},
    {4, L"クロス(10本)"}, {5, L"クロス(12本)"}, {6, L"ライン"},
};

const OptionList::List OptionList::luminanceKeyMode{
    {0, L"暗い部分を透過"},           {1, L"明るい部分を透過"}, {2, L"明暗部分を透過"},
    {3, L"明暗部分を透過(補間無し)"}, {4, L"基準部分を透過"},   {5, L"基準部分を透過(補間無し)"},
};

const OptionList::List OptionList::displacementMethod{{0, L"移動変形"}, {1, L"拡大変形"}, {2, L"回転変形"}};

const OptionList::List OptionList::noiseComposition{{0, L"アルファ値と乗算"}, {1, L"明るさと乗算"}};

const OptionList::List OptionList::noiseType{{0, L"Type1"}, {1, L"Type2"}, {2, L"Type3"},
                                             {3, L"Type4"}, {4, L"Type5"}, {5, L"Type6"}};

const OptionList::List OptionList::colorShiftType{{0, L"赤緑A"}, {1, L"赤青A"}, {2, L"緑青A"},
                                                  {3, L"赤緑B"}, {4, L"赤青B"}, {5, L"緑青B"}};

const OptionList::List OptionList::gradationShape{{0, L"線形"}, {1, L"円形"}, {2, L"矩形"}, {3, L"凸形"}};

const OptionList::List OptionList::deinterlaceMethod{{0, L"奇数"}, {1, L"偶数"}, {2, L"二重化"}};

const OptionList::List OptionList::objectFacing{{kFacingNormal, L"標準"}, {kFacingCamera, L"カメラの方を向く"}};

const std::vector<OptionList::Transition> OptionList::transitions{
    {L"クロスフェード", 0}, {L"暗転", 0},        {L"ホワイトアウト", 0}, {L"スライス", 0x25},   {L"ランダムライン", 0x24},
    {L"スライド", 0x03},    {L"押し出し", 0x21}, {L"スワップ", 0x21},   {L"縮小回転", 0x01},   {L"回転", 0x21},
    {L"キューブ回転", 0x21}, {L"放射ブラー", 0},  {L"ぼかし", 0},
};

const std::vector<OptionList::WaveformPreset> OptionList::waveformPresets{
    {L"Type1", 0, 0, 0, 0, false, false},      {L"Type2", 200, 100, 50, 50, false, false},
    {L"Type3", 32, 40, 25, 25, true, false},   {L"Type4", 0, 0, 0, 0, true, false},
    {L"Type5", 40, 40, 80, 0, true, true},
};

std::optional<OptionList::NumberedName> OptionList::splitNumberedImage(const std::wstring& path) {
  // The extension runs from the last dot to the end and holds at least one character.
  const size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || dot + 1 == path.size()) return std::nullopt;
  // The digits are the whole run before it, but the stem keeps at least one character.
  size_t first = dot;
  while (first > 0 && path[first - 1] >= L'0' && path[first - 1] <= L'9') --first;
  if (first == 0) ++first;
  if (first >= dot) return std::nullopt;
  // The stem is matched by '.', which takes no line terminator.
  for (size_t i = 0; i < first; ++i) {
    const wchar_t c = path[i];
    if (c == L'\n' || c == L'\r' || c == L'\u2028' || c == L'\u2029') return std::nullopt;
  }
  return NumberedName{path.substr(0, first), path.substr(first, dot - first), path.substr(dot)};
}

}  // namespace Effect
