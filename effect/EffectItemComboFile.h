#pragma once

#include "effect/EffectItemSelect.h"

namespace Effect {

// A choice among list options or a file: index is the chosen option's value, or -1 when the path is in force.
class EffectItemComboFile : public EffectItem {
 public:
  using SharedList = EffectItemSelect::SharedList;

  EffectItemComboFile(std::vector<EffectItem*>& owner, uint8_t kind, std::wstring label, const SharedList* options,
                      const wchar_t* fileFilter, int32_t index);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  void fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                        bool decimal) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;
  const std::wstring* getFilePath() const override;
  // An empty path is ignored; otherwise the path is in force.
  void setFilePath(const std::wstring& path) override;

  // Chooses an option: the value when the list has it, else the first option. Clears the path.
  void setSelectIndex(int32_t value);

  const SharedList* options;
  const wchar_t* fileFilter;
  int32_t index;
  std::wstring path;

 protected:
  EffectItemComboFile(const EffectItemComboFile& other) = default;
};

}  // namespace Effect
