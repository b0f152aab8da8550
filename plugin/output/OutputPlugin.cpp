/*
 * Implements the writer base's save-dialog row and file creation. initialize and onSize keep the
 * row aligned with the OK button. The button runs showSetting and then refreshes the summary.
 * createFile hands the chosen path to makeFile, so subclasses only build the file object.
 */
#include "plugin/output/OutputPlugin.h"

#include "plugin/output/OutputFile.h"
#include "system/Exception.h"
#include "system/Text.h"
#include "system/TranslateService.h"
#include "window/dialog/FileDialogs.h"

namespace Plugin {
namespace {

// The gap between the summary and the button, and the room below the button, in pixels.
constexpr int kSummaryGap = 8;
constexpr int kRowExtraHeight = 16;

}  // namespace

OutputPlugin::OutputPlugin() = default;

OutputPlugin::~OutputPlugin() = default;

void OutputPlugin::initialize() {
  setItemText(kSettingButton, Translate::TranslateService::translate(Translate::TranslateService::Kind::Dialog, L"設定"));
  setItemText(kSummaryText, getSettingText());
  alignWithOkButton(kSummaryGap, kRowExtraHeight);
}

void OutputPlugin::onSize() { alignWithOkButton(kSummaryGap, kRowExtraHeight); }

void OutputPlugin::onCommand(int controlId) {
  if (controlId != kSettingButton) return;
  showSetting();
  // The summary is read again after the setting UI closes, so it shows any choice made there.
  setItemText(kSummaryText, getSettingText());
}

std::shared_ptr<OutputFile> OutputPlugin::createFile() {
  std::wstring path;
  // Passing this adds the settings row to the save dialog; when kSettingDialog is not set, nullptr
  // is passed and the dialog has no row.
  if (!Dialog::showSaveFileDialog(path, fileFilter.c_str(), name.c_str(),
                                  (capabilityFlags & kSettingDialog) ? this : nullptr)) {
    return {};
  }
  return makeFile(path);
}

void OutputPlugin::showSetting() {
  throw System::Exception::fromMessage("Plugin::OutputPlugin::showSetting", "not implement.");
}

std::wstring OutputPlugin::getSettingText() { return name; }

// The index becomes the fallback for "order": for example, the third registered writer gets 2,
// unless its section already holds a saved order. The group is loaded before loadSetting, so the
// writer binds its own values to a section whose name is already set.
void OutputPlugin::loadConfig(OutputPlugin& plugin, int32_t index) {
  plugin.orderParameter_.defaultValue = index;
  plugin.settingName = "Output." + System::wideToUtf8(plugin.name);
  plugin.config_.section = plugin.settingName.c_str();
  plugin.config_.load();
  plugin.loadSetting(plugin.config_.section);
}

}  // namespace Plugin
