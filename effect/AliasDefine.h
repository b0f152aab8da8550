#pragma once

#include "effect/EffectMenuDefine.h"

namespace Effect {

// A saved effect template: an object alias ("<name>.object") or an effect alias ("<name>.effect") in %Alias%.
// Its menu entry is "Effect.<kind>.<name>".
class AliasDefine : public EffectMenuDefine {
 public:
  enum KindCode : uint8_t { kObject = 100, kEffect = 101 };

  AliasDefine(const std::wstring& name, const std::wstring& kind, uint8_t code, int32_t order);

  std::wstring getName() override;
  std::wstring getDisplayName() override;
  uint8_t getKind() override;
  // The media and type of the effect in the file's section "Effect.0", read on first need; 0 when the file has
  // none or cannot be read (read again next time).
  uint8_t getMedia() override;
  uint8_t getType() override;
  void createObject(int32_t layer, int32_t frame) override;
  void setEffect(const std::shared_ptr<EffectBase>& reference, const std::shared_ptr<Edit::Object>& object,
                 bool replace) override;

  // "%Alias%/<name>.<kind>", expanded.
  std::wstring getFilePath() const;

  std::wstring name;
  std::wstring kind;
  uint8_t code;
  uint8_t media = 0;
  uint8_t type = 0;

 private:
  void readMediaType();
};

}  // namespace Effect
