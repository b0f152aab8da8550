#pragma once

#include "effect/EffectMenuDefine.h"

namespace Effect {

// One registered effect class: its menu entry (group "Effect", named by the display name) and its prototype.
// The prototype's items hold the user's defaults once the class's default file has been read into it.
class EffectDefine : public EffectMenuDefine {
 public:
  EffectDefine(std::shared_ptr<EffectBase> prototype, int32_t order);

  std::wstring getName() override;
  // Translated while a language is active.
  std::wstring getDisplayName() override;
  uint8_t getKind() override;
  uint8_t getMedia() override;
  uint8_t getType() override;
  void createObject(int32_t layer, int32_t frame) override;
  void setEffect(const std::shared_ptr<EffectBase>& reference, const std::shared_ptr<Edit::Object>& object,
                 bool replace) override;
  bool isSameEffect(const EffectBase& effect) override;

  // A new instance with the declared defaults that shares the class's resource.
  std::shared_ptr<EffectBase> createEffect();
  // The prototype, with the default file read into it on first use.
  const std::shared_ptr<EffectBase>& getPrototype();
  // The prototype as it is, without reading the default file.
  const std::shared_ptr<EffectBase>& peekPrototype() const { return prototype; }
  // "%Default%/<display name>.effect", expanded.
  std::wstring getDefaultFilePath() const;
  // Writes an effect of this class as the class's default file.
  void saveDefaultFile(const EffectBase& effect);
  // Deletes the default file and gives the prototype its declared defaults back.
  void resetDefaultFile(const EffectBase& effect);

 private:
  std::shared_ptr<EffectBase> prototype;
  bool defaultsLoaded = false;
};

}  // namespace Effect
