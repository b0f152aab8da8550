#pragma once

#include <memory>
#include <string>

#include "plugin/output/OutputPlugin.h"
#include "system/Config.h"

namespace Plugin {

// The PNG writer: the frame at the edit cursor as a PNG file, with its alpha ("transparent" 1, the pixels given
// premultiplied) or opaque (0).
class PngFileSave : public OutputPlugin {
 public:
  static constexpr const wchar_t* kWithAlpha = L"PNGファイル(透過付き)";
  static constexpr const wchar_t* kOpaque = L"PNGファイル(透過無し)";

  PngFileSave();
  ~PngFileSave() override;

  std::shared_ptr<OutputFile> makeFile(const std::wstring& path) override;
  // A popup menu of the two forms at the pointer.
  void showSetting() override;
  std::wstring getSettingText() override;
  void loadSetting(const char* section) override;

  int32_t transparent = 1;

 private:
  System::Config setting_{nullptr};
  System::Config::Int transparentParameter_{setting_, "transparent", &transparent, 1};
  System::Config::AutoSave settingSave_{setting_};
};

}  // namespace Plugin
