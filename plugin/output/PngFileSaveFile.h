#pragma once

#include <string>

#include "plugin/output/OutputFile.h"

namespace Plugin {

class PngFileSave;

// One PNG export: the cursor frame, encoded into the chosen file (which is replaced only once the new picture is
// whole). No completion notice.
class PngFileSaveFile : public OutputFile {
 public:
  PngFileSaveFile(const std::wstring& path, PngFileSave& plugin);
  // False (with the reason set) when the frame produced no picture.
  bool save() override;

 private:
  PngFileSave& plugin_;
};

}  // namespace Plugin
