#pragma once

#include <memory>
#include <string>

#include "plugin/output/OutputPipe32Process.h"
#include "plugin/output/OutputPlugin.h"

namespace Plugin {

// A legacy output plug-in ("%Plugin%/*.kvo", a 32-bit library) served by its own 32-bit output host, started
// when the plug-in is registered and kept until the output service ends: the host loads the plug-in and, for
// an export, runs it and asks the editor for frames, sound, the abort state and progress over the pipes. Name,
// filter, information and capability flags come from the host's load reply. A host that has ended is not
// started again; an export through it fails on the broken pipe.
class OutputPipe32 : public OutputPlugin {
 public:
  // fileName: the library's bare file name in %Plugin% (a leading path variable expanded). Starts the host and
  // loads the plug-in; a failure throws "load plugin failed." and the output service skips the plug-in.
  explicit OutputPipe32(const std::wstring& fileName);
  // Tells a running host to quit and ends it (waiting up to 5000 ms before killing it).
  ~OutputPipe32() override;

  // An export file with the completion notice on.
  std::shared_ptr<OutputFile> makeFile(const std::wstring& path) override;
  // The plug-in's dialog, when the capability flags have 4; a failure is logged as "show config failed.".
  void showSetting() override;

  std::wstring fileName;
  OutputPipe32Process process;
};

}  // namespace Plugin
