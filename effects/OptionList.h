#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectItemSelect.h"

namespace Effect {

// The fixed option lists of the built-in effects and the other fixed tables built with them. Each exists once per
// process, is built before the program's entry runs and never changes afterwards, so the render workers read it
// without locking. Choice items keep a pointer to their list.
struct OptionList {
  using List = EffectItemSelect::SharedList;

  // "合成モード" of the outputs and the gradation: 0 "通常" ... 12 "差分".
  static const List blendMode;
  // The number of blend modes the list offers (0 to 12); the output views accept up to 23 from scripts.
  static constexpr int32_t kBlendModeCount = 13;
  static const List flashComposition;
  static const List glowShape;
  static const List luminanceKeyMode;
  static const List displacementMethod;
  static const List noiseComposition;
  static const List noiseType;
  static const List colorShiftType;
  static const List gradationShape;
  static const List deinterlaceMethod;
  // "オブジェクトの向き": 0 "標準", 3 "カメラの方を向く". The output stage turns an object to the camera for 3.
  static const List objectFacing;
  static constexpr int32_t kFacingNormal = 0;
  static constexpr int32_t kFacingCamera = 3;

  // The built-in transitions of the scene change, in "種類" order. The flags tell which optional items the
  // entry shows: bit 0 "反転", 1 "角度", 2 "分割数", 3 "ぼかし", 4 "縦横比固定", 5 "縦方向".
  struct Transition {
    const wchar_t* name;
    uint32_t flags;
  };
  static const std::vector<Transition> transitions;
  // The flags of a "種類" beyond the built-in table (a transition image): "反転" and "縦横比固定".
  static constexpr uint32_t kTransitionImageFlags = 0x11;

  // The presets of the audio waveform object's button "波形のプリセット", in menu order.
  struct WaveformPreset {
    const wchar_t* name;
    int32_t horizontalResolution;  // "横解像度"
    int32_t verticalResolution;    // "縦解像度"
    int32_t horizontalSpacing;     // "横スペース"
    int32_t verticalSpacing;       // "縦スペース"
    bool spectrum;                 // "スペクトラム表示"
    bool mirror;                   // "ミラー表示"
  };
  static const std::vector<WaveformPreset> waveformPresets;

  // A file of a numbered image sequence: the shortest stem, the run of digits that ends the name and the
  // extension with its dot; what "^(.+?)([0-9]+)(\.[^.]+)$" matches, found by one pass over the name (a path
  // read from a project may be any length, and a regular expression engine recurses once per character).
  struct NumberedName {
    std::wstring stem;
    std::wstring digits;
    std::wstring extension;
  };
  static std::optional<NumberedName> splitNumberedImage(const std::wstring& path);
};

}  // namespace Effect
