#include "plugin/output/OutputPipe32.h"

#include "plugin/output/OutputPipe32File.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "window/WindowService.h"

namespace Plugin {

OutputPipe32::OutputPipe32(const std::wstring& fileName) : fileName(System::FileName::getExpandedPath(fileName)) {
  OutputPipe32Process::ControlSection section(process);
  section.loadPlugin(*this, this->fileName);
}

OutputPipe32::~OutputPipe32() {
  {
    OutputPipe32Process::ControlSection section(process);
    if (process.isAlive()) {
      try {
        section.quit();
      } catch (const std::exception&) {
        // The host is ended below either way.
      }
    }
  }
  process.terminate();
}

std::shared_ptr<OutputFile> OutputPipe32::makeFile(const std::wstring& path) {
  return std::make_shared<OutputPipe32File>(path, &process);
}

void OutputPipe32::showSetting() {
  try {
    OutputPipe32Process::ControlSection section(process);
    if (!(capabilityFlags & kSettingDialog)) return;
    // The host has no window of the editor to attach its dialog to: the row's handle goes as an opaque 32-bit
    // value, and the wait brings the main window's siblings forward.
    const uint32_t owner = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hookDialog));
    Window::WindowService* windows = System::Service<Window::WindowService>::get();
    const uintptr_t waitWindow = windows && windows->window() ? windows->window()->nativeId() : 0;
    section.showConfig(owner, waitWindow);
  } catch (const std::exception&) {
    System::Log::error("Exception", "show config failed.");
  }
}

}  // namespace Plugin
