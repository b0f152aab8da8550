/*
 * Holds a file path item whose text form is UTF-8. Both fromString and setFilePath expand the
 * path's variable before storing it, so path always holds the expanded form.
 */
#include "effect/EffectItemFile.h"

#include "system/FileName.h"
#include "system/Text.h"

namespace Effect {

EffectItemFile::EffectItemFile(std::vector<EffectItem*>& owner, std::wstring label, const wchar_t* fileFilter,
                               const wchar_t* emptyCaption, bool allowEmpty)
    : EffectItem(owner, kFile, std::move(label)),
      fileFilter(fileFilter),
      emptyCaption(emptyCaption),
      allowEmpty(allowEmpty) {}

void EffectItemFile::copyValue(const EffectItem& source) {
  // dynamic_cast on a reference throws std::bad_cast when source is not an EffectItemFile. Only
  // the path is copied; the filter, caption and allowEmpty are left as they are.
  path = dynamic_cast<const EffectItemFile&>(source).path;
}

bool EffectItemFile::equals(const EffectItem& other) const {
  return path == dynamic_cast<const EffectItemFile&>(other).path;
}

std::unique_ptr<EffectItem> EffectItemFile::clone() const {
  return std::unique_ptr<EffectItem>(new EffectItemFile(*this));
}

std::string EffectItemFile::toString() const { return System::wideToUtf8(path); }

void EffectItemFile::fromString(const std::string& text) {
  path = System::utf8ToWide(text);
  System::FileName::expandVariable(path);
}

std::shared_ptr<Component::EffectItemBaseControl> EffectItemFile::createControl(Component::EffectSetting& block,
                                                                                EffectBase& effect) {
  return makeControl(block, effect);
}

const std::wstring* EffectItemFile::getFilePath() const { return &path; }

void EffectItemFile::setFilePath(const std::wstring& newPath) {
  // Unlike fromString, which stores whatever text it gets, this keeps the old path when handed an
  // empty one.
  if (newPath.empty()) return;
  path = newPath;
  System::FileName::expandVariable(path);
}

}  // namespace Effect
