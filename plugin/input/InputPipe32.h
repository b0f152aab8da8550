#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/input/InputFile.h"
#include "plugin/input/InputPipe32Process.h"
#include "plugin/input/InputPlugin.h"

namespace Plugin {

// A legacy input plug-in ("%Plugin%/*.kvi", a 32-bit library) served by its own 32-bit input host: every
// operation is a command over the host's pipes. The host is started and loads the plug-in when the object is
// made (a failure throws "load plugin failed.", and the input service skips the plug-in); it runs until the
// object goes, which tells it to quit. A host that ended on its own is not started again: every later command
// fails on the broken pipe and the operation reports it (logged; an empty file, frame or block).
class InputPipe32 : public InputPlugin {
 public:
  // An opened file: the host's handle of it and the host that serves it.
  class InputPipe32File : public InputFile {
   public:
    explicit InputPipe32File(InputPipe32Process* process);
    // Closes the file in the host (command 11); a failure is logged as "file close failed.".
    ~InputPipe32File() override;

    // Frame n, read into the input conversion buffer and turned the right way up. Any failure is logged as
    // "read video failed." and gives empty; no bytes of an earlier frame reach the image.
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
    // Second n of the sound; samples the host does not deliver are silence. A failure is logged as
    // "read audio failed." and gives empty. A file without sound gives empty without asking the host.
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;

    uint32_t handle = 0;
    InputPipe32Process* process;
  };

  // fileName: the library's bare file name in %Plugin% (path variables expanded).
  explicit InputPipe32(const std::wstring& fileName);
  ~InputPipe32() override;

  // Command 10. A handle of 0, a reply the editor cannot use (a pixel format other than 88, 87, 107 or 13,
  // sides of 0 or beyond the GPU's limit, sound other than 16-bit PCM or 32-bit float in one or two channels)
  // or any failure gives empty; failures are logged as "file load failed.".
  std::shared_ptr<InputFile> open(const std::wstring& path) override;
  // The plug-in's dialog, when its flags have 4 (else nothing is sent). A failure is logged as
  // "show config failed.".
  void showSetting(void* ownerWindow) override;

  std::wstring fileName;
  InputPipe32Process process;
};

}  // namespace Plugin
