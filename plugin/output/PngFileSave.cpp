#include "plugin/output/PngFileSave.h"

#include "plugin/output/PngFileSaveFile.h"
#include "window/menu/BaseMenu.h"
#include "window/menu/PopupMenu.h"

namespace Plugin {

using namespace std::string_literals;

// Configures the PNG writer: one "*.png" filter entry, video only, with a settings row. Its one
// option, transparent, is switched from a popup menu, shown as the row's summary and saved through
// setting_ in the section that loadConfig hands to loadSetting.
PngFileSave::PngFileSave() {
  name = L"PNGファイル出力";
  // The s suffix makes a std::wstring that keeps the embedded NULs of the double-NUL filter list;
  // a plain literal would stop at the first NUL.
  fileFilter = L"PNG File (*.png)\0*.png\0"s;
  capabilityFlags = kVideo | kSettingDialog;
}

PngFileSave::~PngFileSave() = default;

std::shared_ptr<OutputFile> PngFileSave::makeFile(const std::wstring& path) {
  return std::make_shared<PngFileSaveFile>(path, *this);
}

void PngFileSave::showSetting() {
  Window::PopupMenu menu;
  // Each radio item only sets transparent; OutputPlugin::onCommand rereads the summary once show
  // returns.
  Window::MenuItem withAlpha = menu.setRadioItem(menu.insertItem(kWithAlpha, [this] { transparent = 1; }));
  Window::MenuItem opaque = menu.setRadioItem(menu.insertItem(kOpaque, [this] { transparent = 0; }));
  menu.checkItem(withAlpha, transparent != 0);
  menu.checkItem(opaque, transparent == 0);
  menu.show();
}

std::wstring PngFileSave::getSettingText() {
  return Window::translateMenuCaption(transparent != 0 ? kWithAlpha : kOpaque);
}

void PngFileSave::loadSetting(const char* section) {
  setting_.section = section;
  setting_.load();
}

}  // namespace Plugin
