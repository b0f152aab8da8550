#pragma once

#include "effects/output/BasicOutput.h"

namespace Effect {

// "標準描画": the output of picture objects.
class VideoOutput : public BasicOutput {
 public:
  static constexpr const wchar_t* kName = L"標準描画";
  VideoOutput();
  std::shared_ptr<EffectBase> createInstance() override;
};

}  // namespace Effect
