#pragma once

#include <string>

#include "plugin/output/OutputFile.h"

namespace Plugin {

class JpgFileSave;

// One JPEG export: the cursor frame at the plug-in's quality, encoded into the chosen file (replaced only once
// the new picture is whole). No completion notice.
class JpgFileSaveFile : public OutputFile {
 public:
  JpgFileSaveFile(const std::wstring& path, JpgFileSave& plugin);
  // False (with the reason set) when the frame produced no picture.
  bool save() override;

 private:
  JpgFileSave& plugin_;
};

}  // namespace Plugin
