/*
 * Adapts the input service's plug-ins to the dialog. Each call to getPluginList builds one Entry
 * per plug-in, and the dialog's edits pass through the entries straight to the shared plug-in
 * objects.
 */
#include "plugin/input/InputPluginList.h"

#include "plugin/input/InputPlugin.h"
#include "plugin/input/InputService.h"

namespace Plugin {

class InputPluginList::Entry : public Dialog::InputPluginSource::Plugin {
 public:
  Entry(InputPluginList& list, std::shared_ptr<InputPlugin> plugin) : list_(list), plugin_(std::move(plugin)) {}

  std::wstring getName() override { return plugin_->name; }
  std::vector<std::wstring> getExtList() override { return plugin_->getExtList(); }
  std::wstring getFilter() override { return plugin_->filter; }
  bool hasConfigDialog() override { return (plugin_->flags & InputPlugin::kSetting) != 0; }
  void openConfigDialog(Platform::WindowHandle*) override {
    // Without an ownerWindow function, the settings dialog gets a null owner.
    plugin_->showSetting(list_.ownerWindow ? list_.ownerWindow() : nullptr);
  }
  // Only the in-memory value changes here; the auto-save writes it back later.
  void setPriority(int32_t priority) override { plugin_->priority = priority; }
  void setExtList(const std::wstring& extensions) override { plugin_->setExtList(extensions); }

 private:
  InputPluginList& list_;
  std::shared_ptr<InputPlugin> plugin_;
};

InputPluginList::InputPluginList(InputService& service) : service_(service) {}

InputPluginList::~InputPluginList() = default;

std::vector<Dialog::InputPluginSource::Plugin*> InputPluginList::getPluginList() {
  // Clearing frees the previous call's entries, so the pointers returned by that call are no
  // longer valid.
  entries_.clear();
  std::vector<Dialog::InputPluginSource::Plugin*> list;
  for (const std::shared_ptr<InputPlugin>& plugin : service_.getPluginList()) {
    entries_.push_back(std::make_unique<Entry>(*this, plugin));
    list.push_back(entries_.back().get());
  }
  return list;
}

void InputPluginList::updateExtTypeList() {
  service_.updateExtTypeList();
  service_.clearFileCache();
  if (afterUpdate) afterUpdate();
}

}  // namespace Plugin
