#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {
struct WindowHandle;
}

namespace Dialog {

// What the input plug-in dialog needs of the input service: its plug-ins in priority order, each with its
// settings, and the rebuild of the extension maps. The input service provides it (install); without one the
// dialog has no plug-ins to show.
class InputPluginSource {
 public:
  class Plugin {
   public:
    virtual ~Plugin() = default;
    // The plug-in's name (looked up in the "Menu" table when shown).
    virtual std::wstring getName() = 0;
    // Its extensions: its "ext" setting, else those of its file filter.
    virtual std::vector<std::wstring> getExtList() = 0;
    // Its file filter (pairs of description and patterns, each ended by a NUL, the list by another).
    virtual std::wstring getFilter() = 0;
    virtual bool hasConfigDialog() = 0;
    // Opens its configuration dialog over the owner.
    virtual void openConfigDialog(Platform::WindowHandle* owner) = 0;
    // Its place in the order (0 first).
    virtual void setPriority(int32_t priority) = 0;
    // Comma-separated extensions; stored as an override, or the override cleared when they equal the filter's.
    virtual void setExtList(const std::wstring& extensions) = 0;
  };

  virtual ~InputPluginSource() = default;
  virtual std::vector<Plugin*> getPluginList() = 0;
  // Rebuilds the extension maps after priorities or extensions changed: open input files are closed and the
  // image and audio caches drop what they hold.
  virtual void updateExtTypeList() = 0;

  // The installed source (not owned); null removes it.
  static void install(InputPluginSource* source);
  static InputPluginSource* current();
};

}  // namespace Dialog
