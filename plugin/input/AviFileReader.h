#pragma once

#include <memory>
#include <string>

#include "plugin/input/InputPlugin.h"

namespace Plugin {

// The built-in AVI reader ("AVI/AVI2 File Reader"): RIFF AVI files, OpenDML ones larger than one RIFF chunk
// included, through the video and audio decompressors (Plugin::AviFileInput).
class AviFileReader : public InputPlugin {
 public:
  AviFileReader();
  // The opened file, or empty when the file is no AVI the reader can parse (the error is logged).
  std::shared_ptr<InputFile> open(const std::wstring& path) override;
};

}  // namespace Plugin
