/*
 * Describes the JPEG output plug-in to the host: its display name, file filter and flags, the file
 * object made per export, and a single quality value that is edited in a number dialog, shown as
 * text and loaded from a configuration section.
 */
#include "plugin/output/JpgFileSave.h"

#include "plugin/output/JpgFileSaveFile.h"
#include "system/TranslateService.h"
#include "window/dialog/DialogItemInteger.h"
#include "window/dialog/InputIntegerDialog.h"

namespace Plugin {

using namespace std::string_literals;

JpgFileSave::JpgFileSave() {
  name = L"JPEGファイル出力";
  // The s suffix keeps the embedded zero separators inside the wstring. A plain literal would end
  // the string at the first one.
  fileFilter = L"JPEG File (*.jpg;*.jpeg)\0*.jpg;*.jpeg\0"s;
  capabilityFlags = kVideo | kSettingDialog;
}

JpgFileSave::~JpgFileSave() = default;

std::shared_ptr<OutputFile> JpgFileSave::makeFile(const std::wstring& path) {
  return std::make_shared<JpgFileSaveFile>(path, *this);
}

void JpgFileSave::showSetting() {
  Dialog::InputIntegerDialog dialog(name.c_str());
  Dialog::DialogItemInteger* item = dialog.addInteger(kQualityLabel, quality, 1, 100);
  // Quality changes only when create reports acceptance, and the dialog bounds it to 1..100.
  if (dialog.create(0, hookDialog)) quality = item->value;
}

std::wstring JpgFileSave::getSettingText() {
  settingText_ = Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, kQualityLabel);
  settingText_ += L":" + std::to_wstring(quality);
  return settingText_;
}

void JpgFileSave::loadSetting(const char* section) {
  setting_.section = section;
  setting_.load();
}

}  // namespace Plugin
