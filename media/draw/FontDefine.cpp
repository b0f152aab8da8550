/*
 * Builds a font-menu entry: the menu base takes group, name, order, label and shown, and the name
 * and font are kept in this entry's own fields.
 */
#include "media/draw/FontDefine.h"

#include "platform/qt/FontCollection.h"

namespace Media {

FontDefine::FontDefine(const char* group, const std::wstring& name, std::shared_ptr<const Platform::Font> font,
                       int order, const std::wstring& label, bool shown)
    : Menu::MenuDefineBase(group, name, order, label, shown), name(name), font(std::move(font)) {}

FontDefine::~FontDefine() = default;

}  // namespace Media
