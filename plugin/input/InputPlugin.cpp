/*
 * Holds a plug-in's description and its two settings. The extension list falls back to the
 * filter's extensions while the "ext" setting is empty, and loadConfig binds the settings to a
 * section named after the plug-in.
 */
#include "plugin/input/InputPlugin.h"

#include "system/Exception.h"
#include "system/FileName.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Plugin {

InputPlugin::InputPlugin() = default;

InputPlugin::InputPlugin(std::wstring name, std::wstring filter, std::wstring information, uint32_t flags)
    : name(std::move(name)), filter(std::move(filter)), information(std::move(information)), flags(flags) {}

InputPlugin::~InputPlugin() = default;

void InputPlugin::showSetting(void* ownerWindow) {
  throw System::Exception::fromMessage("Plugin::InputPlugin::showSetting", "not implement.");
}

std::vector<std::wstring> InputPlugin::getExtList() const {
  // The split keeps blanks and case as typed: looked-up extensions are lower case without blanks.
  if (!ext.empty()) return System::split(ext, L',');
  return System::FileName::getFilterExtensions(filter);
}

uint32_t InputPlugin::getExtMedia(const std::wstring& extension) const { return flags & (kVideo | kAudio); }

void InputPlugin::setExtList(const std::wstring& text) {
  const std::wstring own = System::join(System::FileName::getFilterExtensions(filter), L',');
  // Typing exactly the filter's own list stores empty, so the list keeps following the filter; any
  // other order or spelling is stored as typed.
  ext = text == own ? std::wstring() : text;
}

std::wstring InputPlugin::filterEntry(const wchar_t* label, const std::wstring& patterns) {
  return std::wstring(label) + L" (" + patterns + L")" + L'\0' + patterns + L'\0';
}

void InputPlugin::loadConfig(int32_t index) {
  // The default is set before the load, so a stored priority replaces the registration index.
  priorityParameter_.defaultValue = index;
  section = "Input." + System::wideToUtf8(name);
  config_.section = section.c_str();
  config_.load();
  // The auto-save is made once; a later call reloads without adding another.
  if (!autoSave_) autoSave_ = std::make_unique<System::Config::AutoSave>(config_);
}

}  // namespace Plugin
