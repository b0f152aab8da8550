#pragma once

#include <memory>
#include <string>

#include "plugin/output/OutputPlugin.h"
#include "system/Config.h"

namespace Plugin {

// The built-in AVI writer: the whole scene as an uncompressed AVI (device-independent bitmaps and PCM or float
// sound), in the OpenDML form once it grows past one RIFF list. Settings "VideoType" and "AudioType" in its
// section; the dialog offers the 24-bit, 32-bit and YUY2 pictures and both sounds.
class AviFileSave : public OutputPlugin {
 public:
  AviFileSave();
  ~AviFileSave() override;

  std::shared_ptr<OutputFile> makeFile(const std::wstring& path) override;
  void showSetting() override;
  std::wstring getSettingText() override;
  void loadSetting(const char* section) override;

  std::wstring videoType = L"RGB24bit";
  std::wstring audioType = L"PCM16bit";

 private:
  System::Config setting_{nullptr};
  System::Config::String videoTypeParameter_{setting_, "VideoType", &videoType, L"RGB24bit"};
  System::Config::String audioTypeParameter_{setting_, "AudioType", &audioType, L"PCM16bit"};
  System::Config::AutoSave settingSave_{setting_};
  std::wstring settingText_;
};

}  // namespace Plugin
