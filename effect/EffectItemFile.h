#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A file path. Paths are stored with their leading path variable expanded.
class EffectItemFile : public EffectItem {
 public:
  EffectItemFile(std::vector<EffectItem*>& owner, std::wstring label, const wchar_t* fileFilter,
                 const wchar_t* emptyCaption = nullptr, bool allowEmpty = false);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;
  const std::wstring* getFilePath() const override;
  // An empty path is ignored.
  void setFilePath(const std::wstring& path) override;

  // The file dialog's filter: what filterSource gives when it is set (a filter that changes while the program
  // runs, as the input service's do when the input plug-ins change), else fileFilter.
  const wchar_t* getFileFilter() const { return filterSource ? filterSource() : fileFilter; }

  const wchar_t* fileFilter;    // the file dialog's filter (double-NUL list), not owned
  const wchar_t* (*filterSource)() = nullptr;
  std::wstring path;
  const wchar_t* emptyCaption;  // what the control shows while the path is empty, or null
  bool allowEmpty;

 protected:
  EffectItemFile(const EffectItemFile& other) = default;
};

}  // namespace Effect
