#pragma once

#include "system/Color.h"
#include "system/IniFile.h"

namespace Resource {

// Reads the style file's colours for the style brushes.
class StyleColor {
 public:
  // The value of a key of "Color" (the settings service must exist).
  static const System::IniFile::VALUE& value(const char* key);
  // A colour text of six or eight hexadecimal digits; anything else raises the ini store's colour error.
  static System::ColorRGBA colorOf(const System::IniFile::VALUE& value);
};

}  // namespace Resource
