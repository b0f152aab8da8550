/*
 * Base item plumbing: each item registers itself in its effect's item list and leaves it when
 * destroyed. The base also gives the defaults that item classes override: no control unless made
 * through the factory, no file path, and legacy text read as the text form. It also throws the
 * error for a failed to<T>() cast.
 */
#include "effect/EffectItem.h"

#include <algorithm>
#include <iterator>

#include "effect/EffectHooks.h"
#include "system/Exception.h"

namespace Effect {

EffectItem::EffectItem(std::vector<EffectItem*>& owner, uint8_t kind, std::wstring label)
    : kind(kind), label(std::move(label)), owner(&owner) {
  owner.push_back(this);
}

// owner stays null, so the copy is registered nowhere and its destructor touches no list.
EffectItem::EffectItem(const EffectItem& other)
    : kind(other.kind), label(other.label), notifyOnChange(other.notifyOnChange) {}

EffectItem::~EffectItem() {
  if (owner == nullptr) return;
  // Members go in reverse declaration order, so the item is normally the list's last entry.
  auto found = std::find(owner->rbegin(), owner->rend(), this);
  // std::next(found).base() is the forward iterator to the element that the reverse iterator
  // points at. An item that is not found leaves the list alone.
  if (found != owner->rend()) owner->erase(std::next(found).base());
}

void EffectItem::fromLegacyString(const std::string& value, const std::string& key, const wchar_t* effectName,
                                  bool decimal) {
  // The key, effect name and decimal flag are unused here; classes with a legacy form of their own
  // override this.
  fromString(value);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItem::createControl(Component::EffectSetting& block,
                                                                            EffectBase& effect) {
  return {};
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItem::makeControl(Component::EffectSetting& block,
                                                                          EffectBase& effect) {
  // With no factory installed, the item gets no control and the caller receives an empty pointer.
  const auto& factory = EffectHooks::get().createControl;
  if (!factory) return {};
  return factory(block, effect, *this);
}

const std::wstring* EffectItem::getFilePath() const { return nullptr; }

void EffectItem::setFilePath(const std::wstring& path) {
  throw System::Exception::fromMessage("Effect::EffectItem::setFilePath", "not implement.");
}

void EffectItem::throwInvalidType() {
  throw System::Exception::fromMessage("Effect::EffectItem::to", "invalid effect item type.");
}

}  // namespace Effect
