#pragma once

#include <string>

#include "plugin/output/OutputFile.h"

namespace Plugin {

class OutputPipe32Process;

// One export through a legacy output plug-in: the whole export is one command to the plug-in's host, served
// while the plug-in runs (OutputPipe32Process::ControlSection::processOutputFile).
class OutputPipe32File : public OutputFile {
 public:
  OutputPipe32File(const std::wstring& path, OutputPipe32Process* process);
  ~OutputPipe32File() override;

  // Looks four frames ahead, then runs the export holding the host's control section. True when the plug-in
  // reported success and every frame it asked for was produced.
  bool save() override;

  OutputPipe32Process* process;
};

}  // namespace Plugin
