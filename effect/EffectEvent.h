#pragma once

#include <cstdint>
#include <memory>

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Effect {

class EffectBase;
class EffectItem;

// What an item or object event tells an effect's itemEvent.
struct EffectEvent {
  enum Code : int32_t {
    kItemEdited = 1,      // data: the changed EffectItem
    kFileGiven = 2,       // data: the file path (std::wstring)
    kSplit = 3,           // data: the Edit::Object as it was before the split
    kStartDragged = 4,    // data: the new start frame (int32_t)
    kEndDragged = 5,      // data: the new end frame (int32_t)
    kControlAction = 100  // no fields but the code
  };

  int32_t code = 0;
  Edit::UpdateSection* section = nullptr;  // the open edit transaction, or null
  Edit::Object* object = nullptr;          // the object carrying the effect, not owned
  std::shared_ptr<EffectBase> effect;
  const void* data = nullptr;  // meaning by code (above)
  // kItemEdited: a copy of the item as it was before the edit, when the sender kept one (the setting window's
  // file choice does), so that an effect refusing the new value can give the item back its old one.
  const EffectItem* previous = nullptr;
};

}  // namespace Effect
