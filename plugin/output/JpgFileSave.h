#pragma once

#include <memory>
#include <string>

#include "plugin/output/OutputPlugin.h"
#include "system/Config.h"

namespace Plugin {

// The JPEG writer: the frame at the edit cursor as a JPEG file of the setting "quality" (1 to 100).
class JpgFileSave : public OutputPlugin {
 public:
  static constexpr const wchar_t* kQualityLabel = L"JPEG品質";

  JpgFileSave();
  ~JpgFileSave() override;

  std::shared_ptr<OutputFile> makeFile(const std::wstring& path) override;
  // The quality in a number dialog over the save dialog.
  void showSetting() override;
  std::wstring getSettingText() override;
  void loadSetting(const char* section) override;

  int32_t quality = 90;

 private:
  System::Config setting_{nullptr};
  System::Config::Int qualityParameter_{setting_, "quality", &quality, 90};
  System::Config::AutoSave settingSave_{setting_};
  std::wstring settingText_;
};

}  // namespace Plugin
