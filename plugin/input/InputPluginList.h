#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "window/dialog/InputPluginSource.h"

namespace Plugin {

class InputPlugin;
class InputService;

// The input plug-in dialog's view of the input service: the plug-ins in priority order with their extension
// settings and settings dialogs, and the rebuild of the extension maps. The program entry installs it
// (Dialog::InputPluginSource::install) while the input service exists.
class InputPluginList : public Dialog::InputPluginSource {
 public:
  explicit InputPluginList(InputService& service);
  ~InputPluginList() override;

  std::vector<Plugin*> getPluginList() override;
  // Rebuilds the maps, closes the open files and runs afterUpdate (the caches drop what they hold).
  void updateExtTypeList() override;

  // The native window id that owns a plug-in's settings dialog (the main window); null without one.
  std::function<void*()> ownerWindow;
  // What else a rebuild drops (the program entry discards the media caches).
  std::function<void()> afterUpdate;

 private:
  class Entry;
  InputService& service_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace Plugin
