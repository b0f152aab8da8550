/*
 * Gives the built-in AVI writer its name, filter and flags, lets the dialog edit videoType and
 * audioType, and binds both to the config section named in loadSetting; each export's
 * AviFileSaveFile reads them when it saves.
 */
#include "plugin/output/AviFileSave.h"

#include "plugin/output/AviFileSaveFile.h"
#include "window/dialog/AviFileSaveDialog.h"

namespace Plugin {

using namespace std::string_literals;

AviFileSave::AviFileSave() {
  name = L"AVIファイル出力";
  // The s literal keeps the embedded NULs in the string.
  fileFilter = L"AVI File (*.avi)\0*.avi\0"s;
  capabilityFlags = kVideo | kSettingDialog;
}

AviFileSave::~AviFileSave() = default;

std::shared_ptr<OutputFile> AviFileSave::makeFile(const std::wstring& path) {
  return std::make_shared<AviFileSaveFile>(path, *this);
}

void AviFileSave::showSetting() {
  Dialog::AviFileSaveDialog dialog(name.c_str());
  dialog.show(hookDialog, videoType, audioType);
}

std::wstring AviFileSave::getSettingText() {
  settingText_ = L"Video: " + videoType + L" / Audio: " + audioType;
  return settingText_;
}

void AviFileSave::loadSetting(const char* section) {
  setting_.section = section;
  setting_.load();
}

}  // namespace Plugin
