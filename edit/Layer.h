#pragma once

#include <cstdint>
#include <string>

#include "system/IniFile.h"


namespace Edit {

// The settings of one layer row. A row that is given a fresh layer sets the old one's index to -1, so an undo
// record that still holds the old layer can tell that it no longer belongs to a row.
class Layer {
 public:
  explicit Layer(int32_t index) : index(index) {}

  // Whether the project file keeps a section for this layer (a name, a lock or a hide flag).
  bool hasSetting() const { return hide != 0 || lock != 0 || !name.empty(); }

  // The keys of a "layer.K" section (the caller writes the header).
  void saveIniFile(System::File& file, int32_t sceneId, int32_t rowIndex) const;
  // "name", "lock" and "hide" of a layer section.
  void loadIniFile(const System::IniFile::SectionRef& section);

  uint8_t hide = 0;
  std::wstring name;  // empty: the display name "Layer<n>"
  uint8_t lock = 0;
  int32_t index;
};

}  // namespace Edit
