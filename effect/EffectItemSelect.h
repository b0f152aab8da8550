#pragma once

#include <initializer_list>
#include <list>
#include <map>
#include <unordered_map>
#include <utility>

#include "effect/EffectItem.h"

namespace Effect {

// A drop-down choice among the options of a shared list; the value is the chosen option's value.
class EffectItemSelect : public EffectItem {
 public:
  // One option list: value to text (ascending value is the listing order) and text to value. Lists made from
  // literal tables keep pointers to static texts; options added with addItem are owned copies.
  class SharedList {
   public:
    SharedList() = default;
    SharedList(std::initializer_list<std::pair<int32_t, const wchar_t*>> options);
    SharedList(const SharedList&) = delete;
    SharedList& operator=(const SharedList&) = delete;

    static std::shared_ptr<SharedList> create();
    // Keeps a copy of the text, then setItem with it.
    void addItem(int32_t value, const std::wstring& text);
    // Inserts the option unless the value is present (the first text stays), then rebuilds the name index.
    void setItem(int32_t value, const wchar_t* text);
    // Of two options with the same text, the lower value is found.
    void updateNameIndex();
    // Throws std::out_of_range "invalid unordered_map<K, T> key" for a text that is no option.
    int32_t findValue(const std::wstring& text) const;
    bool contains(const std::wstring& text) const;
    // Throws std::out_of_range "invalid map<K, T> key" for a value that is no option.
    const wchar_t* getText(int32_t value) const;
    bool hasValue(int32_t value) const { return items.count(value) != 0; }
    bool empty() const { return items.empty(); }
    int32_t firstValue() const { return items.empty() ? 0 : items.begin()->first; }

    // FNV-1a (64-bit) over the text's UTF-16 code units, low byte first.
    struct NameHash {
      size_t operator()(const std::wstring& text) const;
    };

    std::map<int32_t, const wchar_t*> items;
    std::list<std::wstring> texts;  // owned option texts; a list keeps their addresses stable
    std::unordered_map<std::wstring, int32_t, NameHash> names;
  };

  EffectItemSelect(std::vector<EffectItem*>& owner, std::wstring label, int32_t value, const SharedList* options,
                   std::shared_ptr<const SharedList> sharedOptions = {}, uint8_t kind = kSelect);

  void copyValue(const EffectItem& source) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  void fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                        bool decimal) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                  EffectBase& effect) override;

  // The option text of a value as the user sees it (translated while a language is active).
  const wchar_t* getItemText(int32_t value) const;

  const SharedList* options;
  int32_t value;
  // Keeps lists made at run time alive (script-backed effects); empty for the static built-in lists.
  std::shared_ptr<const SharedList> sharedOptions;

 protected:
  EffectItemSelect(const EffectItemSelect& other) = default;
};

}  // namespace Effect
