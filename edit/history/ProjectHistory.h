#pragma once

#include <string>

#include "edit/FileHistory.h"

namespace Edit {

// The recent projects, stored in "%AppData%/history.ini": section "project", keys "1" (the newest) to "50",
// values UTF-8 paths. Loading and saving never report an error: what cannot be read gives what was read so far.
class ProjectHistory : public FileHistory {
 public:
  void load() override;
  void save() override;

  // "%AppData%/history.ini", expanded.
  static std::wstring getFilePath();
};

}  // namespace Edit
