#pragma once

#include <memory>
#include <string>

#include "plugin/output/OutputPlugin.h"
#include "plugin/output/OutputPluginTable.h"

namespace Plugin {

// A native output plug-in: a 64-bit shared library "%Plugin%/<name>.kvo2" exporting "GetOutputPluginTable".
// The table is copied once at load; name, filter and information come from its texts. Every call into the
// table runs guarded: a processor exception inside the plug-in becomes an exception naming the table field.
// The setting dialog's parent (func_config's first argument) is the save dialog's row, as the toolkit widget
// (QWidget*) that the row is; the second argument is the library's handle.
class ExternalOutputPlugin : public OutputPlugin {
 public:
  // Loads the library; a library that does not load, lacks the export, gives no table or no name throws.
  explicit ExternalOutputPlugin(const std::wstring& path);
  ~ExternalOutputPlugin() override;

  std::shared_ptr<OutputFile> makeFile(const std::wstring& path) override;
  void showSetting() override;
  std::wstring getSettingText() override;

  const OUTPUT_PLUGIN_TABLE& table() const { return table_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  void* module_ = nullptr;
  OUTPUT_PLUGIN_TABLE table_{};
};

}  // namespace Plugin
