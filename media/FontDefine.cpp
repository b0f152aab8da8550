/*
 * Ties a font entry's menu fields to its settings group, loading the saved values at construction
 * and writing them back through autoSave_ when the entry is destroyed.
 */
#include "media/FontDefine.h"

#include "platform/qt/FontCollection.h"
#include "system/Text.h"

namespace Media {

FontDefine::FontDefine(const char* group, const std::wstring& name, std::shared_ptr<const Platform::Font> font,
                       int order, const std::wstring& label, bool shown)
    : name(name),
      font(std::move(font)),
      section_(std::string(group) + "." + System::wideToUtf8(name)),
      config_(section_.c_str()),
      labelParameter_(config_, "label", &this->label, label),
      orderParameter_(config_, "order", &this->order, order),
      hideParameter_(config_, "hide", &hide, shown ? 0 : 1),
      autoSave_(config_) {
  // Loading after every parameter is bound lets the stored values replace the defaults passed in.
  config_.load();
}

FontDefine::~FontDefine() = default;

}  // namespace Media
