#pragma once

#include <cstdint>
#include <string>

#include "system/File.h"
#include "system/IniFile.h"

namespace Edit::IniWriter {

// Lines of the ini text the edit model writes (project and alias files), each ended by CR LF.
inline void writeSection(System::File& file, const std::string& name) {
  const std::string line = "[" + name + "]\r\n";
  file.write(line.data(), line.size());
}

inline void writeInt(System::File& file, const char* key, int64_t value) {
  const std::string line = std::string(key) + "=" + std::to_string(value) + "\r\n";
  file.write(line.data(), line.size());
}

inline void writeText(System::File& file, const char* key, const std::string& utf8) {
  const std::string line = System::IniFile::Save::line(key, utf8);
  file.write(line.data(), line.size());
}

inline void writeText(System::File& file, const char* key, const std::wstring& value) {
  System::IniFile::Save::writeValue(file, key, value);
}

}  // namespace Edit::IniWriter
