/*
 * Runs one export as a single command to the plug-in's host. It widens both cache windows and
 * turns a bare false into a recorded reason.
 */
#include "plugin/output/OutputPipe32File.h"

#include "plugin/output/OutputPipe32Process.h"

namespace Plugin {

OutputPipe32File::OutputPipe32File(const std::wstring& path, OutputPipe32Process* process)
    : OutputFile(path, true), process(process) {}

OutputPipe32File::~OutputPipe32File() = default;

bool OutputPipe32File::save() {
  setVideoBufferSize(4);
  setAudioBufferSize(4);
  OutputPipe32Process::ControlSection section(*process);
  const bool result = section.processOutputFile(*this);
  // An abort, or a reason the frame server already recorded, is left as it stands.
  if (!result && !abort && failure().empty()) {
    setFailure(L"the output plug-in reported that it could not write the file.");
  }
  return result && failure().empty();
}

}  // namespace Plugin
