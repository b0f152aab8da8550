#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Component {
class EffectItemBaseControl;
class EffectSetting;
}  // namespace Component

namespace Effect {

class EffectBase;

// One parameter of an effect. Items are data members of their effect; the constructor appends the item to
// the effect's item list, so the list order is the declaration order (setting-window order, saved-line order).
// The list never owns its items; an item leaves it when it is destroyed, so one whose constructor throws (a
// script header naming a font or figure that does not exist) is never left in it half made.
class EffectItem {
 public:
  // Kind codes: they decide the setting-window control and some text forms.
  enum Kind : uint8_t {
    kInteger = 0,
    kNumber = 1,
    kCheck = 2,
    kCheckButton = 3,
    kText = 4,
    kString = 5,
    kFile = 6,
    kColor = 7,
    kSelect = 8,
    kSelectButton = 9,
    kScene = 11,
    kLayerRange = 12,
    kFigureSelect = 13,
    kColorOrNone = 14,
    kMaskSelect = 15,
    kFontSelect = 16,
    kScriptFigureSelect = 17,
    kButton = 18,
    kScriptString = 100,
    kScriptStringAlt = 101,
    kHiddenInteger = 200,
  };

  EffectItem(std::vector<EffectItem*>& owner, uint8_t kind, std::wstring label);
  virtual ~EffectItem();

  // Copies the value of an item of the same class; another class throws std::bad_cast.
  virtual void copyValue(const EffectItem& source) = 0;
  // Value equality; label and kind are not compared.
  virtual bool equals(const EffectItem& other) const = 0;
  // A new item of the same class with the same kind, label, notify flag and value, owned by the caller and
  // belonging to no effect.
  virtual std::unique_ptr<EffectItem> clone() const = 0;
  // The value as UTF-8 text: the right side of the item's line in saved effect sections.
  virtual std::string toString() const = 0;
  // Sets the value from its text form; malformed text throws and leaves the value as it was.
  virtual void fromString(const std::string& text) = 0;
  // Sets the value from a line of the legacy exchange format; the base reads the text form.
  virtual void fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                                bool decimal);
  // The item's control in the object setting window, made through the control factory that the setting
  // windows install (EffectHooks); empty when the item has no control.
  virtual std::shared_ptr<Component::EffectItemBaseControl> createControl(Component::EffectSetting& block,
                                                                          EffectBase& effect);
  // The path the item holds, or null.
  virtual const std::wstring* getFilePath() const;
  // Replaces the held path; items without a path throw "not implement.".
  virtual void setFilePath(const std::wstring& path);

  // The item as a concrete item class; any other class throws "invalid effect item type.".
  template <class T>
  T& to() {
    T* item = dynamic_cast<T*>(this);
    if (item == nullptr) throwInvalidType();
    return *item;
  }
  template <class T>
  const T& to() const {
    const T* item = dynamic_cast<const T*>(this);
    if (item == nullptr) throwInvalidType();
    return *item;
  }

  uint8_t kind;
  std::wstring label;
  // When set, a change made in the object setting window reaches the effect's itemEvent (code 1).
  bool notifyOnChange = false;

 protected:
  // Clones are copies that belong to no effect.
  EffectItem(const EffectItem& other);
  EffectItem& operator=(const EffectItem&) = delete;
  // The control made by the installed factory, for classes that have one.
  std::shared_ptr<Component::EffectItemBaseControl> makeControl(Component::EffectSetting& block,
                                                                EffectBase& effect);

 private:
  [[noreturn]] static void throwInvalidType();

  // The list the item is in; null for clones. The list outlives its items: it is declared before them.
  std::vector<EffectItem*>* owner = nullptr;
};

}  // namespace Effect
