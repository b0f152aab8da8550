/*
 * Writes and reads the keys of one layer's section in a project file.
 */
#include "edit/Layer.h"

#include "edit/IniWriter.h"

namespace Edit {

void Layer::saveIniFile(System::File& file, int32_t sceneId, int32_t rowIndex) const {
  IniWriter::writeInt(file, "layer", rowIndex);
  // Scene 0 writes no scene key. The layer key is the rowIndex passed in, not the layer's own
  // index field.
  if (sceneId != 0) IniWriter::writeInt(file, "scene", sceneId);
  if (!name.empty()) IniWriter::writeText(file, "name", name);
  if (lock) IniWriter::writeInt(file, "lock", 1);
  if (hide) IniWriter::writeInt(file, "hide", 1);
}

void Layer::loadIniFile(const System::IniFile::SectionRef& section) {
  name = section.findValue("name").toString(std::wstring());
  // Any nonzero stored value reads as 1, so lock and hide only hold 0 or 1.
  lock = section.findValue("lock").toInt(0) != 0 ? 1 : 0;
  hide = section.findValue("hide").toInt(0) != 0 ? 1 : 0;
}

}  // namespace Edit
