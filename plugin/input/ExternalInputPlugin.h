#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "plugin/input/InputFile.h"
#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputPluginTable.h"

namespace Plugin {

// A native input plug-in: a 64-bit shared library ("*.kvi2") loaded with dlopen whose GetInputPluginTable gives
// its INPUT_PLUGIN_TABLE. Every call into the library runs inside the structured-exception guard, so a crash of
// the plug-in becomes an exception naming the table field ("table.func_read_video") and the module.
class ExternalInputPlugin : public InputPlugin {
 public:
  // An opened file: the plug-in's handle, read through the table.
  class ExternalInputFile : public InputFile {
   public:
    explicit ExternalInputFile(const INPUT_PLUGIN_TABLE* table);
    ~ExternalInputFile() override;

    // Opens the handle and reads the file's information; false when the plug-in cannot serve the file. Sound in
    // PCM or float that the editor cannot read is left out (logged), and the file opens with its pictures.
    bool open(const std::wstring& path);
    // The frame as the plug-in wrote it, whatever the read returns; what it leaves unwritten is black, so no
    // frame of an earlier read is handed out.
    std::shared_ptr<Media::ImageBuffer> readVideo(int32_t frame) override;
    // A second of sound as float in one or two channels (more are mixed to two); samples the plug-in does not
    // deliver stay silent (past the end: a second of silence).
    std::shared_ptr<Media::AudioBlockBuffer> readAudio(int32_t block) override;

    const INPUT_PLUGIN_TABLE* table;
    void* handle = nullptr;
    std::mutex mutex;

   private:
    int32_t containerBits_ = 0;  // of each sound sample as the plug-in delivers it (block align / channels)
  };

  // Loads the library and copies its table and texts; failures throw (the input service skips the library).
  explicit ExternalInputPlugin(const std::wstring& path);
  ~ExternalInputPlugin() override;

  // Opens of one plug-in run one at a time: the table promises nothing about opening files on several threads at
  // once (kConcurrentReads speaks of reads), and the input service opens files of different paths in parallel.
  std::shared_ptr<InputFile> open(const std::wstring& path) override;
  // The plug-in's dialog with the owner window and the library's handle; nothing when it has none.
  void showSetting(void* ownerWindow) override;

  INPUT_PLUGIN_TABLE table{};
  void* module = nullptr;

 private:
  std::mutex openMutex_;
};

}  // namespace Plugin
