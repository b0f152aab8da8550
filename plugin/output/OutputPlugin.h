#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "system/Config.h"
#include "window/dialog/FileDialogTemplate.h"

namespace Plugin {

class OutputFile;

// One writer of the output service: its name (the File menu entry, the save dialog's title and its setting
// group "Output.<name>"), its file filter and capabilities, and the row it adds to the save dialog (a summary of
// its settings and a "Setting" button). createFile asks for the file and makes the export's file object.
class OutputPlugin : public Dialog::FileDialogTemplate {
 public:
  // Capability flags.
  static constexpr int32_t kVideo = 1;
  static constexpr int32_t kAudio = 2;
  static constexpr int32_t kSettingDialog = 4;

  OutputPlugin();
  ~OutputPlugin() override;

  // The save dialog's row: the button's caption and the summary when it opens; the row is laid out again as the
  // dialog changes size.
  void initialize() override;
  void onSize() override;
  void onDestroy() override {}
  void onCommand(int controlId) override;

  // Asks for a file name (the save dialog, with the row when the plug-in has a setting dialog) and makes the
  // export's file for it; empty when the user cancelled.
  virtual std::shared_ptr<OutputFile> createFile();
  // The export's file for a chosen path.
  virtual std::shared_ptr<OutputFile> makeFile(const std::wstring& path) = 0;
  // The plug-in's own settings dialog; "not implement." here.
  virtual void showSetting();
  // One line on the current settings, beside the "Setting" button; the name here.
  virtual std::wstring getSettingText();
  // Binds the writer's own settings to the plug-in's section and loads them; nothing here.
  virtual void loadSetting(const char* section) {}

  // Called by the registration with the index the plug-in got: "order" defaults to it, the group is bound to
  // "Output.<name>" and loaded, then the writer's own settings.
  static void loadConfig(OutputPlugin& plugin, int32_t index);

  std::wstring name;
  // Double-NUL list: description, NUL, patterns, NUL, ..., NUL.
  std::wstring fileFilter;
  std::wstring information;
  int32_t capabilityFlags = 0;
  std::string settingName;
  int32_t order = 0;

 protected:
  System::Config config_{nullptr};
  System::Config::Int orderParameter_{config_, "order", &order, 0};
  System::Config::AutoSave autoSave_{config_};
};

}  // namespace Plugin
